#ifndef HOSTSESSION_HPP
#define HOSTSESSION_HPP

#include "bspf.hpp"

#include <memory>

class EventHandler;
class OSystem;
class PropertiesSet;
class Settings;

// The host services of one run, built in the order they depend on each other: the
// host object (handed in), its settings, the host's own set-up (create), the event
// handler and the game database; then, by openOutputs, the frame buffer and the sound
// output. Torn down the other way round where it matters: the host object goes first,
// because its console, frame buffer and sound still use the settings, the event
// handler and the database while they are destroyed; those three follow.
class HostSession
{
  public:
    // Takes the host object over.
    explicit HostSession(OSystem* host);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // The frame buffer, then the sound output when `sound` is set (without it no audio
    // thread runs beside the emulation). False, and no sound, when the host cannot
    // make a frame buffer.
    bool openOutputs(bool sound = true);

    // Tears everything down in the safe order; the accessors are invalid afterwards.
    // Called again (or by the destructor) it does nothing.
    void close();

    OSystem& host() const { return *myHost; }
    Settings& settings() const { return *mySettings; }
    EventHandler& eventHandler() const { return *myEventHandler; }
    PropertiesSet& propertiesSet() const { return *myPropertiesSet; }

  private:
    std::unique_ptr<OSystem> myHost;
    std::unique_ptr<Settings> mySettings;
    std::unique_ptr<EventHandler> myEventHandler;
    std::unique_ptr<PropertiesSet> myPropertiesSet;
};

#endif
