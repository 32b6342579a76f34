#ifndef BOOSTERGRIP_HPP
#define BOOSTERGRIP_HPP

#include "Controller.hpp"

// A joystick with two extra buttons that ground the paddle inputs (pins 9 and 5).
class BoosterGrip : public Controller
{
  public:
    BoosterGrip(Jack jack, const Event& event);
    ~BoosterGrip() override;

    bool readDigital(DigitalPin pin) override;
    Int32 readAnalog(AnalogPin pin) override;
    void writeDigital(DigitalPin pin, bool value) override;
};

#endif
