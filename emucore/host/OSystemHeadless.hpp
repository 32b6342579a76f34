#ifndef OSYSTEMHEADLESS_HPP
#define OSYSTEMHEADLESS_HPP

#include "OSystem.hpp"

class NullFrameBuffer;
class NullSound;

// Host-system object without a window or audio device: a frame buffer that draws
// nothing and, unless another maker is given, a silent sound output; the handheld's
// 480 x 272 display limit (changeable); every directory taken as present and none
// created. Frames are driven by the caller, not by mainLoop. Used by the runner and
// by tests that need a whole host.
class OSystemHeadless : public OSystem
{
  public:
    // Makes the sound output for createSound (a real one where a test plays sound).
    using SoundMaker = Sound* (*)(OSystem& host);

    explicit OSystemHeadless(SoundMaker makeSound = nullptr);
    ~OSystemHeadless() override;

    void mainLoop() override;
    uInt32 getTicks() override;
    void getScreenDimensions(int& width, int& height) override;
    void setScreenDimensions(int width, int height);

    // The outputs as their own kinds; only valid once made (and, for the sound, when
    // no other maker was given).
    NullFrameBuffer& nullFrameBuffer() const;
    NullSound& nullSound() const;

  protected:
    FrameBuffer* makeFrameBuffer() override;
    Sound* makeSound() override;
    bool directoryExists(const string&) const override { return true; }
    bool makeDirectory(const string&) const override { return false; }

  private:
    SoundMaker mySoundMaker;
    int myScreenWidth;
    int myScreenHeight;
};

#endif
