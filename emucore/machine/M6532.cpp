#include "M6532.hpp"

#include "ControllerPorts.hpp"
#include "RandomSource.hpp"
#include "StateRecord.hpp"
#include "System.hpp"

#include <algorithm>

namespace {

bool validShift(uInt32 shift)
{
  return shift == 0 || shift == 3 || shift == 6 || shift == 10;
}

// Floor division of a cycle count by 2^shift (delta is -1 for a read in the write's cycle).
inline Int64 intervals(Int64 delta, uInt32 shift)
{
  return delta < 0 ? -((-delta + (Int64(1) << shift) - 1) >> shift) : delta >> shift;
}

}  // namespace

M6532::M6532(ControllerPorts& console)
  : myConsole(console)
{
  RandomSource random;
  for(int i = 0; i < kRamSize; ++i)
    myRAM[i] = uInt8(random.next());
  reset();
}

M6532::~M6532() = default;

void M6532::reset()
{
  RandomSource random;
  myTimer = (random.next() % 75) + 25;
  myIntervalShift = 6;
  myCyclesWhenTimerSet = 0;
  myCyclesWhenInterruptReset = 0;
  myTimerReadAfterInterrupt = false;
  myDDRA = 0;
  myDDRB = 0;
}

void M6532::adjustForCycleReset()
{
  uInt32 cycles = mySystem ? mySystem->cycles() : 0;

  // Stamps are kept modulo 2^32. A timer left alone for more than 2^31 cycles (half an
  // hour) is long expired; move both stamps forward by a multiple of 256 intervals of
  // the longest kind, which changes neither the low byte read back nor the flag, so
  // that the elapsed count can never wrap.
  const uInt32 kStep = 256u << 10;
  uInt32 elapsed = cycles - myCyclesWhenTimerSet;
  if(elapsed >= 0x80000000u)
  {
    uInt32 move = ((elapsed - 0x40000000u) / kStep) * kStep;
    myCyclesWhenTimerSet += move;
    myCyclesWhenInterruptReset += move;
  }

  myCyclesWhenTimerSet -= cycles;
  myCyclesWhenInterruptReset -= cycles;
}

void M6532::install(System& system)
{
  mySystem = &system;

  uInt16 shift = system.pageShift();
  uInt16 mask = system.pageMask();
  VCS_ASSERT_TEXT((0x1080 & mask) == 0, "(0x1080 & mask) == 0");

  for(uInt32 base = 0; base < 0x2000; base += (1u << shift))
  {
    if((base & 0x1080) != 0x0080)
      continue;
    PageAccess access;
    access.device = this;
    if((base & 0x0200) == 0)
    {
      access.directPeekBase = &myRAM[base & 0x7F];
      access.directPokeBase = &myRAM[base & 0x7F];
    }
    system.setPageAccess(uInt16(base >> shift), access);
  }
}

// The timer value read at bus cycle c. All differences are taken in 64 bits from the
// 32-bit stamps (elapsed cycles modulo 2^32), so neither a read long after expiry nor
// stamps rebased by adjustForCycleReset can overflow.
M6532::TimerView M6532::timerView()
{
  const uInt32 c = mySystem->cycles();
  return TimerView{ timerValueAt(c, false), 1u << myIntervalShift, interruptFlagAt(c), myDDRA, myDDRB };
}

uInt8 M6532::timerValueAt(uInt32 c, bool take)
{
  Int64 delta = Int64(uInt32(c - myCyclesWhenTimerSet)) - 1;
  Int64 timer = myTimer;

  Int64 t = timer - intervals(delta, myIntervalShift) - 1;
  if(t >= 0)
    return uInt8(t);

  // Expired: one count per cycle from 0xFF until a read anchors the count.
  Int64 t2 = (timer << myIntervalShift) - delta - 1;
  bool anchored = myTimerReadAfterInterrupt;
  uInt32 anchorCycle = myCyclesWhenInterruptReset;
  if(t2 <= -2 && !anchored)
  {
    anchored = true;
    anchorCycle = c;
    if(take)
    {
      myTimerReadAfterInterrupt = true;
      myCyclesWhenInterruptReset = c;
    }
  }

  if(anchored)
  {
    Int64 anchor = Int64(uInt32(anchorCycle - myCyclesWhenTimerSet));
    Int64 offset = anchor - (timer << myIntervalShift);
    return uInt8(timer - intervals(delta, myIntervalShift) - offset);
  }
  return uInt8(t2);
}

uInt8 M6532::interruptFlagAt(uInt32 c) const
{
  Int64 delta = Int64(uInt32(c - myCyclesWhenTimerSet)) - 1;
  Int64 t = Int64(myTimer) - intervals(delta, myIntervalShift) - 1;
  return (t < 0 && !myTimerReadAfterInterrupt) ? 0x80 : 0x00;
}

bool M6532::countsIntervals(uInt32 c) const
{
  Int64 delta = Int64(uInt32(c - myCyclesWhenTimerSet)) - 1;
  return myTimerReadAfterInterrupt || Int64(myTimer) - intervals(delta, myIntervalShift) - 1 >= 0;
}

