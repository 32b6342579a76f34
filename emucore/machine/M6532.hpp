#ifndef M6532_HPP
#define M6532_HPP

#include "bspf.hpp"
#include "Device.hpp"

class ControllerPorts;

// The RIOT: 128 bytes of RAM, port A (the controllers) and port B (the front-panel
// switches) with their direction registers, and the interval timer. The timer is not
// ticked: its value is computed from the bus cycle counter when it is read.
class M6532 : public Device
{
  public:
    static constexpr int kRamSize = 128;

    explicit M6532(ControllerPorts& console);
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

    // True for the addresses whose reads return the timer (INTIM) or its flag (TIMINT).
    static bool isTimerRead(uInt16 address) { return (address & 0x1284) == 0x0284; }

    // For a program loop that reads the timer register `address` at bus cycles first,
    // first + period, ... and goes on while ((value & mask) != 0) == whileNonzero: the
    // number of those reads, at most `limit`, that keep it going, each taken with its
    // side effect as a read at that cycle would; `lastValue` gets the last one's value.
    // The read that ends the loop is left to the program.
    uInt32 waitReads(uInt16 address, uInt32 first, uInt32 period, uInt32 limit,
                     uInt8 mask, bool whileNonzero, uInt8& lastValue);

    // The timer for debuggers, as a read now would see it but without its side effect:
    // the value, the interval in CPU cycles (1, 8, 64, 1024) and the expiry flag (bit 7).
    struct TimerView { uInt8 value; uInt32 interval; uInt8 flag; uInt8 ddra, ddrb; };
    TimerView timerView();

  private:
    // The state record after the name and the RAM length, in record order.
    template<class Visitor> void visitStateFields(Visitor& field);

    // The timer and its flag as a read at bus cycle c returns them. `take`: keep the
    // read's side effect (the first read two cycles past expiry anchors the count).
    uInt8 timerValueAt(uInt32 c, bool take);
    uInt8 interruptFlagAt(uInt32 c) const;
    // True while reads of the timer return a count that changes only at interval
    // boundaries (before expiry, or after a read anchored it).
    bool countsIntervals(uInt32 c) const;

    ControllerPorts& myConsole;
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
