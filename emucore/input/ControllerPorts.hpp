#ifndef CONTROLLER_PORTS_HPP
#define CONTROLLER_PORTS_HPP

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

// What the chips read of a console: the game's properties, the controllers plugged
// into the two jacks and the front-panel switches. The RIOT and the TIA hold these
// ports, not the whole console, so that they know nothing of the host around it.
class ControllerPorts
{
  public:
    // Ports for the given properties, controllers and switches built at once.
    ControllerPorts(Event& event, const Properties& properties)
      : myEvent(event),
        myProperties(properties)
    {
      createPorts();
    }

    ~ControllerPorts()
    {
      delete mySwitches;
      delete myControllers[0];
      delete myControllers[1];
    }

    ControllerPorts(const ControllerPorts&) = delete;
    ControllerPorts& operator=(const ControllerPorts&) = delete;

    const Properties& properties() const { return myProperties; }
    Controller& controller(Controller::Jack jack) const
    {
      return jack == Controller::Left ? *myControllers[0] : *myControllers[1];
    }
    Switches& switches() const { return *mySwitches; }
    Event& event() const { return myEvent; }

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

  protected:
    // Ports whose properties are settled first; createPorts() then builds the rest.
    explicit ControllerPorts(Event& event)
      : myEvent(event)
    {
    }

    // The left controller is built from "Controller.Left" and plugged into the right
    // jack when the ports are swapped; the RIOT and TIA still read it as the left one.
    void createPorts()
    {
      bool swapped = myProperties.get(Properties::Console_SwapPorts) != "NO";
      myControllers[0] = makeController(myProperties.get(Properties::Controller_Left),
                                        swapped ? Controller::Right : Controller::Left, myEvent);
      myControllers[1] = makeController(myProperties.get(Properties::Controller_Right),
                                        swapped ? Controller::Left : Controller::Right, myEvent);
      mySwitches = new Switches(myEvent, myProperties);
    }

    Controller* myControllers[2] = { nullptr, nullptr };  // [0] left port, [1] right port
    Event& myEvent;
    Properties myProperties;
    Switches* mySwitches = nullptr;
};

#endif
