#ifndef CONSOLE_HPP
#define CONSOLE_HPP

#include "bspf.hpp"
#include "BoosterGrip.hpp"
#include "Controller.hpp"
#include "Driving.hpp"
#include "Event.hpp"
#include "Joystick.hpp"
#include "Keyboard.hpp"
#include "Paddles.hpp"
#include "Properties.hpp"
#include "Switches.hpp"
#include "System.hpp"

class Cartridge;
class M6532;
class MediaSource;
class OSystem;

// The emulated machine for one game image: its properties (database record plus the
// command overrides), the two controllers, the front-panel switches and the bus with
// CPU, RIOT, TIA and cartridge attached in that order.
class Console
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
      : myOSystem(osystem),
        myEvent(event),
        myProperties(properties)
    {
      createControllers();
      mySwitches = new Switches(myEvent, myProperties);
    }

    ~Console()
    {
      delete mySystem;
      delete mySwitches;
      delete myControllers[0];
      delete myControllers[1];
    }

    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    const Properties& properties() const { return myProperties; }
    Controller& controller(Controller::Jack jack) const
    {
      return jack == Controller::Left ? *myControllers[0] : *myControllers[1];
    }
    Switches& switches() const { return *mySwitches; }
    System& system() const { return *mySystem; }
    MediaSource& mediaSource() const { return *myMediaSource; }
    Cartridge& cartridge() const { return *myCart; }
    M6532& riot() const { return *myRiot; }
    Event& event() const { return myEvent; }
    bool isAssembled() const { return myIsAssembled; }
    OSystem* osystem() const { return myOSystem; }

    // The setting is one that overrides a property when the console is built ("format",
    // "lc", ...), or is named like a property ("Display.Format").
    static bool overridesProperty(const string& setting);

    // Frame buffer set-up for this game: window size from the media source, phosphor
    // choice, palette.
    void setUpVideo();

    // Controller kind for a "Controller.Left"/"Controller.Right" value (upper case);
    // anything unrecognised, "NONE" and "LIGHTGUN" included, is a joystick.
    static Controller* makeController(const string& kind, Controller::Jack jack, Event& event)
    {
      if(kind == "BOOSTER-GRIP") return new BoosterGrip(jack, event);
      if(kind == "DRIVING")      return new Driving(jack, event);
      if(kind == "KEYBOARD" || kind == "KEYPAD") return new Keyboard(jack, event);
      if(kind == "PADDLES")      return new Paddles(jack, event);
      return new Joystick(jack, event);
    }

  private:
    // The left controller is built from "Controller.Left" and plugged into the right
    // jack when the ports are swapped; the RIOT and TIA still read it as the left one.
    void createControllers()
    {
      bool swapped = myProperties.get(Properties::Console_SwapPorts) != "NO";
      myControllers[0] = makeController(myProperties.get(Properties::Controller_Left),
                                        swapped ? Controller::Right : Controller::Left, myEvent);
      myControllers[1] = makeController(myProperties.get(Properties::Controller_Right),
                                        swapped ? Controller::Left : Controller::Right, myEvent);
    }

    void applyOverrides();
    // "Display.Format" comes from a setting, the game's built-in row or a user record
    // that changed it; otherwise the console finds the format by running the program.
    bool formatIsGiven(const string& md5) const;
    // The program, run for about a second on a machine of its own, settles on frames
    // of more than 285 lines between VSYNCs (a PAL program). A program that never
    // writes VSYNC is not one.
    bool runsPalFrames(const uInt8* image, uInt32 size);

    OSystem* myOSystem;
    Controller* myControllers[2] = { nullptr, nullptr };  // [0] left port, [1] right port
    Event& myEvent;
    MediaSource* myMediaSource = nullptr;
    Properties myProperties;
    Switches* mySwitches = nullptr;
    System* mySystem = nullptr;
    Cartridge* myCart = nullptr;
    M6532* myRiot = nullptr;
    bool myIsAssembled = false;
};

#endif
