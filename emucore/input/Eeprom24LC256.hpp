#ifndef EEPROM24LC256_HPP
#define EEPROM24LC256_HPP

#include "bspf.hpp"

#include <functional>

class Deserializer;
class SaveKeyStore;
class Serializer;

// A 24LC256 serial EEPROM as the SaveKey and AtariVox carry it, decoded from its two
// I2C lines: START is SDA falling while SCL is high, STOP SDA rising while SCL is high,
// a bit is SDA when SCL rises, and the receiver of a byte pulls SDA low on the 9th
// clock (ACK). Device byte $A0 writes (two address bytes, then 1-64 data bytes that
// stay inside one 64-byte page, committed at STOP), $A1 reads from the current address
// on across pages (the master ACKs each byte but the last). The 15-bit address
// increments after each byte. For 5 ms after a committed write the chip is busy and
// ACKs no device byte (games poll for that).
class Eeprom24LC256
{
  public:
    // The clock gives the CPU cycle count (1.19 MHz); it may restart from 0 (at each
    // frame), which ends a busy time early. Without one the chip is never busy.
    using Clock = std::function<uInt32()>;
    static constexpr uInt32 kBusyCycles = 5966;  // 5 ms at 1193182 Hz

    explicit Eeprom24LC256(SaveKeyStore& store);
    void setClock(Clock clock) { myClock = std::move(clock); }

    // New line levels as the master drives them (true = released / high).
    void writeLines(bool sda, bool scl);
    // SDA as the chip drives it: false while it pulls the line low.
    bool sdaOut() const { return mySdaOut; }

    uInt32 address() const { return myAddress; }
    bool busy() const;

    // The protocol state (not the memory, which the store keeps).
    template<class Visitor> void visitStateFields(Visitor& field)
    {
      field(mySda); field(myScl); field(mySdaOut); field(myPhase); field(myTarget);
      field(myBits); field(myShift); field(myAddress); field(myReading);
      field(myPendingCount); field(myPendingMask[0]); field(myPendingMask[1]);
      for(uInt8& byte : myPending)
        field(byte);
      field(myBusyStamp); field(myBusy);
    }
    // Whether loaded values are in their ranges.
    bool stateValid() const;

  private:
    enum Phase : uInt8 { Idle, Receiving, AckOut, Sending, AckIn };
    enum Target : uInt8 { DeviceByte, AddressHigh, AddressLow, Data };

    void start();
    void stop();
    void risingEdge();
    void fallingEdge();
    // The byte just received (8 bits): whether to ACK it.
    bool takeByte(uInt8 byte);
    void loadNextByte();

    SaveKeyStore& myStore;
    Clock myClock;

    bool mySda = true, myScl = true;   // the master's levels last seen
    bool mySdaOut = true;              // the chip's own SDA driver (true = released)
    uInt8 myPhase = Idle;
    uInt8 myTarget = DeviceByte;
    uInt8 myBits = 0;
    uInt8 myShift = 0;
    uInt32 myAddress = 0;              // 0..$7FFF
    bool myReading = false;
    // The page being written: bytes by the low 6 address bits, and which were given.
    uInt8 myPendingCount = 0;
    uInt32 myPendingMask[2] = { 0, 0 };
    uInt8 myPending[64] = {};
    uInt32 myBusyStamp = 0;            // clock at the last commit
    bool myBusy = false;
};

#endif
