/*
 * Runs ARM code on behalf of a 6507 cartridge and charges its time to the console's cycle count.
 * startCall executes the code at once, within the allowance earned so far, and turns the clocks
 * used into a deadline; feedByte then answers the 6507's reads until that deadline has passed.
 * Music phases, allowance and deadline are all measured against system cycles, so install and
 * adjustForCycleReset must keep their time stamps in step. State is loaded in two stages,
 * loadArmState checking and applyArmState storing.
 */
#include "CartridgeArm.hpp"

#include "Deserializer.hpp"
#include "Serializer.hpp"
#include "System.hpp"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace {

// The ratio gives one tick per about 59.68 cycles of the 6507.
constexpr uInt64 kTickNumerator = 70000000;
constexpr uInt64 kTickDenominator = uInt64(3501) * 1193182;
// The first int of the state record: "ARM" and the version. Records of version 1 began
// with the bank number.
constexpr int kStateTag = 0x41524D02;

}  // namespace

CartridgeArm::CartridgeArm(const uInt8* image, uInt32 size, uInt32 at, uInt32 flashSize,
                           uInt32 ramSize)
  : myStore(flashSize + ramSize, 0),
    myImageSize(flashSize),
    myRamSize(ramSize)
{
  if(!image)
    size = 0;
  // Both pointers, and the ARM core, refer into myStore, so it must never be resized after this.
  myImage = myStore.data();
  myRam = myImage + flashSize;
  copyImage(myImage + at, flashSize - at, image, size);
  myArm = std::make_unique<ArmThumb>(myImage, flashSize, myRam, kRamBase, ramSize);
  myFaultWarned = myCutWarned = false;
  // resetArm divides by the share, so it has to be set first.
  myArmShare = 1;
  resetArm();
}

// Leaves SRAM, the ARM registers, the share and the warning flags as they are.
void CartridgeArm::resetArm()
{
  for(int v = 0; v < 3; ++v)
    myPhase[v] = myFrequency[v] = 0;
  myMusicCycles = mySystem ? mySystem->cycles() : 0;
  myMusicRemainder = 0;
  myFeed = 0;
  myFeedAddress = 0;
  myReturnAddress = 0;
  myFeedUntil = 0;
  myLastArmClocks = 0;
  myLastCallCycles = 0;
  myLastStop = ArmThumb::Stop::Returned;
  myCredit = kFrameClocks * k6507Hz / myArmShare;
  myCreditCycles = myMusicCycles;
}

void CartridgeArm::limitArm(uInt32 share)
{
  myArmShare = share ? share : 1;
  // Cuts credit already saved down to the new cap, since startCall relies on myCredit never
  // exceeding it.
  myCredit = std::min(myCredit, kFrameClocks * k6507Hz / myArmShare);
}

void CartridgeArm::adjustForCycleReset()
{
  if(!mySystem)
    return;
  // Must run while the system still holds the old count. The stamps may wrap below zero: with now
  // 1000, a stamp of 990 becomes -10, and at new cycle 5 the unsigned difference is still 15.
  const uInt32 now = mySystem->cycles();
  myMusicCycles -= now;
  myFeedUntil -= now;
  myCreditCycles -= now;
}

void CartridgeArm::install(System& system)
{
  mySystem = &system;
  // Registers, hot spots, fast fetch and the bytes fed during a call all depend on the
  // order of accesses.
  mapPages(0x1000, 0x2000, nullptr, nullptr, 0);
  // Cycles that passed before installation earn neither ticks nor allowance.
  myMusicCycles = system.cycles();
  myCreditCycles = myMusicCycles;
}

bool CartridgeArm::patchByte(uInt16 address, uInt8 value)
{
  myImage[bankOffset(address & 0x0FFF)] = value;
  return true;
}

const uInt8* CartridgeArm::imageData(int& size)
{
  // The size covers the whole flash, including the bytes before the place where the image was
  // copied.
  size = int(myImageSize);
  return myImage;
}

// Applies the present frequencies to all the time since the last call, so call it before changing
// a frequency or reading a phase.
void CartridgeArm::updateMusic()
{
  const uInt32 now = mySystem ? mySystem->cycles() : myMusicCycles;
  // The remainder carries the tick fraction over, so frequent calls lose nothing. From remainder
  // 0, 60 cycles give 4200000000, which is one tick with 22669818 left.
  const uInt64 total = uInt64(now - myMusicCycles) * kTickNumerator + myMusicRemainder;
  const uInt32 ticks = uInt32(total / kTickDenominator);
  myMusicRemainder = total % kTickDenominator;
  myMusicCycles = now;
  for(int v = 0; v < 3; ++v)
    myPhase[v] += myFrequency[v] * ticks;
}

