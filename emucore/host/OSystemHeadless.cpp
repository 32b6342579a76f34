/*
 * Runs the emulator core without a window: each mainLoop call emulates one frame of the current
 * console, or does nothing while there is none, and the factory hooks supply the outputs.
 */
#include "OSystemHeadless.hpp"

#include "Console.hpp"
#include "MediaSource.hpp"
#include "NullFrameBuffer.hpp"
#include "NullSound.hpp"

#include <chrono>

OSystemHeadless::OSystemHeadless(SoundMaker makeSound)
  : mySoundMaker(makeSound),
    myScreenWidth(480),
    myScreenHeight(272)
{
}

OSystemHeadless::~OSystemHeadless()
{
}

void OSystemHeadless::mainLoop()
{
  // One frame per call: the runner decides how many frames to run and what input
  // to apply in between.
  if(myConsole)
    myConsole->mediaSource().emulateFrame();
}

uInt32 OSystemHeadless::getTicks()
{
  using namespace std::chrono;
  // The cast keeps the low 32 bits, so the count wraps about every 71.6 minutes (2^32
  // microseconds).
  return uInt32(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void OSystemHeadless::getScreenDimensions(int& width, int& height)
{
  width = myScreenWidth;
  height = myScreenHeight;
}

void OSystemHeadless::setScreenDimensions(int width, int height)
{
  myScreenWidth = width;
  myScreenHeight = height;
}

NullFrameBuffer& OSystemHeadless::nullFrameBuffer() const
{
  return static_cast<NullFrameBuffer&>(frameBuffer());
}

NullSound& OSystemHeadless::nullSound() const
{
  // Checked at run time because a given maker may have produced another kind; the cast then throws
  // std::bad_cast.
  return dynamic_cast<NullSound&>(sound());
}

FrameBuffer* OSystemHeadless::makeFrameBuffer()
{
  return new NullFrameBuffer(*this);
}

Sound* OSystemHeadless::makeSound()
{
  return mySoundMaker ? mySoundMaker(*this) : new NullSound(this);
}
