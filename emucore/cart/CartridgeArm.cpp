#include "CartridgeArm.hpp"

#include "Deserializer.hpp"
#include "Serializer.hpp"
#include "System.hpp"

#include <cstring>
#include <iostream>

namespace {

constexpr uInt32 kArmLimit = 5000000;  // instructions a call may run
constexpr uInt64 kTickNumerator = 70000000;
constexpr uInt64 kTickDenominator = uInt64(3501) * 1193182;
constexpr uInt64 kArmHz = 70000000;
constexpr uInt64 k6507Hz = 1193182;

}  // namespace

CartridgeArm::CartridgeArm(const uInt8* image, uInt32 size, uInt32 at)
{
  if(!image)
    size = 0;
  std::memset(myImage, 0, sizeof(myImage));
  copyImage(myImage + at, kImageSize - at, image, size);
  std::memset(myRam, 0, sizeof(myRam));
  myArm = std::make_unique<ArmThumb>(myImage, kImageSize, myRam, kRamBase, kRamSize);
  myArmWarned = false;
  resetArm();
}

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
}

void CartridgeArm::adjustForCycleReset()
{
  if(!mySystem)
    return;
  const uInt32 now = mySystem->cycles();
  myMusicCycles -= now;
  myFeedUntil -= now;
}

void CartridgeArm::install(System& system)
{
  mySystem = &system;
  // Registers, hot spots, fast fetch and the bytes fed during a call all depend on the
  // order of accesses.
  mapPages(0x1000, 0x2000, nullptr, nullptr, 0);
  myMusicCycles = system.cycles();
}

bool CartridgeArm::patchByte(uInt16 address, uInt8 value)
{
  myImage[bankOffset(address & 0x0FFF)] = value;
  return true;
}

const uInt8* CartridgeArm::imageData(int& size)
{
  size = int(kImageSize);
  return myImage;
}

void CartridgeArm::updateMusic()
{
  const uInt32 now = mySystem ? mySystem->cycles() : myMusicCycles;
  const uInt64 total = uInt64(now - myMusicCycles) * kTickNumerator + myMusicRemainder;
  const uInt32 ticks = uInt32(total / kTickDenominator);
  myMusicRemainder = total % kTickDenominator;
  myMusicCycles = now;
  for(int v = 0; v < 3; ++v)
    myPhase[v] += myFrequency[v] * ticks;
}

void CartridgeArm::startCall(uInt32 entry, uInt32 returnAddress, uInt32 stack, uInt32 arg)
{
  uInt32 cycles = 0;
  if(entry)
  {
    const ArmThumb::Stop stop = myArm->call(entry, returnAddress, stack, arg, kArmLimit);
    if(stop != ArmThumb::Stop::Returned && !myArmWarned)
    {
      std::cerr << "WARNING: " << name() << " custom code stopped: " << myArm->message() << std::endl;
      myArmWarned = true;
    }
    myLastArmClocks = myArm->clocks();
    // ARM clocks to 6507 cycles, rounded up to whole NOPs (2 cycles each).
    cycles = uInt32((myLastArmClocks * k6507Hz + kArmHz - 1) / kArmHz);
    cycles += cycles & 1;
    myLastCallCycles = cycles;
  }
  myFeed = 1;
  myFeedAddress = 0xFFFF;
  myReturnAddress = 0xFFFF;
  myFeedUntil = (mySystem ? mySystem->cycles() : 0) + cycles;
}

bool CartridgeArm::feedByte(uInt16 address, uInt8& value)
{
  if(!myFeed)
    return false;
  if(address != myFeedAddress)
  {
    myFeedAddress = address;
    if(myFeed == 1)
    {
      if(myReturnAddress == 0xFFFF)
        myReturnAddress = address;  // the first read: the instruction after the call
      else if(!mySystem || int32_t(mySystem->cycles() - myFeedUntil) >= 0)
        myFeed = 2;
    }
    else
      ++myFeed;
  }
  switch(myFeed)
  {
    case 1: value = 0xEA; return true;
    case 2: value = 0x4C; return true;
    case 3: value = uInt8(myReturnAddress); return true;
    case 4: value = uInt8((myReturnAddress >> 8) | 0x10); return true;
    default: myFeed = 0; return false;  // the JMP is done: back to the program
  }
}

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
  out.putInt(int(kRamSize));
  for(uInt8 b : myRam)
    out.putInt(b);
}

bool CartridgeArm::loadArmState(Deserializer& in, ArmState& s) const
{
  for(int v = 0; v < 3; ++v)
  {
    s.phase[v] = uInt32(in.getInt());
    s.frequency[v] = uInt32(in.getInt());
  }
  s.musicCycles = uInt32(in.getInt());
  const uInt32 high = uInt32(in.getInt());
  s.remainder = (uInt64(high) << 32) | uInt32(in.getInt());
  s.feed = in.getInt();
  s.feedAddress = in.getInt();
  s.returnAddress = in.getInt();
  s.feedUntil = uInt32(in.getInt());
  const int callCycles = in.getInt();
  if(s.remainder >= kTickDenominator || s.feed < 0 || s.feed > 4 || s.feedAddress < 0 ||
     s.feedAddress > 0xFFFF || s.returnAddress < 0 || s.returnAddress > 0xFFFF || callCycles < 0 ||
     in.getInt() != int(kRamSize))
    return false;
  s.callCycles = uInt32(callCycles);
  for(uInt8& b : s.ram)
  {
    const int v = in.getInt();
    if(v < 0 || v > 0xFF)
      return false;
    b = uInt8(v);
  }
  return true;
}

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
  std::memcpy(myRam, s.ram, kRamSize);
}