void CartridgeArm::startCall(uInt32 entry, uInt32 returnAddress, uInt32 stack, uInt32 arg,
                             bool feed)
{
  uInt32 cycles = 0;
  if(entry)
  {
    // The allowance earned since the last call, kept up to its cap.
    const uInt32 now = mySystem ? mySystem->cycles() : myCreditCycles;
    const uInt64 cap = kFrameClocks * k6507Hz / myArmShare;
    const uInt64 earned = uInt64(now - myCreditCycles) * kArmHz / myArmShare;
    // Compares with the room left instead of clamping the sum; cap - myCredit would wrap if the
    // credit were above the cap.
    myCredit = earned >= cap - myCredit ? cap : myCredit + earned;
    myCreditCycles = now;

    // The limit is in whole clocks; the division's fraction stays in myCredit for later calls.
    const ArmThumb::Stop stop = myArm->call(entry, returnAddress, stack, arg, myCredit / k6507Hz);
    myLastStop = stop;
    const uInt64 used = myArm->clocks() * k6507Hz;
    // The last instruction may overrun the limit, so the subtraction is held at zero.
    myCredit = used >= myCredit ? 0 : myCredit - used;
    if(stop == ArmThumb::Stop::Fault && !myFaultWarned)
    {
      std::cerr << "WARNING: " << name() << " custom code stopped: " << myArm->message() << std::endl;
      myFaultWarned = true;
    }
    else if(stop == ArmThumb::Stop::Limit && !myCutWarned)
    {
      std::cerr << "WARNING: " << name() << " custom code ran longer than the ARM's time of a "
                   "frame and was cut short (" << myArm->message() << ")" << std::endl;
      myCutWarned = true;
    }
    myLastArmClocks = myArm->clocks();
    // ARM clocks to 6507 cycles, rounded up to whole NOPs (2 cycles each).
    cycles = uInt32((myLastArmClocks * k6507Hz + kArmHz - 1) / kArmHz);
    cycles += cycles & 1;
    myLastCallCycles = cycles;
  }
  if(!feed)
    return;
  myFeed = 1;
  // 0xFFFF marks that no read has been seen yet; feedByte takes the first address it gets as the
  // return address.
  myFeedAddress = 0xFFFF;
  myReturnAddress = 0xFFFF;
  myFeedUntil = (mySystem ? mySystem->cycles() : 0) + cycles;
}

// Advances only when the address changes, so a NOP's dummy read and the following opcode read at
// the same address get the same byte. With no ARM time and a return address of $F234, the reads
// give $EA at $F234, $4C at $F235, $34 at $F236 and $F2 at $F237, and the next read at $F234 comes
// from the program.
bool CartridgeArm::feedByte(uInt16 address, uInt8& value)
{
  if(!myFeed)
    return false;
  if(address != myFeedAddress)
  {
    myFeedAddress = address;
    // The signed difference keeps the comparison right when the cycle count wraps.
    const bool due = !mySystem || int32_t(mySystem->cycles() - myFeedUntil) >= 0;
    // The last address where the JMP's three bytes still fit in the window.
    const bool atEnd = (address & 0x0FFF) >= 0x0FFD;
    if(myFeed == 1)
    {
      if(myReturnAddress == 0xFFFF)
      {
        myReturnAddress = address;  // the first read: the instruction after the call
        if(atEnd)
          myFeed = 2;
      }
      else if(due || atEnd)
        myFeed = 2;
    }
    else if(myFeed < 4)
      ++myFeed;
    else
      myFeed = due ? 0 : 1;  // at the return address: the program, or NOPs from there
  }
  switch(myFeed)
  {
    case 1: value = 0xEA; return true;
    case 2: value = 0x4C; return true;
    case 3: value = uInt8(myReturnAddress); return true;
    case 4: value = uInt8((myReturnAddress >> 8) | 0x10); return true;
    // Bit 12 is forced on so that the jump lands inside the cartridge window.
    default: return false;  // the JMP is done: back to the program
  }
}

void CartridgeArm::saveArmVersion(Serializer& out)
{
  out.putInt(kStateTag);
}

// The upper three bytes identify the record and the lowest its version, which only selects the
// message; any other tag is refused.
bool CartridgeArm::loadArmVersion(Deserializer& in) const
{
  const int tag = in.getInt();
  if(tag == kStateTag)
    return true;
  if((tag & 0xFFFFFF00) == (kStateTag & 0xFFFFFF00))
    std::cerr << "ERROR: " << name() << " state of version " << (tag & 0xFF) << " (this program reads "
              << (kStateTag & 0xFF) << "): it cannot be loaded" << std::endl;
  else
    std::cerr << "ERROR: " << name() << " state of an older version, without the ARM registers: "
                 "it cannot be loaded" << std::endl;
  return false;
}

