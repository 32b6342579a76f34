#ifndef MOUSE_HPP
#define MOUSE_HPP

#include "Controller.hpp"
#include "MotionAxis.hpp"

// An Atari ST or Amiga mouse: raw quadrature, two square waves per axis a quarter
// period apart, one edge per count (A leads B when moving right or down).
//   pin:          1        2        3        4
//   Atari ST:     XB       XA       YA       YB
//   Amiga:        V (YA)   H (XA)   VQ (YB)  HQ (XB)
// Left button on pin 6 (the jack's joystick fire event), the right button on the
// paddle line read as INPT1 / INPT3 (M0_Button2 / M1_Button2; pressed pulls it low).
// The position follows M0_X/M0_Y (M1_ in the right jack), a count per sample of the
// port at most.
class Mouse : public Controller
{
  public:
    // type is Controller::AtariMouse or Controller::AmigaMouse.
    Mouse(Jack jack, const Event& event, Type type);
    ~Mouse() override;

    bool readDigital(DigitalPin pin) override;
    Int32 readAnalog(AnalogPin pin) override;
    void writeDigital(DigitalPin pin, bool value) override;

    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;

  private:
    const char* recordName() const { return myType == Controller::AmigaMouse ? "AmigaMouse" : "AtariMouse"; }

    MotionAxis myX, myY;
};

#endif
