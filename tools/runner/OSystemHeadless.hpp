#ifndef OSYSTEMHEADLESS_HPP
#define OSYSTEMHEADLESS_HPP

#include "OSystem.hpp"

// Host-system object without a window or audio device: a frame buffer that draws
// nothing and a silent sound output, the handheld's 480 x 272 display limit, and no
// directories created. Frames are driven by the caller, not by mainLoop.
class OSystemHeadless : public OSystem
{
  public:
    OSystemHeadless();
    ~OSystemHeadless() override;

    void mainLoop() override;
    uInt32 getTicks() override;
    void getScreenDimensions(int& width, int& height) override;

  protected:
    FrameBuffer* makeFrameBuffer() override;
    Sound* makeSound() override;
    bool directoryExists(const string&) const override { return true; }
    bool makeDirectory(const string&) const override { return false; }
};

#endif
