#ifndef JOYSTICK_HPP
#define JOYSTICK_HPP

#include "Controller.hpp"

// Four direction switches on pins 1-4 and the fire button on pin 6, all low when
// pressed. The left jack reads the J0 events, the right jack the J1 events.
class Joystick : public Controller
{
  public:
    Joystick(Jack jack, const Event& event);
    ~Joystick() override;

    bool readDigital(DigitalPin pin) override;
    Int32 readAnalog(AnalogPin pin) override;
    void writeDigital(DigitalPin pin, bool value) override;
};

#endif
