#ifndef EVENTHANDLER_HPP
#define EVENTHANDLER_HPP

#include "bspf.hpp"

class Event;
class EventStreamer;
class OSystem;

// Host-side owner of the emulated console's input state. All input arrives from the
// frontend, which writes event values straight into the Event table; this object puts
// the table back to rest for every new console and pauses/resumes the host side.
class EventHandler
{
  public:
    // Resistance given to the four paddles when input is reset (mid travel).
    static constexpr Int32 kPaddleRest = 1000000;

    explicit EventHandler(OSystem& osystem);
    virtual ~EventHandler();
    EventHandler(const EventHandler&) = delete;
    EventHandler& operator=(const EventHandler&) = delete;

    Event& event() const { return *myEvent; }
    EventStreamer& eventStreamer() const { return *myEventStreamer; }
    bool doQuit() const { return myQuitFlag; }
    bool isPaused() const { return myPauseFlag; }

    // Input is read once per frame inside the frame update, so this does nothing.
    void poll(uInt32 time) { (void)time; }
    // Prepares input for a newly built console: all events 0, paddles at rest.
    void reset();
    void pause(bool status);

  private:
    OSystem& myOSystem;
    EventStreamer* myEventStreamer;
    Event* myEvent;
    bool myPauseFlag;
    bool myQuitFlag;
};

#endif
