#include "FrameBuffer.hpp"

#include <algorithm>
#include <cstring>

#include "Console.hpp"
#include "MediaSource.hpp"
#include "OSystem.hpp"
#include "Properties.hpp"
#include "Settings.hpp"

namespace {
// Interface colours, entries 256..262 of the colour table.
const uInt8 kInterfaceColors[7][3] = {
  { 104, 104, 104 }, { 0, 0, 0 }, { 64, 64, 64 }, { 200, 200, 255 },
  { 32, 160, 32 }, { 0, 255, 0 }, { 200, 0, 0 }
};
}

FrameBuffer::FrameBuffer(OSystem& osystem)
  : myOSystem(osystem),
    myBaseDim{0, 0, 0, 0},
    myImageDim{0, 0, 0, 0},
    myScreenDim{0, 0, 0, 0},
    myHostDim{0, 0, 0, 0},
    myScreen(nullptr),
    myVideoFlags(0),
    myPhosphorTable(new uInt32[256 * 256]()),
    myZoom(2),
    myMaxZoom(2),
    myAspectRatio(1.0f),
    myUseDirtyRects(false),
    myBlendPercentage(77),
    myHost(nullptr),
    mySource(nullptr),
    myPacingStarted(false),
    myNextFrameTime(0),
    myPeriodRemainder(0),
    myPacedRate(0),
    myMeterStarted(false),
    myMeterStart(0),
    myMeterDeadline(0),
    myMeterCount(0),
    myMeasuredFps(0)
{
  std::memset(myColorTable, 0, sizeof(myColorTable));
}

FrameBuffer::~FrameBuffer()
{
  delete[] myPhosphorTable;
}

uInt32 FrameBuffer::maxZoom()
{
  return 1;
}

void FrameBuffer::setPalette(const uInt32* palette)
{
  for(int i = 0; i < 256; ++i)
    myColorTable[i] = mapRGB(uInt8(palette[i] >> 16), uInt8(palette[i] >> 8), uInt8(palette[i]));

  // Phosphor: each channel moves from the darker value towards the brighter one by the
  // blend percentage, so a colour that lit up the previous frame fades instead of
  // flickering. Symmetric in a and b; computed once per palette, never per frame.
  for(int a = 0; a < 256; ++a)
  {
    for(int b = a; b < 256; ++b)
    {
      uInt8 mixed[3];
      for(int ch = 0; ch < 3; ++ch)
      {
        int shift = 16 - 8 * ch;
        int ca = (palette[a] >> shift) & 0xFF;
        int cb = (palette[b] >> shift) & 0xFF;
        int lo = std::min(ca, cb), hi = std::max(ca, cb);
        mixed[ch] = uInt8(lo + (hi - lo) * myBlendPercentage / 100);
      }
      uInt32 v = mapRGB(mixed[0], mixed[1], mixed[2]);
      myPhosphorTable[a * 256 + b] = v;
      myPhosphorTable[b * 256 + a] = v;
    }
  }
}

MediaSource* FrameBuffer::mediaSource() const
{
  if(mySource)
    return mySource;
  Console* console = myOSystem.consolePtr();
  if(console && console->isAssembled())
    return &console->mediaSource();
  return nullptr;
}

void FrameBuffer::initialize(const string& title, uInt32 width, uInt32 height, bool useAspect)
{
  (void)title;
  if(!startVideoSystem())
    return;

  myBaseDim.x = myBaseDim.y = 0;
  myBaseDim.w = uInt16(width);
  myBaseDim.h = uInt16(height);

  cls();

  int hostWidth = 0, hostHeight = 0;
  myOSystem.getScreenDimensions(hostWidth, hostHeight);
  myHostDim.x = myHostDim.y = 0;
  myHostDim.w = uInt16(hostWidth);
  myHostDim.h = uInt16(hostHeight);

  Settings* settings = myOSystem.settingsPtr();
  myVideoFlags = (settings && settings->getBool("fullscreen")) ? 0x80000000u : 0;

  myAspectRatio = 1.0f;
  if(useAspect)
    applyAspectRatio();

  myMaxZoom = maxZoom();
  uInt32 zoom = settings ? uInt32(std::max(0, settings->getInt("zoom"))) : 1;
  myZoom = std::min(zoom, myMaxZoom);

  openVideo();

  for(int i = 0; i < 7; ++i)
    myColorTable[256 + i] = mapRGB(kInterfaceColors[i][0], kInterfaceColors[i][1],
                                   kInterfaceColors[i][2]);

  enableKeyTranslation();
  myUseDirtyRects = settings && settings->getBool("dirtyrects");
}

