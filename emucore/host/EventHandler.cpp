/*
 * Owns the input table and the event streamer, and returns input and pause state to rest for a new
 * console. Pausing and resuming both go through pause, which records the flag and then passes it
 * on to the sound output and the OSystem. reset uses that same path, so a new console starts
 * unmuted.
 */
#include "EventHandler.hpp"

#include "Event.hpp"
#include "EventStreamer.hpp"
#include "FrameBuffer.hpp"
#include "OSystem.hpp"
#include "Settings.hpp"
#include "Sound.hpp"

EventHandler::EventHandler(OSystem& osystem)
  : myOSystem(osystem),
    myEventStreamer(nullptr),
    myEvent(nullptr),
    myPauseFlag(false),
    myQuitFlag(false)
{
  myOSystem.attach(this);
  myEventStreamer = new EventStreamer(myOSystem);
  myEvent = new Event();

  // Host keyboard, mouse and paddle settings of a desktop host: read and written back
  // in their valid ranges, used by nothing else here.
  if(Settings* settings = myOSystem.settingsPtr())
  {
    settings->getString("keymap");
    settings->getBool("grabmouse");
    int paddle = settings->getInt("paddle");
    // A paddle number outside 0-3 is not written back, so the stored setting stays as it was.
    if(paddle >= 0 && paddle <= 3)
      settings->setInt("paddle", paddle);
    settings->setInt("pthresh", settings->getInt("pthresh"));
  }
}

EventHandler::~EventHandler()
{
  delete myEvent;
  delete myEventStreamer;
}

void EventHandler::reset()
{
  myQuitFlag = false;
  myPauseFlag = false;
  pause(false);

  myEvent->clearAll();
  // Has to follow clearAll, which would otherwise wipe the resting resistance.
  myEvent->setEventValue(Event::P0_Resistance, kPaddleRest);
  myEvent->setEventValue(Event::P1_Resistance, kPaddleRest);
  myEvent->setEventValue(Event::P2_Resistance, kPaddleRest);
  myEvent->setEventValue(Event::P3_Resistance, kPaddleRest);

  if(Settings* settings = myOSystem.settingsPtr())
  {
    static const char* const speeds[] = { "p1speed", "p2speed", "p3speed", "p4speed" };
    for(const char* key : speeds)
    {
      int speed = settings->getInt(key);
      // Speeds outside 0-100 are likewise left unwritten.
      if(speed >= 0 && speed <= 100)
        settings->setInt(key, speed);
    }
  }
}

void EventHandler::pause(bool status)
{
  myPauseFlag = status;
  // The frame buffer and the sound output may each be absent, but the OSystem is told of the state
  // either way.
  if(myOSystem.frameBufferPtr())
    myOSystem.frameBuffer().refreshPalette();
  if(myOSystem.soundPtr())
    myOSystem.sound().mute(status);
  myOSystem.stateChanged(status);
}
