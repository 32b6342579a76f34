/*
 * Turns writes to the six audio registers into 8-bit samples for two independent channels. A
 * channel's divider pulse makes stepGenerator() move its P4 and P5, and generateSamples() reads
 * bit 3 of each P4 as high or low while the accumulator decides how many frames a tick yields.
 * Calling tick() directly moves the same registers, so ticks made that way are missing from the
 * sampled stream.
 */
#include "TIASound.hpp"

#include <cstring>

TIASound::TIASound(uInt32 outputRate, uInt32 tickRate, uInt32 channels)
  : myDividerCount0(0),
    myDividerCount1(0),
    myOutputRate(outputRate),
    myTickRate(tickRate),
    myChannels(1),
    myAccumulator(0),
    myVolumePercentage(100),
    myBias(128)
{
  setChannels(channels);
  reset();
}

void TIASound::reset()
{
  myAccumulator = 0;
  myP4_0 = myP4_1 = myP5_0 = myP5_1 = 1;
  myAUDC0 = myAUDC1 = myAUDF0 = myAUDF1 = myAUDV0 = myAUDV1 = 0;
  myDividerLimit0 = myDividerLimit1 = 0;
}

void TIASound::setRegister(uInt16 address, uInt8 value)
{
  switch(address)
  {
    case 0x15: myAUDC0 = value & 0x0F; break;
    case 0x16: myAUDC1 = value & 0x0F; break;
    // The limit is compared after counting, so AUDF n gives a pulse every n + 1 ticks. The running
    // count is kept; a limit lowered below it pulses on the next tick.
    case 0x17: myAUDF0 = value & 0x1F; myDividerLimit0 = myAUDF0; break;
    case 0x18: myAUDF1 = value & 0x1F; myDividerLimit1 = myAUDF1; break;
    case 0x19: myAUDV0 = value & 0x0F; break;
    case 0x1A: myAUDV1 = value & 0x0F; break;
    default: break;
  }
}

uInt8 TIASound::getRegister(uInt16 address) const
{
  switch(address)
  {
    case 0x15: return myAUDC0;
    case 0x16: return myAUDC1;
    case 0x17: return myAUDF0;
    case 0x18: return myAUDF1;
    case 0x19: return myAUDV0;
    case 0x1A: return myAUDV1;
    default:   return 0;
  }
}

namespace {

// The shift-register building blocks. Values are 8 bits wide; shifts drop bit 7.

// 5-bit polynomial x^5 + x^3 + 1; false when it was stuck at 0 and has been seeded.
inline bool stepP5(uInt8& p5)
{
  if((p5 & 0x1F) == 0)
  {
    p5 = 1;
    return false;
  }
  p5 = uInt8((p5 << 1) | (((p5 >> 4) ^ (p5 >> 2)) & 1));
  return true;
}

// 4-bit polynomial x^4 + x^3 + 1 (period 15).
inline void stepPoly4(uInt8& p4)
{
  if((p4 & 0x0F) == 0)
    p4 = 1;
  else
    p4 = uInt8((p4 << 1) | (((p4 >> 3) ^ (p4 >> 2)) & 1));
}

inline void stepOnes(uInt8& p4)   { p4 = uInt8((p4 << 1) | 1); }
inline void stepToggle(uInt8& p4) { p4 = uInt8((p4 << 1) | (~p4 & 1)); }

// Complement-and-shift: the output repeats every 6 steps, 3 high and 3 low.
inline void stepDiv6(uInt8& p4)
{
  // From 1 the low four bits run D, 4, 6, 2, B, 9 and then D again, so bit 3 reads 1, 0, 0, 0, 1,
  // 1.
  const uInt8 in = ((p4 & 4) == 0 && (p4 & 7) != 0) ? 1 : 0;
  p4 = uInt8((uInt8(~p4) << 1) | in);
}

// P5 and P4 chained into one 9-bit register, x^9 + x^5 + 1 (period 511).
inline void step9Bit(uInt8& p4, uInt8& p5)
{
  if((p5 & 0x1F) == 0 && (p4 & 0x0F) == 0)
  {
    p5 = 1;
    p4 = uInt8(p4 << 1);
    return;
  }
  // Bit 4 of P5 is taken before P5 shifts, since it moves on into P4; P4 bit 3 is the ninth bit
  // and feeds back.
  const uInt8 out = (p5 >> 4) & 1;
  p5 = uInt8((p5 << 1) | (((p5 >> 4) ^ (p4 >> 3)) & 1));
  p4 = uInt8((p4 << 1) | out);
}

}  // namespace