void FrameBuffer::update()
{
  Host* host = myHost;
  // A drawn frame is paced before its input is read, so that what the frontend reads
  // is emulated and shown at once: a press shows in the very next shown frame instead of
  // waiting out the pacing after the render (one frame more for a press, two for a
  // release that the input step delivers a frame later).
  const bool drawn = host && host->skipCountdown() < 1;
  if(drawn)
    paceFrame();
  if(host)
    host->inputFrame();

  // Without a console (none loaded yet, or the last load failed) there is nothing to
  // emulate; the loop still paces and shows the screen so the menu can be reopened.
  MediaSource* source = mediaSource();
  if(source)
    source->emulateFrame();
  if(!host)
    return;

  Int32& countdown = host->skipCountdown();
  if(drawn)
  {
    if(source)
    {
      if(host->renderMode() == 0)
        renderNormal();
      else
        renderEnlarged();
    }
    countdown = host->skipMaxFrame();
    if(host->keyboardShown())
      host->drawKeyboard();
    if(host->viewFps())
      host->drawFrameRate(myMeasuredFps);
    host->flip();

    Int32& shot = host->screenshotCountdown();
    if(shot != 0)
    {
      --shot;
      if(shot < 1)
      {
        host->takeScreenshot();
        shot = 0;
      }
    }
  }
  else
  {
    // Counting down even when the skip setting has just been set to 0, so that a
    // countdown left from an earlier setting cannot stop drawing for good.
    --countdown;
  }
}

void FrameBuffer::paceFrame()
{
  Host* host = myHost;
  if(!host)
    return;

  uInt32 now = host->ticks();
  Int32 rate = host->speedLimiter();
  if(rate > 0)
  {
    if(!myPacingStarted || rate != myPacedRate)
    {
      myPacingStarted = true;
      myPacedRate = rate;
      myNextFrameTime = now;
      myPeriodRemainder = 0;
    }
    // Sleep through the wait; the schedule is absolute, so a late wake-up shortens the
    // next wait instead of slowing the average rate.
    for(;;)
    {
      Int32 wait = Int32(myNextFrameTime - now);
      if(wait <= 0)
        break;
      host->sleep(uInt32(wait));
      now = host->ticks();
    }
    // Period 1000000 / rate microseconds with the remainder carried, so 60 gives
    // exactly 60 frames per second on average (16666 or 16667 us per frame).
    uInt32 period = 1000000u / uInt32(rate);
    myNextFrameTime += period;
    myPeriodRemainder += 1000000u % uInt32(rate);
    if(myPeriodRemainder >= uInt32(rate))
    {
      myPeriodRemainder -= uInt32(rate);
      myNextFrameTime += 1;
    }
    // After a stall the schedule restarts from now instead of running fast to catch up.
    if(Int32(myNextFrameTime - now) < 0)
    {
      myNextFrameTime = now + period;
      myPeriodRemainder = 0;
    }
  }
  else
    myPacingStarted = false;

  // Frame-rate meter: drawn frames over the time they took, measured in windows of
  // about a second that end at the first frame past the deadline (counting that frame
  // against the window's real length, so 60 frames per second read 60, not 61).
  if(host->viewFps())
  {
    if(!myMeterStarted)
    {
      myMeterStarted = true;
      myMeterStart = now;
      myMeterDeadline = now + 1000000u;
      myMeterCount = 0;
    }
    else
    {
      ++myMeterCount;
      if(Int32(now - myMeterDeadline) > 0)
      {
        uInt32 elapsed = now - myMeterStart;
        Int32 perSecond = Int32((uInt64(myMeterCount) * 1000000u + elapsed / 2) / elapsed);
        myMeasuredFps = (host->skipMaxFrame() + 1) * perSecond;
        myMeterStart = now;
        myMeterDeadline = now + 1000000u;
        myMeterCount = 0;
        host->setMeasuredFps(myMeasuredFps);
      }
    }
  }
  else
    myMeterStarted = false;
}

void FrameBuffer::refreshPalette()
{
  Console* console = myOSystem.consolePtr();
  if(!console || !console->isAssembled())
    return;
  enablePhosphor(console->properties().get(Properties::Display_Phosphor) == "YES");
  setPalette(console->mediaSource().palette());
}

void FrameBuffer::showMessage(const string& message, int position, int color)
{
  (void)message;
  (void)position;
  (void)color;
}
