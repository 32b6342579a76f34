/*
 * Turns each change of the two lines into START, STOP or a clock edge and drives a state machine
 * with it. myPhase says who uses SDA next and myTarget what the next received byte means. Input
 * bits are sampled when the clock rises, and data and ACK bits go out when it falls. Written bytes
 * wait in myPending and reach the store only at STOP.
 */
#include "Eeprom24LC256.hpp"

#include "SaveKeyStore.hpp"

Eeprom24LC256::Eeprom24LC256(SaveKeyStore& store)
  : myStore(store)
{
}

bool Eeprom24LC256::busy() const
{
  // A clock reading below the stamp means the clock restarted, which ends the busy time. With a
  // stamp of 1000 the chip is busy through 6965 and free from 6966.
  if(!myBusy || !myClock)
    return false;
  const uInt32 now = myClock();
  return now >= myBusyStamp && now - myBusyStamp < kBusyCycles;
}

bool Eeprom24LC256::stateValid() const
{
  return myPhase <= AckIn && myTarget <= Data && myBits <= 8 && myAddress < 0x8000 &&
         myPendingCount <= 64;
}

void Eeprom24LC256::writeLines(bool sda, bool scl)
{
  // The line is wired-AND: the chip reads what both drivers leave.
  const bool oldSda = mySda, oldScl = myScl;
  mySda = sda;
  myScl = scl;
  if(oldScl && scl && oldSda != sda)
  {
    if(sda)
      stop();
    else
      start();
  }
  else if(!oldScl && scl)
    risingEdge();
  else if(oldScl && !scl)
    fallingEdge();
}

// myAddress is kept, so a read after this START begins at the address just sent.
void Eeprom24LC256::start()
{
  // A repeated START after the address bytes (random read) commits nothing.
  myPhase = Receiving;
  myTarget = DeviceByte;
  myBits = 0;
  myShift = 0;
  mySdaOut = true;
  myPendingCount = 0;
  myPendingMask[0] = myPendingMask[1] = 0;
}

void Eeprom24LC256::stop()
{
  if(myTarget == Data && !myReading && myPendingCount > 0)
  {
    // Data bytes move only the low 6 address bits, so the upper bits still name the page being
    // written.
    const uInt32 page = myAddress & 0x7FC0;
    for(uInt32 i = 0; i < 64; ++i)
      if(myPendingMask[i >> 5] & (1u << (i & 31)))
        myStore.write(page | i, myPending[i]);
    myBusy = true;
    myBusyStamp = myClock ? myClock() : 0;
  }
  myPendingCount = 0;
  myPendingMask[0] = myPendingMask[1] = 0;
  myPhase = Idle;
  myTarget = DeviceByte;
  mySdaOut = true;
}

void Eeprom24LC256::risingEdge()
{
  switch(myPhase)
  {
    case Receiving:
      // The clock rise before a STOP also shifts in a bit; it is dropped because only full bytes
      // are taken.
      if(myBits < 8)
      {
        myShift = uInt8((myShift << 1) | (mySda ? 1 : 0));
        ++myBits;
      }
      break;
    case AckIn:
      // The master ACKs (low) to get another byte; a NACK ends the read.
      myReading = !mySda;
      if(!myReading)
        myPhase = Idle;
      break;
    default:
      break;
  }
}

void Eeprom24LC256::fallingEdge()
{
  switch(myPhase)
  {
    case Receiving:
      if(myBits == 8)
      {
        if(takeByte(myShift))
        {
          myPhase = AckOut;
          mySdaOut = false;
        }
        else
        {
          myPhase = Idle;
          mySdaOut = true;
        }
      }
      break;
    case AckOut:
      // The 9th clock is over: let go, then send or receive the next byte.
      mySdaOut = true;
      myBits = 0;
      myShift = 0;
      if(myReading)
        loadNextByte();
      else
        myPhase = Receiving;
      break;
    case Sending:
      // loadNextByte already put bit 7 on the line; these falls give bits 6 to 0, and the eighth
      // frees SDA for the master's ACK.
      if(++myBits < 8)
        mySdaOut = (myShift & (0x80 >> myBits)) != 0;
      else
      {
        myPhase = AckIn;
        mySdaOut = true;
      }
      break;
    case AckIn:
      if(myReading)
        loadNextByte();
      break;
    default:
      break;
  }
}

bool Eeprom24LC256::takeByte(uInt8 byte)
{
  switch(myTarget)
  {
    case DeviceByte:
      // A refused device byte leaves the chip idle until the next START.
      if((byte & 0xFE) != 0xA0 || busy())
        return false;
      myReading = (byte & 1) != 0;
      myTarget = myReading ? Data : AddressHigh;
      return true;
    case AddressHigh:
      // Bit 7 is dropped: $92 then $34 gives $1234.
      myAddress = (uInt32(byte & 0x7F) << 8) | (myAddress & 0xFF);
      myTarget = AddressLow;
      return true;
    case AddressLow:
      myAddress = (myAddress & 0x7F00) | byte;
      myTarget = Data;
      return true;
    case Data:
    {
      // Inside the page the low 6 bits wrap: the 65th byte lands on the first.
      const uInt32 i = myAddress & 0x3F;
      myPending[i] = byte;
      // A second byte for the same offset replaces the first and counts once, so the count stays
      // within 64.
      if(!(myPendingMask[i >> 5] & (1u << (i & 31))))
        ++myPendingCount;
      myPendingMask[i >> 5] |= 1u << (i & 31);
      myAddress = (myAddress & 0x7FC0) | ((myAddress + 1) & 0x3F);
      return true;
    }
  }
  return false;
}

void Eeprom24LC256::loadNextByte()
{
  myPhase = Sending;
  myBits = 0;
  myShift = myStore.read(myAddress);
  myAddress = (myAddress + 1) & 0x7FFF;
  mySdaOut = (myShift & 0x80) != 0;
}
