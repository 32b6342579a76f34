#ifndef GENESIS_HPP
#define GENESIS_HPP

#include "Controller.hpp"

// A Sega Genesis / Mega Drive two-button pad as the console reads it. The 2600 holds
// the pad's select line (pin 7) at +5 V, so the pad shows its directions, button B on
// the fire pin and button C on a paddle line; A and Start cannot be read. The pad
// drives that line high or low itself, so the paddle dump has no lasting effect on it.
class Genesis : public Controller
{
  public:
    Genesis(Jack jack, const Event& event);
    ~Genesis() override;

    bool readDigital(DigitalPin pin) override;
    Int32 readAnalog(AnalogPin pin) override;
    void writeDigital(DigitalPin pin, bool value) override;
};

#endif
