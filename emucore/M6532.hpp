#ifndef M6532_HPP
#define M6532_HPP

#include "bspf.hpp"
#include "Device.hpp"

class Console;

// The RIOT: 128 bytes of RAM, port A (the controllers) and port B (the front-panel
// switches) with their direction registers, and the interval timer. The timer is not
// ticked: its value is computed from the bus cycle counter when it is read.
class M6532 : public Device
{
  public:
    static constexpr int kRamSize = 128;

    explicit M6532(Console& console);
    ~M6532() override;

    const char* name() const override { return "M6532"; }
    void reset() override;
    void adjustForCycleReset() override;
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    void poke(uInt16 address, uInt8 value) override;
    const uInt8* accessRam(int& size) override { size = kRamSize; return myRAM; }

  private:
    // The state record after the name and the RAM length, in record order.
    template<class Visitor> void visitStateFields(Visitor& field);

    uInt8 timerValue();
    uInt8 interruptFlag() const;

    Console& myConsole;
    uInt8 myRAM[kRamSize];
    uInt32 myTimer;                     // value last written to the timer
    uInt32 myIntervalShift;             // log2 of the interval: 0, 3, 6 or 10
    uInt32 myCyclesWhenTimerSet;        // bus cycles at the timer write
    uInt32 myCyclesWhenInterruptReset;  // bus cycles at the first read after expiry
    bool myTimerReadAfterInterrupt;
    uInt8 myDDRA;
    uInt8 myDDRB;                       // only reset and load change it
};

#endif
