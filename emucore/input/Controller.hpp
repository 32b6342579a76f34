#ifndef CONTROLLER_HPP
#define CONTROLLER_HPP

#include "bspf.hpp"

class Deserializer;
class Event;
class Serializer;

// A device plugged into one of the console's two joystick ports. It turns the values
// of the Event table into pin levels (read by the RIOT's port A and the TIA's input
// ports) and resistances (read by the TIA's paddle inputs).
class Controller
{
  public:
    enum Jack { Left = 0, Right = 1 };

    // Kind codes. Inside a derived class name these as Controller::Joystick etc.,
    // since the bare names there would mean these enumerators, not the classes.
    enum Type { BoosterGrip = 0, Driving = 1, Keyboard = 2, Paddles = 3, Joystick = 4,
                Genesis = 5, SaveKey = 6, AtariVox = 7, TrakBall = 8, AtariMouse = 9,
                AmigaMouse = 10, CompuMate = 11 };

    // A digital pin reads true for a high level, false for low (pressed).
    enum DigitalPin { Pin1 = 0, Pin2 = 1, Pin3 = 2, Pin4 = 3, Pin6 = 4 };
    enum AnalogPin { Pin5 = 0, Pin9 = 1 };

    static constexpr Int32 maximumResistance = 0x7FFFFFFF;
    static constexpr Int32 minimumResistance = 0;

    Controller(Jack jack, const Event& event, Type type = Joystick);
    virtual ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    virtual bool readDigital(DigitalPin pin) = 0;
    virtual Int32 readAnalog(AnalogPin pin) = 0;
    virtual void writeDigital(DigitalPin pin, bool value) = 0;

    // Port A as the program wrote it, for this jack's four pins (pin 1 in bit 0):
    // writePort after every SWCHA write (its value and the directions), writeDirection
    // after every SWACNT write. A device on open-drain lines (a pin released by making
    // it an input) needs these: writeDigital sees only the levels driven high.
    virtual void writePort(uInt8 output, uInt8 direction) { (void)output; (void)direction; }
    virtual void writeDirection(uInt8 direction) { (void)direction; }

    // The controller's own record in a state file, after the machine's devices. Most
    // controllers hold nothing worth keeping and write nothing (true).
    virtual bool save(Serializer& out) { (void)out; return true; }
    virtual bool load(Deserializer& in) { (void)in; return true; }

    Jack jack() const { return myJack; }
    Type type() const { return myType; }

  protected:
    // True when the event is non-zero.
    bool pressed(int type) const;
    // A joystick's digital pins from the jack's J0 / J1 events (directions, fire).
    bool joystickPin(DigitalPin pin) const;

    const Jack myJack;
    const Event& myEvent;
    Type myType;
};

#endif
