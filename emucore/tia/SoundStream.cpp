#include "SoundStream.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Frame lengths that set the length of a cycle (100 to 600 scanlines of 76 cycles);
// others (the short first frame, a frame split by the instruction budget) keep it.
constexpr Int64 kMinFrameCycles = 76 * 100;
constexpr Int64 kMaxFrameCycles = 76 * 600;
// CPU cycles per chip clock (the CPU runs at the colour clock / 3, the chip at / 114).
constexpr double kCyclesPerChipClock = 38.0;
// The rate control. A fine part on the fill averaged over ~4 s (proportional and
// integral: the integral finds the drift of the device's clock against the frames'
// pacing and holds it) keeps the fill at its target; a coarse part on the fill averaged
// over ~0.25 s acts only beyond a dead band of 3 ms, against quick changes (reaching
// kMaxSkew 2.5 ms beyond it). Gains in skew per second of error (and per second).
constexpr double kSlowSmoothing = 4.0;
constexpr double kFastSmoothing = 0.25;
constexpr double kFineGain = 0.05;
constexpr double kIntegralGain = 0.005;
constexpr double kDeadBand = 0.003;
constexpr double kCoarseGain = 2.0;
// A catch-up fades out and in over this many samples each (~1.3 ms at 48 kHz).
constexpr uInt32 kFadeFrames = 64;
// Playback this far behind the target (seconds) means the device stood still.
constexpr double kStallAhead = 0.1;

}  // namespace

SoundStream::SoundStream()
  : myChip(31400, 31400, 1),
    myOutputRate(48000),
    myChannels(1),
    myFragmentFrames(512),
    myChipClock(kNtscChipClock),
    myPace(60.0),
    myGain(0.0),
    myVolume(100),
    myLevelPercent(100),
    myFrameBase(0.0),
    myFrameCycles(262 * 76),
    mySecondsPerCycle(1.0 / (kNtscChipClock * kCyclesPerChipClock)),
    myLastWriteTime(0.0),
    myPosition(0.0),
    myTickDue(0.0),
    myRatio(1.0),
    myDrift(0.0),
    myFillAverage(0.0),
    myFastFill(0.0),
    myTarget(0.0),
    myStalled(false),
    myLevels{ 0, 0 },
    myDcIn{ 0.0f, 0.0f },
    myDcOut{ 0.0f, 0.0f },
    myDcPole(0.0f),
    myFade(1.0f),
    myFadeStep(1.0f / kFadeFrames)
{
  setVolume(100);
  configure(48000, 1, 512);
}

void SoundStream::configure(uInt32 outputRate, uInt32 channels, uInt32 fragmentFrames)
{
  myOutputRate = outputRate ? outputRate : 48000;
  myChannels = (channels == 2) ? 2 : 1;
  myFragmentFrames = fragmentFrames ? fragmentFrames : 512;
  // The console's output is AC-coupled: a one-pole high-pass at ~10 Hz takes the DC
  // of the unipolar chip levels away, so silence is 0 whatever the volume registers.
  myDcPole = float(1.0 - 2.0 * M_PI * 10.0 / myOutputRate);
  for(int c = 0; c < 2; ++c)
  {
    mySteps[c].clear();
    myLevels[c] = 0;
    myDcIn[c] = myDcOut[c] = 0.0f;
  }
  myTickDue = 0.0;
  myFade = 1.0f;
  myFadeStep = 1.0f / kFadeFrames;
  updateTarget();
  restart();
}

void SoundStream::setChipClock(double hz)
{
  if(hz > 0.0)
    myChipClock = hz;
}

void SoundStream::setFramePace(double framesPerSecond)
{
  if(framesPerSecond > 0.0 && framesPerSecond != myPace)
  {
    myPace = framesPerSecond;
    mySecondsPerCycle = 1.0 / (myFrameCycles * myPace);
    updateTarget();
  }
}

void SoundStream::setVolume(uInt32 percent)
{
  if(percent <= 100)
    myVolume = percent;
  myGain = kStepAmplitude * myVolume / 100.0 * myLevelPercent / 100.0;
}

void SoundStream::setLevel(int percent)
{
  myLevelPercent = std::max(0, std::min(100, percent));
  setVolume(myVolume);
}

