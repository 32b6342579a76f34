#include "FrameBuffer.hpp"

#include <algorithm>
#include <cstring>

#include "Console.hpp"
#include "Event.hpp"
#include "EventHandler.hpp"
#include "MD5.hpp"
#include "MediaSource.hpp"
#include "OSystem.hpp"
#include "Properties.hpp"
#include "Settings.hpp"
#include "Serializer.hpp"
#include "Deserializer.hpp"
#include "Sound.hpp"

namespace {
// Interface colours, entries 256..262 of the colour table.
const uInt8 kInterfaceColors[7][3] = {
  { 104, 104, 104 }, { 0, 0, 0 }, { 64, 64, 64 }, { 200, 200, 255 },
  { 32, 160, 32 }, { 0, 255, 0 }, { 200, 0, 0 }
};

// One output's registers (its state record) given to another.
void copyRegisters(Sound& from, Sound& to)
{
  Serializer out;
  out.openMemory();
  if(!from.save(out))
    return;
  Deserializer in;
  in.openMemory(out.data());
  to.load(in);
}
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
    myQuietSound(new NullSound(&osystem)),
    myHistoryOf(nullptr),
    myLastFrames(0),
    mySoundHeld(false),
    myMovie(nullptr),
    myMovieRecording(false),
    myMovieFrame(0),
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
  // Open, so that it keeps the registers the unheard frames write.
  myQuietSound->open();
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
    paceFrame(!myPlay.unlimited);
  if(host)
  {
    host->inputFrame();
    myPlay = host->playControl();
  }

  // Without a console (none loaded yet, or the last load failed) there is nothing to
  // emulate; the loop still paces and shows the screen so the menu can be reopened.
  MediaSource* source = mediaSource();
  string real;
  const bool ahead = source && emulate(*source, myPlay, real);
  if(source)
    myOSystem.frameDone();   // the host's periodic work (the SaveKey file)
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
    host->drawOverlay();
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
  // The run-ahead frame has been drawn: the machine goes back to the real one.
  if(ahead)
  {
    Console* console = historyConsole();
    quiet(*source, true);
    if(console)
      StateHistory::restore(*console, real);
    quiet(*source, false);
  }
}

void FrameBuffer::setMovie(InputMovie* movie, bool recording)
{
  myMovie = movie;
  myMovieRecording = recording;
  myMovieFrame = 0;
  myMovieMismatch.clear();
}

bool FrameBuffer::movieEnded() const
{
  return myMovie && !myMovieRecording && myMovieFrame >= myMovie->header().frames;
}

Console* FrameBuffer::historyConsole() const
{
  if(mySource)
    return nullptr;   // frames of a tool's or a test's own source
  Console* console = myOSystem.consolePtr();
  return console && console->isAssembled() ? console : nullptr;
}

void FrameBuffer::quiet(MediaSource& source, bool on)
{
  Sound* sound = myOSystem.soundPtr();
  if(on)
  {
    // The unheard frames start from the registers the heard ones left (a state saved
    // meanwhile records them).
    if(sound)
      copyRegisters(*sound, *myQuietSound);
    source.setSound(*myQuietSound);
  }
  else if(sound)
    source.setSound(*sound);
}


void FrameBuffer::hearAgain()
{
  // The machine ran on unheard (rewinding, unlimited fast-forward): the sound output
  // takes the registers it has now, so no tone of before plays on once it is heard.
  if(Sound* sound = myOSystem.soundPtr())
    copyRegisters(*myQuietSound, *sound);
}

void FrameBuffer::record(Console& console, const MediaSource& source)
{
  string state;
  if(!StateHistory::capture(console, state))
    return;
  // The input the frame runs with, so that going back replays exactly what was shown.
  if(EventHandler* handler = myOSystem.eventHandlerPtr())
  {
    const Event& event = handler->event();
    for(int type = 0; type < Event::kNumTypes; ++type)
    {
      const uInt32 v = uInt32(event.eventValue(type));
      for(int b = 0; b < 32; b += 8)
        state += char((v >> b) & 0xFF);
    }
  }
  // And what of the picture buffers the frame starts from is known (the first frames
  // after a reset draw over cleared buffers).
  state += char(source.pictureAge());
  myHistory.push(state);
}