// The order of fields must match loadArmState exactly, as the values carry no names.
void CartridgeArm::saveArmState(Serializer& out) const
{
  for(int v = 0; v < 3; ++v)
  {
    out.putInt(int(myPhase[v]));
    out.putInt(int(myFrequency[v]));
  }
  out.putInt(int(myMusicCycles));
  out.putInt(int(uInt32(myMusicRemainder >> 32)));
  out.putInt(int(uInt32(myMusicRemainder)));
  out.putInt(myFeed);
  out.putInt(myFeedAddress);
  out.putInt(myReturnAddress);
  out.putInt(int(myFeedUntil));
  out.putInt(int(myLastCallCycles));
  // The credit can reach 1168185 * 1193182, about 1.39e12, and so needs two ints.
  out.putInt(int(uInt32(myCredit >> 32)));
  out.putInt(int(uInt32(myCredit)));
  out.putInt(int(myCreditCycles));
  const ArmThumb::Context arm = myArm->context();
  for(uInt32 r : arm.r)
    out.putInt(int(r));
  out.putInt(int(arm.cpsr));
  out.putInt(int(arm.fetchLine));
  out.putInt(int(arm.dataLine));
  out.putInt(int(myRamSize));
  for(uInt32 i = 0; i < myRamSize; ++i)
    out.putInt(myRam[i]);
}

// Writes only to `s`, so a refused record leaves the cartridge unchanged.
bool CartridgeArm::loadArmState(Deserializer& in, ArmState& s) const
{
  for(int v = 0; v < 3; ++v)
  {
    s.phase[v] = uInt32(in.getInt());
    s.frequency[v] = uInt32(in.getInt());
  }
  s.musicCycles = uInt32(in.getInt());
  // Read in its own statement because C++ does not fix the order in which the operands of | are
  // evaluated.
  const uInt32 high = uInt32(in.getInt());
  s.remainder = (uInt64(high) << 32) | uInt32(in.getInt());
  s.feed = in.getInt();
  s.feedAddress = in.getInt();
  s.returnAddress = in.getInt();
  s.feedUntil = uInt32(in.getInt());
  const int callCycles = in.getInt();
  const uInt32 creditHigh = uInt32(in.getInt());
  s.credit = (uInt64(creditHigh) << 32) | uInt32(in.getInt());
  s.creditCycles = uInt32(in.getInt());
  for(uInt32& r : s.arm.r)
    r = uInt32(in.getInt());
  s.arm.cpsr = uInt32(in.getInt());
  s.arm.fetchLine = uInt32(in.getInt());
  s.arm.dataLine = uInt32(in.getInt());
  // The CPSR may hold only the condition flags and the Thumb bit. The credit is checked against
  // the full-share cap, and the RAM size is read last, once the other checks have passed.
  if(s.remainder >= kTickDenominator || s.credit > kFrameClocks * k6507Hz || (s.arm.cpsr & ~0xF0000020u) || s.feed < 0 || s.feed > 4 || s.feedAddress < 0 ||
     s.feedAddress > 0xFFFF || s.returnAddress < 0 || s.returnAddress > 0xFFFF || callCycles < 0 ||
     in.getInt() != int(myRamSize))
    return false;
  s.callCycles = uInt32(callCycles);
  s.ram.assign(myRamSize, 0);
  for(uInt8& b : s.ram)
  {
    const int v = in.getInt();
    if(v < 0 || v > 0xFF)
      return false;
    b = uInt8(v);
  }
  return true;
}

// Call only after loadArmState returned true: the final copy needs s.ram to hold myRamSize bytes.
void CartridgeArm::applyArmState(const ArmState& s)
{
  for(int v = 0; v < 3; ++v)
  {
    myPhase[v] = s.phase[v];
    myFrequency[v] = s.frequency[v];
  }
  myMusicCycles = s.musicCycles;
  myMusicRemainder = s.remainder;
  myFeed = s.feed;
  myFeedAddress = uInt16(s.feedAddress);
  myReturnAddress = uInt16(s.returnAddress);
  myFeedUntil = s.feedUntil;
  myLastCallCycles = s.callCycles;
  // The record may come from a run with a larger share, so the credit is cut to the present cap.
  myCredit = std::min(s.credit, kFrameClocks * k6507Hz / myArmShare);
  myCreditCycles = s.creditCycles;
  myArm->setContext(s.arm);
  std::memcpy(myRam, s.ram.data(), myRamSize);
}
