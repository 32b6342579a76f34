#ifndef TRAKBALL_HPP
#define TRAKBALL_HPP

#include "Controller.hpp"
#include "MotionAxis.hpp"

// The CX-22 / CX-80 Trak-Ball in trak-ball mode: per axis a direction level and a
// motion line that changes state once per step, so a late sample only loses steps.
// Pins 1/2 carry X (direction, motion), pins 3/4 Y; one of the two public pinouts, the
// other swaps the axes. Direction high means right (X) or down (Y). Fire on pin 6.
// The position follows M0_X/M0_Y (M1_ in the right jack), a count per sample of the
// port at most.
class TrakBall : public Controller
{
  public:
    TrakBall(Jack jack, const Event& event);
    ~TrakBall() override;

    bool readDigital(DigitalPin pin) override;
    Int32 readAnalog(AnalogPin pin) override;
    void writeDigital(DigitalPin pin, bool value) override;

    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;

  private:
    MotionAxis myX, myY;
};

#endif
