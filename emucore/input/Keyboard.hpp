#ifndef KEYBOARD_HPP
#define KEYBOARD_HPP

#include "Controller.hpp"

// The 12-key keypad, scanned by rows: the program drives pins 1-4 (one row each:
// 1 2 3, 4 5 6, 7 8 9, * 0 #) and reads the selected row's keys on pins 9, 5 and 6.
class Keyboard : public Controller
{
  public:
    Keyboard(Jack jack, const Event& event);
    ~Keyboard() override;

    bool readDigital(DigitalPin pin) override;
    Int32 readAnalog(AnalogPin pin) override;
    void writeDigital(DigitalPin pin, bool value) override;

    // Levels last written to pins 1-4, in bits 0-3.
    uInt8 latch() const { return myPinState; }

  private:
    // The first row whose pin is driven low (0..3), or -1 when none is.
    int selectedRow() const;
    // Event of the key in the given row (0..3) and column (0..2).
    int keyEvent(int row, int column) const;

    uInt8 myPinState;
};

#endif
