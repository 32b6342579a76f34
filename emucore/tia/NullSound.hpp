#ifndef NULLSOUND_HPP
#define NULLSOUND_HPP

#include "Sound.hpp"

// A sound output that plays nothing, for hosts without audio (the headless runner,
// tests). It keeps the six sound registers and the last write cycle, so its
// "TIASound" state record carries what an open SDL output would write and state files
// move freely between such a host and the program.
class NullSound : public Sound
{
  public:
    explicit NullSound(OSystem* osystem);
    ~NullSound() override;

    void setEnabled(bool enable) override { myEnabled = enable; }
    void shiftCycleBase(int delta) override { myLastWriteCycle = rebasedCycle(myLastWriteCycle, delta); }
    void setChannels(uInt32 channels) override;
    void setFrameRate(uInt32 framerate) override;
    void open() override;
    void close() override { myIsOpen = false; }
    bool isOpen() const override { return myIsOpen; }
    void mute(bool state) override { myIsMuted = state; }
    void reset() override;
    void registerWrite(uInt16 addr, uInt8 value, Int32 cycle) override;
    void setVolume(uInt32 percent) override;
    bool load(Deserializer& in) override;
    bool save(Serializer& out) override;

    // What the console and TIA asked for, for inspection.
    uInt32 channels() const { return myChannels; }
    uInt32 frameRate() const { return myFrameRate; }
    bool isMuted() const { return myIsMuted; }
    uInt32 volume() const { return myVolume; }
    uInt32 opens() const { return myOpens; }
    uInt32 writes() const { return myWrites; }
    Int32 lastWriteCycle() const { return myLastWriteCycle; }
    uInt8 reg(uInt16 addr) const;  // 0x15..0x1A

  private:
    static constexpr int kRegisterCount = 6;
    static constexpr uInt16 kFirstRegister = 0x15;

    bool myEnabled;
    bool myIsOpen;
    bool myIsMuted;
    uInt32 myChannels;
    uInt32 myFrameRate;
    uInt32 myVolume;
    uInt32 myOpens;
    uInt32 myWrites;
    Int32 myLastWriteCycle;
    uInt8 myRegs[kRegisterCount];
};

#endif