uInt32 M6532::waitReads(uInt16 address, uInt32 first, uInt32 period, uInt32 limit,
                        uInt8 mask, bool whileNonzero, uInt8& lastValue)
{
  VCS_ASSERT(isTimerRead(address) && period > 0);
  const bool flag = address & 0x01;
  uInt32 k = 0;
  while(k < limit)
  {
    const uInt32 c = uInt32(first + uInt64(k) * period);
    const uInt8 value = flag ? interruptFlagAt(c) : timerValueAt(c, false);
    if(((value & mask) != 0) != whileNonzero)
      break;
    lastValue = value;

    // Reads in the same interval return the same value and change nothing, so the loop
    // jumps to the first read of the next interval. Past expiry and before an anchoring
    // read, the count changes every cycle (and the read may anchor it); the flag then
    // stays as it is until a timer read, which this loop does not make.
    uInt64 next;
    if(countsIntervals(c))
    {
      const Int64 delta = Int64(uInt32(c - myCyclesWhenTimerSet)) - 1;
      const Int64 boundary = delta < 0 ? 0 : ((delta >> myIntervalShift) + 1) << myIntervalShift;
      const uInt64 cyclesToBoundary = uInt64(boundary - delta);
      next = (uInt64(k) * period + cyclesToBoundary + period - 1) / period;
    }
    else if(flag)
      next = limit;
    else
    {
      timerValueAt(c, true);
      next = k + 1;
    }
    k = uInt32(std::min<uInt64>(std::max<uInt64>(next, k + 1), limit));
  }
  return k;
}

uInt8 M6532::peek(uInt16 address)
{
  switch(address & 0x07)
  {
    case 0x00:  // SWCHA: left controller in the high nibble, pin 1 lowest
    {
      Controller& left = myConsole.controller(Controller::Left);
      Controller& right = myConsole.controller(Controller::Right);
      uInt8 value = 0;
      const Controller::DigitalPin pins[4] = {
        Controller::Pin1, Controller::Pin2, Controller::Pin3, Controller::Pin4 };
      for(int i = 0; i < 4; ++i)
      {
        if(left.readDigital(pins[i]))  value |= uInt8(0x10 << i);
        if(right.readDigital(pins[i])) value |= uInt8(0x01 << i);
      }
      return value;
    }
    case 0x01: return myDDRA;
    case 0x02: return myConsole.switches().readState();
    case 0x03: return myDDRB;
    case 0x04:
    case 0x06: return timerValueAt(mySystem->cycles(), true);
    default:   return interruptFlagAt(mySystem->cycles());  // 5, 7
  }
}

void M6532::poke(uInt16 address, uInt8 value)
{
  if((address & 0x07) == 0x00)  // SWCHA: only pins set as outputs are driven high
  {
    uInt8 v = value & myDDRA;
    Controller& left = myConsole.controller(Controller::Left);
    Controller& right = myConsole.controller(Controller::Right);
    const Controller::DigitalPin pins[4] = {
      Controller::Pin1, Controller::Pin2, Controller::Pin3, Controller::Pin4 };
    for(int i = 0; i < 4; ++i)
    {
      left.writeDigital(pins[i], (v & (0x10 << i)) != 0);
      right.writeDigital(pins[i], (v & (0x01 << i)) != 0);
    }
    left.writePort(uInt8(value >> 4), uInt8(myDDRA >> 4));
    right.writePort(uInt8(value & 0x0F), uInt8(myDDRA & 0x0F));
  }
  else if((address & 0x07) == 0x01)
  {
    myDDRA = value;
    myConsole.controller(Controller::Left).writeDirection(uInt8(value >> 4));
    myConsole.controller(Controller::Right).writeDirection(uInt8(value & 0x0F));
  }
  else if((address & 0x14) == 0x14)  // TIM1T, TIM8T, TIM64T, T1024T
  {
    static const uInt32 shifts[4] = { 0, 3, 6, 10 };
    myTimer = value;
    myIntervalShift = shifts[address & 0x03];
    myCyclesWhenTimerSet = mySystem->cycles();
    myTimerReadAfterInterrupt = false;
  }
  // SWCHB, SWBCNT and the other addresses with bit 2 set are not writable.
}

template<class Visitor>
void M6532::visitStateFields(Visitor& field)
{
  for(uInt8& byte : myRAM)
    field(byte);
  field(myTimer);
  field(myIntervalShift);
  field(myCyclesWhenTimerSet);
  field(myCyclesWhenInterruptReset);
  field(myTimerReadAfterInterrupt);
  field(myDDRA);
  field(myDDRB);
}

bool M6532::save(Serializer& out)
{
  return StateRecord::save(out, name(), [&] {
    out.putInt(kRamSize);
    StateRecord::write(out, [this](auto& field) { visitStateFields(field); });
    return true;
  });
}

// A refused or truncated record leaves the chip as it was; values out of range are
// refused without a message.
bool M6532::load(Deserializer& in)
{
  return StateRecord::load(in, name(), [&] {
    if(in.getInt() != kRamSize)
      return false;
    auto fields = [this](auto& field) { visitStateFields(field); };
    StateRecord::Rollback loading(fields);
    // The timer is written from a byte.
    if(!StateRecord::read(in, fields) || myTimer > 0xFF || !validShift(myIntervalShift))
      return false;
    loading.commit();
    return true;
  });
}