void TIASound::stepGenerator(uInt8 audc, uInt8& p4, uInt8& p5)
{
  switch(audc)
  {
    case 0:
    case 11:
      stepOnes(p4);
      break;

    case 1:
      stepPoly4(p4);
      break;

    case 2:
      // P5 runs through 31 states, and its low four bits are 8 in two of them, 0x08 and 0x18,
      // which lie 13 and 18 pulses apart.
      if(stepP5(p5) && (p5 & 0x0F) == 8)
        stepPoly4(p4);
      break;

    case 3:
      if(stepP5(p5) && (p5 & 0x10))
        stepPoly4(p4);
      break;

    case 4:
    case 5:
      stepToggle(p4);
      break;

    case 6:
      if(stepP5(p5) && (p5 & 0x0F) == 8)
        stepToggle(p4);
      break;

    case 7:
      if(stepP5(p5) && (p5 & 0x10))
        stepToggle(p4);
      break;

    case 8:
      step9Bit(p4, p5);
      break;

    case 9:
    {
      uInt8 out = 0;
      if((p5 & 0x1F) == 0)
        p5 = 1;
      else
      {
        out = (p5 >> 4) & 1;
        stepP5(p5);
      }
      p4 = uInt8((p4 << 1) | out);
      break;
    }

    case 10:
    {
      // The step moves old bit 3 into bit 4, so P4 takes in 1 at 0x18 and 0 at 0x08.
      const uInt8 old = p5;
      if(stepP5(p5) && (p5 & 0x0F) == 8)
        p4 = uInt8((p4 << 1) | ((old >> 3) & 1));
      break;
    }

    case 12:
    case 13:
      stepDiv6(p4);
      break;

    case 14:
      if(stepP5(p5) && (p5 & 0x0F) == 8)
        stepDiv6(p4);
      break;

    default:  // 15
      if(stepP5(p5) && (p5 & 0x10))
        stepDiv6(p4);
      break;
  }
}

void TIASound::generateSamples(uInt8* buffer, uInt32 n)
{
  // The loop tests for the end only after writing a frame, so zero frames must leave here.
  if(n == 0)
    return;

  const uInt32 bytes = (myChannels == 2) ? 2 * n : n;
  if(myOutputRate == 0 || myTickRate == 0)
  {
    // A zero rate would never (or always) reach the accumulator's threshold.
    std::memset(buffer, myBias, bytes);
    return;
  }

  // Full volume gives 100 * 15 * 4 / 100 = 60 per channel; both on a bias of 128 reach 248, which
  // still fits a byte.
  const uInt8 a0 = uInt8((myVolumePercentage * myAUDV0 * 4) / 100);
  const uInt8 a1 = uInt8((myVolumePercentage * myAUDV1 * 4) / 100);
  const Int64 tickRate = myTickRate;
  const Int64 outputRate = myOutputRate;
  const bool stereo = (myChannels == 2);
  Int64 acc = myAccumulator;
  uInt8* out = buffer;
  uInt8* const end = buffer + bytes;

  for(;;)
  {
    // Frames still owed from the last tick (a call may end between them).
    while(acc >= tickRate)
    {
      const uInt8 s0 = (myP4_0 & 8) ? a0 : 0;
      const uInt8 s1 = (myP4_1 & 8) ? a1 : 0;
      if(stereo)
      {
        *out++ = uInt8(myBias + s0);
        *out++ = uInt8(myBias + s1);
      }
      else
        *out++ = uInt8(myBias + s0 + s1);
      acc -= tickRate;
      if(out == end)
      {
        myAccumulator = acc;
        return;
      }
    }

    // With 44100 out and 31400 ticks, acc reaches 44100, 56800, then 69500: one frame, one frame,
    // then two, leaving 6700.
    tick();
    acc += outputRate;
  }
}
