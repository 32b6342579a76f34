#ifndef COMPUMATE_HPP
#define COMPUMATE_HPP

#include "Controller.hpp"

#include <memory>

// The Spectravideo CompuMate's keyboard: 40 keys in 4 rows of 10 columns, plus FUNC and
// SHIFT, on cables into both jacks. One object is plugged into each port (the half of
// the wiring that port carries); the two halves share the keyboard's column counter.
//
// Port A (bit 7 = left jack pin 4 ... bit 0 = right jack pin 1):
//   D6 (left pin 3) out: clock of the 4017 column counter; a rising edge steps the
//      column 0 -> 9, after 9 back to 0 (a decade counter);
//   D5 (left pin 2) out: while D4 is high (RAM off) holds the counter in column 0;
//      while D4 is low it is the cartridge's RAM direction and leaves the counter alone;
//   D4 (left pin 1) out: the cartridge's RAM enable (low = on);
//   D3, D2 (right pins 4, 3) in: rows 3 and 1 of the selected column, low = key down;
//   D1, D0 out: the cartridge's bank; D7 (tape in) reads high (no tape).
// INPT4 (left pin 6) and INPT5 (right pin 6) are rows 0 and 2, low = key down. INPT0
// (left pin 9) is FUNC and INPT3 (right pin 5) SHIFT, high while held; INPT1 and INPT2
// always read high (pull-ups by which the program sees the keyboard).
//
// Which key sits at each row and column is not documented: the layout here is a choice
// shaped like the keyboard's face (digits on top, QWERTY below):
//   row 0  1 2 3 4 5 6 7 8 9 0         row 2  A S D F G H J K L Enter
//   row 1  Q W E R T Y U I O P         row 3  Z X C V B N M , . Space
// Output pins read back the level driven; an input pin nothing drives reads high.
class CompuMate : public Controller
{
  public:
    // The half for the port `jack` names (its pins and inputs, as above).
    CompuMate(Jack jack, const Event& event);
    ~CompuMate() override;

    // Both halves read one keyboard: this one takes the column counter of `other`.
    void join(CompuMate& other);

    bool readDigital(DigitalPin pin) override;
    Int32 readAnalog(AnalogPin pin) override;
    void writeDigital(DigitalPin pin, bool value) override;
    void writePort(uInt8 output, uInt8 direction) override;
    void writeDirection(uInt8 direction) override;

    // The left half's record holds the counter; each half its own port bits.
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;

    // The column the counter selects (0..9).
    int column() const { return myKeyboard->column; }
    // The event of the key at row 0..3, column 0..9.
    static int keyEvent(int row, int column);

  private:
    struct Keyboard
    {
      uInt8 column = 0;
      bool clock = true;     // D6 as last seen (it floats high at power-on)
    };

    // The lines of this half as driven now: outputs as written, inputs high.
    uInt8 levels() const { return uInt8(((myOutput & myDirection) | ~myDirection) & 0x0F); }
    // The left half steps or clears the counter from its lines.
    void updateCounter();
    bool keyDown(int row) const;

    std::shared_ptr<Keyboard> myKeyboard;
    uInt8 myOutput = 0;      // this jack's port A bits as last written (pin 1 in bit 0)
    uInt8 myDirection = 0;   // their direction bits (1 = output)
};

#endif