void FrameBuffer::rewindFrame(Console& console, MediaSource& source)
{
  // The newest state is the one before the frame on the screen: the one before that
  // gives the frame shown before it. The oldest frame stays once it is reached.
  if(myHistory.size() < 2)
    return;
  myHistory.pop();
  string state;
  if(!myHistory.newest(state))
    return;
  EventHandler* handler = myOSystem.eventHandlerPtr();
  const std::size_t inputBytes = handler ? std::size_t(Event::kNumTypes) * 4 : 0;
  if(state.size() < inputBytes + 1)
    return;
  const uInt32 pictureAge = uInt8(state.back());
  state.pop_back();
  Int32 now[Event::kNumTypes] = {};
  if(handler)
  {
    Event& event = handler->event();
    const std::size_t at = state.size() - inputBytes;
    for(int type = 0; type < Event::kNumTypes; ++type)
    {
      now[type] = event.eventValue(type);
      uInt32 v = 0;
      for(int b = 0; b < 4; ++b)
        v |= uInt32(uInt8(state[at + std::size_t(type) * 4 + std::size_t(b)])) << (8 * b);
      event.setEventValue(type, Int32(v));
    }
    state.resize(at);
  }
  quiet(source, true);
  if(StateHistory::restore(console, state))
  {
    source.setPictureAge(pictureAge);
    source.emulateFrame();
  }
  quiet(source, false);
  hearAgain();
  // The player's input as it is now.
  if(handler)
    for(int type = 0; type < Event::kNumTypes; ++type)
      handler->event().setEventValue(type, now[type]);
}

bool FrameBuffer::emulate(MediaSource& source, const Host::PlayControl& play, string& real)
{
  myLastFrames = 0;
  // While the game stands still, runs backwards or runs as fast as it can its sound is
  // held (asked again every frame: leaving a menu lets the sound go on), so no tone
  // hangs on.
  const bool rewinding = play.rewind && !myMovie;
  const bool flatOut = play.unlimited && !rewinding && !(play.paused && !play.advance);
  const bool hold = play.paused || rewinding || flatOut;
  if(Sound* sound = myOSystem.soundPtr())
  {
    if(hold)
      sound->pause(true);
    else if(mySoundHeld)
      sound->pause(false);
  }
  mySoundHeld = hold;
  Console* console = historyConsole();
  if(console != myHistoryOf)
  {
    myHistory.clear();
    myHistoryOf = console;
  }
  if(rewinding)
  {
    if(console)
      rewindFrame(*console, source);
    return false;
  }
  if(myMovie && !myMovieRecording && movieEnded())
    return false;   // the movie's last frame stays shown
  if(play.paused && !play.advance)
    return false;

  // Fast-forward: several frames per shown one. At a set speed their sound is played
  // sped up (each frame takes its share of the shown frame's time, so the music runs
  // that much faster at its own pitch); flat out it is not heard.
  const Int32 frames = play.unlimited ? 10 : std::max(1, std::min<Int32>(play.speed, 10));
  if(flatOut)
    quiet(source, true);
  else
    followPace(frames);
  EventHandler* handler = myOSystem.eventHandlerPtr();
  for(Int32 i = 0; i < frames; ++i)
  {
    if(myMovie && handler)
    {
      if(myMovieRecording)
        myMovie->recordInput(myMovieFrame, handler->event());
      else
        myMovie->playInput(myMovieFrame, handler->event());
    }
    if(console && play.history && !myMovie)
      record(*console, source);
    source.emulateFrame();
    if(myMovie)
    {
      const string picture = md5Hex(source.currentFrame(), std::size_t(source.width()) * source.height());
      string error;
      if(myMovieRecording)
        myMovie->recordFrame(myMovieFrame, picture);
      else if(!myMovie->checkFrame(myMovieFrame, picture, error) && myMovieMismatch.empty())
        myMovieMismatch = error;
      ++myMovieFrame;
      if(!myMovieRecording && movieEnded())
        break;
    }
  }
  if(flatOut)
  {
    quiet(source, false);
    hearAgain();
  }
  myLastFrames = frames;

  // Run-ahead: the real frame is kept, the next one or two are emulated with the same
  // input and shown, then the machine goes back (after the draw) to the real frame.
  const Int32 ahead = std::max(0, std::min<Int32>(play.runAhead, 2));
  if(!console || ahead == 0 || frames > 1 || !StateHistory::capture(*console, real))
    return false;
  quiet(source, true);
  for(Int32 i = 0; i < ahead; ++i)
    source.emulateFrame();
  quiet(source, false);
  return true;
}

void FrameBuffer::followPace(Int32 frames)
{
  // The sound follows the frames as they are shown; every emulated frame (skipped ones
  // and fast-forward's too) takes its share of the paced period.
  Host* host = myHost;
  Sound* sound = myOSystem.soundPtr();
  if(!host || !sound || host->speedLimiter() <= 0)
    return;
  sound->setFramePace(double(host->speedLimiter()) * (host->skipMaxFrame() + 1) * frames);
}

void FrameBuffer::paceFrame(bool wait)
{
  Host* host = myHost;
  if(!host)
    return;

  uInt32 now = host->ticks();
  Int32 rate = wait ? host->speedLimiter() : 0;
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
