#ifndef FRAME_HOST_HPP
#define FRAME_HOST_HPP

// The frontend side of the frame driver for drawing tests and benchmarks: a given
// screen, picture options set by hand, a clock that only moves when asked to, and
// counts of what the driver called.
#include "FrameBuffer.hpp"

#include <string>
#include <vector>

class FrameHost : public FrameBuffer::Host
{
  public:
    explicit FrameHost(SDL_Surface* s) : surface(s) {}
    void inputFrame() override { ++inputs; calls += 'i'; }
    SDL_Surface* screen() override { return surface; }
    uInt32 ticks() override { ++tickReads; now += tickStep; return now; }
    void sleep(uInt32 usec) override { ++sleeps; slept += usec; now += usec + oversleep; calls += 's'; }
    Int32 renderMode() override { return render; }
    Int32 flickerMode() override { return flicker; }
    Int32 speedLimiter() override { return limit; }
    Int32 skipMaxFrame() override { return skipMax; }
    Int32 viewFps() override { return fps; }
    Int32& skipCountdown() override { return countdown; }
    void setMeasuredFps(Int32 v) override { measured = v; }
    Int32& screenshotCountdown() override { return shot; }
    bool keyboardShown() override { return false; }
    void drawKeyboard() override {}
    void drawFrameRate(Int32) override { ++fpsDraws; }
    void flip() override { ++flips; flipTimes.push_back(now); calls += 'f'; }
    void takeScreenshot() override { ++screenshots; screenshotAtFlip = flips; }

    SDL_Surface* surface;
    uInt32 now = 0, tickStep = 0, oversleep = 0;
    int inputs = 0, tickReads = 0, sleeps = 0, flips = 0, fpsDraws = 0, screenshots = 0;
    int screenshotAtFlip = -1;
    uInt64 slept = 0;
    Int32 render = 0, flicker = 0, limit = 0, skipMax = 0, fps = 0, countdown = 0;
    Int32 measured = -1, shot = 0;
    std::vector<uInt32> flipTimes;
    std::string calls;   // in order: i input, s sleep, f flip
};

#endif