void SoundStream::updateTarget()
{
  // One device request must find every write it covers already queued: the fill seen
  // at a request swings by a frame (half a frame either way), so aim a fragment, three
  // quarters of a frame and 2 ms of scheduling slack ahead (25 ms for 512 frames at
  // 48 kHz and 60 frames/s).
  myTarget = double(myFragmentFrames) / myOutputRate + 0.75 / myPace + 0.002;
}

void SoundStream::restart()
{
  myQueue.clear();
  myPosition = shownTime() - myTarget;
  myLastWriteTime = myFrameBase;
  myFillAverage = myFastFill = myTarget;
  myRatio = 1.0 + myDrift;
  myStalled = false;
  myStats = Stats();
  myStats.fill = myStats.minFill = myStats.maxFill = myTarget;
}

void SoundStream::registerWrite(uInt16 addr, uInt8 value, Int32 cycle)
{
  // Writes keep their order even where a frame turned out longer than the last one.
  const double time = std::max(myFrameBase + cycle * mySecondsPerCycle, myLastWriteTime);
  myLastWriteTime = time;
  myQueue.push(RegWrite{ addr, value, time });
  myWritten.setRegister(addr, value);
  ++myStats.writes;
}

uInt8 SoundStream::writtenRegister(uInt16 addr) const
{
  return myWritten.getRegister(addr);
}

void SoundStream::setRegisterNow(uInt16 addr, uInt8 value)
{
  myChip.setRegister(addr, value);
  myWritten.setRegister(addr, value);
  emitLevels(0.0);
}

void SoundStream::shiftCycleBase(int delta)
{
  if(delta >= 0)
    return;  // nothing ran (the counter was just reset), or a rewind that shows no frame
  // The end of a shown frame: one period of the host's pace, whatever its length. A
  // frame the instruction budget split over several shown periods counts for as many
  // (by the length of the last whole frame); the first frame after power-on, cut short,
  // for one. The next frame's cycles are taken as long as this frame's were.
  const Int64 cycles = -Int64(delta);
  const double periods = std::max(1.0, std::round(double(cycles) / myFrameCycles));
  myFrameBase += periods / myPace;
  if(myStalled)
  {
    // The first frame after playback caught up with the emulation: its time line
    // starts again a target ahead of what plays now.
    myFrameBase = myPosition + myTarget - 1.0 / myPace;
    myLastWriteTime = std::max(myLastWriteTime, myFrameBase);
    myFillAverage = myFastFill = myTarget;
    myStalled = false;
  }
  if(cycles >= kMinFrameCycles && cycles <= kMaxFrameCycles)
  {
    myFrameCycles = double(cycles);
    mySecondsPerCycle = 1.0 / (myFrameCycles * myPace);
  }
}

void SoundStream::emitLevels(double at)
{
  const uInt8 l0 = myChip.level0(), l1 = myChip.level1();
  if(myChannels == 2)
  {
    if(l0 != myLevels[0])
      mySteps[0].addStep(at, Int32(l0) - myLevels[0]);
    if(l1 != myLevels[1])
      mySteps[1].addStep(at, Int32(l1) - myLevels[1]);
  }
  else
  {
    const Int32 delta = Int32(l0 + l1) - Int32(myLevels[0] + myLevels[1]);
    if(delta != 0)
      mySteps[0].addStep(at, delta);
  }
  myLevels[0] = l0;
  myLevels[1] = l1;
}

void SoundStream::skipTo(double to)
{
  while(myQueue.count() != 0 && myQueue.front().time <= to)
  {
    const RegWrite& w = myQueue.front();
    myChip.setRegister(w.addr, w.value);
    myQueue.pop();
    ++myStats.skippedWrites;
  }
  myPosition = to;
  emitLevels(0.0);
}

