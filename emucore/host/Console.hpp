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
    // "Display.Format" comes from a setting, the game's built-in row or a user record
    // that changed it; otherwise the console finds the format by running the program.
    bool formatIsGiven(const string& md5, const string& sha1) const;
    // The program, run for about a second on a machine of its own, settles on frames
    // of more than 285 lines between VSYNCs (a PAL program). A program that never
    // writes VSYNC is not one.
    bool runsPalFrames(const uInt8* image, uInt32 size);

    OSystem* myOSystem;
    MediaSource* myMediaSource = nullptr;
    System* mySystem = nullptr;
    Cartridge* myCart = nullptr;
    M6532* myRiot = nullptr;
    bool myIsAssembled = false;
};

#endif
