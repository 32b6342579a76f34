#ifndef CONTROLLER_PORTS_HPP
#define CONTROLLER_PORTS_HPP

#include "bspf.hpp"
#include "BoosterGrip.hpp"
#include "Controller.hpp"
#include "Driving.hpp"
#include "Eeprom24LC256.hpp"
#include "Event.hpp"
#include "Joystick.hpp"
#include "Keyboard.hpp"
#include "Paddles.hpp"
#include "Properties.hpp"
#include "Switches.hpp"

#include <functional>

class SaveKeyStore;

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
    // anything unrecognised, "NONE" and "LIGHTGUN" included, is a joystick; "COMPUMATE"
    // is one half of that keyboard (setController joins the halves of both ports). A SaveKey
    // or AtariVox keeps its contents in store (in memory of its own without one).
    static Controller* makeController(const string& kind, Controller::Jack jack, Event& event,
                                      SaveKeyStore* store = nullptr);
    // The property value that makeController turns into this kind ("PADDLES", ...).
    static const char* kindName(Controller::Type type);

    // Replaces the controller in a port (Controller::Left = the one the RIOT and TIA
    // read as the left port; a swap of the ports still applies) by one of kind, as
    // makeController reads it. Between frames only. The properties stay as they are.
    void setController(Controller::Jack port, const string& kind);
    // Plugs a controller made elsewhere into a port (owned from now on), as setController.
    void plugController(Controller::Jack port, Controller* controller);

    // What SaveKeys plugged in from now on use: the host's store of their contents,
    // asked for when one is plugged in (memory of their own without it), and the
    // machine's CPU clock for the chip's write time (also given to one plugged in
    // already).
    using StoreSource = std::function<SaveKeyStore*()>;
    void setSaveKeyStore(StoreSource source) { mySaveKeyStore = std::move(source); }
    void setSaveKeyClock(Eeprom24LC256::Clock clock);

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
      setController(Controller::Left, myProperties.get(Properties::Controller_Left));
      setController(Controller::Right, myProperties.get(Properties::Controller_Right));
      mySwitches = new Switches(myEvent, myProperties);
    }

    Controller* myControllers[2] = { nullptr, nullptr };  // [0] left port, [1] right port
    Event& myEvent;
    Properties myProperties;
    Switches* mySwitches = nullptr;
    StoreSource mySaveKeyStore;
    Eeprom24LC256::Clock mySaveKeyClock;
};

#endif