void SoundStream::pull(Int16* out, uInt32 frames)
{
  if(frames == 0)
    return;

  const double request = double(frames) / myOutputRate;
  const double fill = shownTime() - myPosition;
  if(fill < request && !myStalled)
  {
    // The emulation stands still (or has not begun): this request reaches past its
    // last frame. The chip plays on as it is; the next frame starts the time line again
    // (shiftCycleBase), so that its writes come in time instead of late.
    myStalled = true;
    ++myStats.underruns;
  }
  const bool catchUp = fill > std::max(4.0 * myTarget, myTarget + kStallAhead);

  myStats.fill = fill;
  myStats.minFill = std::min(myStats.minFill, fill);
  myStats.maxFill = std::max(myStats.maxFill, fill);

  // Dynamic rate control: run faster while the fill is above the target, slower while
  // it is below, by at most kMaxSkew. The fill seen at a request swings by a frame
  // (frames and requests beat, 3.75 times a second at 60 frames/s and 512 of 48 kHz);
  // the slow average and the dead band keep that swing out of the rate, which would
  // otherwise wobble the pitch and smear the tones. Only a real drift of the device's
  // clock against the frames' pacing (a fraction of a per cent) moves it.
  if(!myStalled)
  {
    myFillAverage += std::min(1.0, request / kSlowSmoothing) * (fill - myFillAverage);
    myFastFill += std::min(1.0, request / kFastSmoothing) * (fill - myFastFill);
    const double error = myFillAverage - myTarget;
    myDrift = std::max(-kMaxSkew, std::min(kMaxSkew, myDrift + kIntegralGain * error * request));
    const double fast = myFastFill - myTarget;
    const double beyond = (fast > kDeadBand) ? fast - kDeadBand
                        : (fast < -kDeadBand) ? fast + kDeadBand : 0.0;
    const double skew = myDrift + kFineGain * error + kCoarseGain * beyond;
    myRatio = 1.0 + std::max(-kMaxSkew, std::min(kMaxSkew, skew));
  }
  myStats.ratio = myRatio;

  const uInt32 step = BandLimitedSteps::kMaxRead;
  uInt32 done = 0;
  if(catchUp)
  {
    // Fade out what plays now, jump to a target behind the newest frame, fade in.
    const uInt32 n = std::min(kFadeFrames, frames);
    myFadeStep = -1.0f / kFadeFrames;
    render(out, n, false);
    done = n;
    skipTo(shownTime() - myTarget);
    myFastFill = myTarget;
    myFade = 0.0f;
    myFadeStep = 1.0f / kFadeFrames;
    myFillAverage = myTarget;
    ++myStats.catchUps;
  }
  while(done < frames)
  {
    const uInt32 piece = std::min(step, frames - done);
    render(out + done * myChannels, piece, true);
    done += piece;
  }
}

void SoundStream::render(Int16* out, uInt32 frames, bool takeWrites)
{
  const double perSecond = myOutputRate / myRatio;  // samples per second of stream time
  const double tickPeriod = perSecond / myChipClock;
  const double end = frames;
  auto writeTime = [&]() {
    return (takeWrites && myQueue.count()) ? (myQueue.front().time - myPosition) * perSecond
                                           : 1e300;
  };

  double tick = myTickDue;
  double write = writeTime();
  for(;;)
  {
    if(write <= tick)
    {
      if(write >= end)
        break;
      const RegWrite& w = myQueue.front();
      double at = write;
      if(at < 0.0)
      {
        if(at < -0.5)
          ++myStats.lateWrites;
        at = 0.0;
      }
      myChip.setRegister(w.addr, w.value);
      myQueue.pop();
      emitLevels(at);
      write = writeTime();
    }
    else
    {
      if(tick >= end)
        break;
      myChip.tick();
      emitLevels(tick);
      tick += tickPeriod;
    }
  }
  myTickDue = tick - end;
  myPosition += end / perSecond;

  Int32 levels[2][BandLimitedSteps::kMaxRead];
  for(uInt32 c = 0; c < myChannels; ++c)
    mySteps[c].read(levels[c], frames);

  const float scale = float(myGain / BandLimitedSteps::kUnit);
  for(uInt32 i = 0; i < frames; ++i)
  {
    for(uInt32 c = 0; c < myChannels; ++c)
    {
      const float in = float(levels[c][i]);
      const float dc = in - myDcIn[c] + myDcPole * myDcOut[c];
      myDcIn[c] = in;
      myDcOut[c] = dc;
      const float value = dc * scale * myFade;
      const float clipped = std::max(-32768.0f, std::min(32767.0f, value));
      out[i * myChannels + c] = Int16(std::lrint(clipped));
    }
    myFade = std::max(0.0f, std::min(1.0f, myFade + myFadeStep));
  }
}
