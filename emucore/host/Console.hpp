#ifndef CONSOLE_HPP
#define CONSOLE_HPP

#include "bspf.hpp"
#include "ControllerPorts.hpp"
#include "System.hpp"

class Cartridge;
class M6532;
class MediaSource;
class OSystem;

// The emulated machine for one game image: its properties (database record plus the
// command overrides), the two controllers, the front-panel switches and the bus with
// CPU, RIOT, TIA and cartridge attached in that order.
class Console : public ControllerPorts
{
  public:
    // Assembles the machine. Failure is not signalled here: isAssembled() stays false
    // (screen too small for the game's window, or no cartridge could be built), and
    // everything created so far is owned and freed by the console.
    Console(const uInt8* image, uInt32 size, const string& md5, OSystem& osystem);

    // A console of parts only (controllers chosen from the properties as above, and the
    // switches; no System, CPU or devices) for device tests and tools. The osystem may
    // be null; system(), mediaSource(), cartridge() and riot() must not be used.
    Console(OSystem* osystem, Event& event, const Properties& properties)
      : ControllerPorts(event, properties),
        myOSystem(osystem)
    {
    }

    ~Console()
    {
      delete mySystem;  // before the ports, which the chips on it read
    }

    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    System& system() const { return *mySystem; }
    MediaSource& mediaSource() const { return *myMediaSource; }
    Cartridge& cartridge() const { return *myCart; }
    M6532& riot() const { return *myRiot; }
    bool isAssembled() const { return myIsAssembled; }
    OSystem* osystem() const { return myOSystem; }

    // The setting is one that overrides a property when the console is built ("format",
    // "lc", ...), or is named like a property ("Display.Format").
    static bool overridesProperty(const string& setting);

    // Frame buffer set-up for this game: window size from the media source, phosphor
    // choice, palette.
    void setUpVideo();

  private:
    void applyOverrides();
    // The key's value comes from a setting, the game's built-in row or a user record that
    // states it (the loader files every unknown game as a record of default values).
    bool isGiven(Properties::PropertyType key, const string& md5, const string& sha1) const;

    // What the program's first second shows on a machine of its own that draws nothing:
    // whether it settles on frames of more than 285 lines between VSYNCs (a PAL program;
    // one that never writes VSYNC is not), and the controller each port is read as
    // (ControllerProbe).
    struct Watch
    {
      bool pal = false;
      Controller::Type controllers[2] = { Controller::Joystick, Controller::Joystick };
      string reasons[2];
    };
    bool watchProgram(const uInt8* image, uInt32 size, Watch& watch);
    // Plugs the controllers the watch saw into the properties, with a line for each.
    void chooseControllers(const Watch& watch);

    OSystem* myOSystem;
    MediaSource* myMediaSource = nullptr;
    System* mySystem = nullptr;
    Cartridge* myCart = nullptr;
    M6532* myRiot = nullptr;
    bool myIsAssembled = false;
};

#endif
