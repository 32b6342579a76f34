#ifndef PADDLES_HPP
#define PADDLES_HPP

#include "Controller.hpp"

// A pair of paddles: resistances on pins 9 and 5, fire buttons on pins 4 and 3.
// The left jack holds paddles 0 and 1, the right jack paddles 2 and 3.
class Paddles : public Controller
{
  public:
    Paddles(Jack jack, const Event& event);
    ~Paddles() override;

    bool readDigital(DigitalPin pin) override;
    Int32 readAnalog(AnalogPin pin) override;
    void writeDigital(DigitalPin pin, bool value) override;
};

#endif
