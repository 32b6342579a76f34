#ifndef SOUND_HPP
#define SOUND_HPP

#include "bspf.hpp"

class OSystem;
class Serializer;
class Deserializer;

// The host's sound output. The TIA forwards its six sound registers here, each write
// stamped with the CPU cycle at which it happened; the console opens and closes the
// output for every game. The core only sees this interface; the SDL kind lives in
// common/SoundSDL.
class Sound
{
  public:
    explicit Sound(OSystem* osystem) : myOSystem(osystem) {}
    virtual ~Sound() = default;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Remembered for the next open (and stored as the setting "sound").
    virtual void setEnabled(bool enable) = 0;
    // The bus cycle counter was moved by delta cycles (negative when it is rewound);
    // keeps the last write's cycle relative to the counter.
    virtual void shiftCycleBase(int delta) = 0;
    // 1 (mono) or 2 (stereo); other values are ignored. Used at the next open.
    virtual void setChannels(uInt32 channels) = 0;
    // The game's frame rate, used to turn cycle distances into seconds.
    virtual void setFrameRate(uInt32 framerate) = 0;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Drops queued writes when the state changes; the device keeps running.
    virtual void mute(bool state) = 0;
    // Forgets queued writes (the synthesiser keeps its registers).
    virtual void reset() = 0;
    // One write to AUDC0..AUDV1 (0x15..0x1A) at the given CPU cycle.
    virtual void registerWrite(uInt16 addr, uInt8 value, Int32 cycle) = 0;
    // Percent 0..100; larger values are ignored.
    virtual void setVolume(uInt32 percent) = 0;
    // The chip's clock in ticks per second (the colour clock / 114 of the console's TV
    // format). Outputs that play nothing ignore it.
    virtual void setChipClock(double hz) { (void)hz; }
    // Emulated frames the host really shows per second; the sound follows that pace.
    virtual void setFramePace(double framesPerSecond) { (void)framesPerSecond; }
    // Holds playback back (a menu is open) or lets it go on; the device and what is
    // queued stay. Outputs that play nothing have nothing to hold.
    virtual void pause(bool paused) { (void)paused; }
    // The "TIASound" record inside the TIA's state.
    virtual bool load(Deserializer& in) = 0;
    virtual bool save(Serializer& out) = 0;

    // The last write's cycle is relative to the bus counter, which restarts every frame,
    // so a game that never writes a sound register pushes it down by a frame's cycles
    // each frame (the int range would run out after ~108,000 frames). A write this long
    // ago (~225 s) plays exactly like an older one, so rebasing pins the stamp here.
    static constexpr Int32 kLongAgoCycle = -(Int32(1) << 28);
    // A frame ends within 2^30 colour clocks (2^30 / 3 cycles), so no running machine
    // stamps a write later than this.
    static constexpr Int32 kLatestCycle = Int32(1) << 29;
    static Int32 rebasedCycle(Int32 stamp, int delta)
    {
      const Int64 moved = Int64(stamp) + delta;
      return Int32(moved < kLongAgoCycle ? kLongAgoCycle : (moved > kLatestCycle ? kLatestCycle : moved));
    }
    // The stamps a state record may carry: those a real run can produce.
    static bool validCycle(Int64 stamp) { return stamp >= kLongAgoCycle && stamp <= kLatestCycle; }

  protected:
    // The "TIASound" record both outputs write: AUDC0, AUDC1, AUDF0, AUDF1, AUDV0,
    // AUDV1 as the synthesiser keeps them, then the last write's cycle.
    struct Record
    {
      int regs[6];
      Int32 lastWriteCycle;
    };
    // The bits the synthesiser keeps of each register, AUDC0 .. AUDV1.
    static const uInt8 ourRegisterMasks[6];
    // False (with the standard message) when the stream fails.
    static bool saveRecord(Serializer& out, const Record& record);
    // False with no message for another record or a value out of range; false with the
    // standard message for a truncated one. `record` is for the caller to apply.
    static bool loadRecord(Deserializer& in, Record& record);

    OSystem* myOSystem;
};

#endif
