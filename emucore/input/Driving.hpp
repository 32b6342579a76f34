#ifndef DRIVING_HPP
#define DRIVING_HPP

#include "Controller.hpp"

// The driving controller: a two-bit gray code on pins 1 and 2, fire on pin 6. While a
// turn event is held the code advances one position every 20 reads of pin 1.
class Driving : public Controller
{
  public:
    Driving(Jack jack, const Event& event);
    ~Driving() override;

    bool readDigital(DigitalPin pin) override;
    Int32 readAnalog(AnalogPin pin) override;
    void writeDigital(DigitalPin pin, bool value) override;

    uInt32 counter() const { return myCounter; }

  private:
    // The gray-code position (0..3) pins 1 and 2 show now.
    int code() const;

    uInt32 myCounter;
};

#endif
