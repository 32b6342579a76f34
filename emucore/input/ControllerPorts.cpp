/*
 * Builds controllers from their property names and owns the one in each port. setController
 * chooses whose events the device follows, has makeController build it, gives a SaveKey its clock
 * and passes the result to plugController, which joins CompuMate halves and deletes the previous
 * occupant. The clock is also kept here, so a SaveKey plugged in later through setController
 * receives the same one.
 */
#include "ControllerPorts.hpp"

#include "CompuMate.hpp"
#include "Genesis.hpp"
#include "Mouse.hpp"
#include "SaveKey.hpp"
#include "TrakBall.hpp"

Controller* ControllerPorts::makeController(const string& kind, Controller::Jack jack, Event& event,
                                            SaveKeyStore* store)
{
  if(kind == "BOOSTER-GRIP") return new BoosterGrip(jack, event);
  if(kind == "DRIVING")      return new Driving(jack, event);
  if(kind == "KEYBOARD" || kind == "KEYPAD") return new Keyboard(jack, event);
  if(kind == "PADDLES")      return new Paddles(jack, event);
  if(kind == "GENESIS")      return new Genesis(jack, event);
  if(kind == "SAVEKEY")      return new SaveKey(jack, event, store);
  if(kind == "ATARIVOX")     return new SaveKey(jack, event, store, Controller::AtariVox);
  if(kind == "TRAKBALL")     return new TrakBall(jack, event);
  if(kind == "ATARIMOUSE")   return new Mouse(jack, event, Controller::AtariMouse);
  if(kind == "AMIGAMOUSE")   return new Mouse(jack, event, Controller::AmigaMouse);
  if(kind == "COMPUMATE")    return new CompuMate(jack, event);
  return new Joystick(jack, event);
}

const char* ControllerPorts::kindName(Controller::Type type)
{
  switch(type)
  {
    case Controller::BoosterGrip: return "BOOSTER-GRIP";
    case Controller::Driving:     return "DRIVING";
    // KEYPAD and KEYBOARD both build this type, so a kind that went in as KEYPAD comes back as
    // KEYBOARD.
    case Controller::Keyboard:    return "KEYBOARD";
    case Controller::Paddles:     return "PADDLES";
    case Controller::Joystick:    return "JOYSTICK";
    case Controller::Genesis:     return "GENESIS";
    case Controller::SaveKey:     return "SAVEKEY";
    case Controller::AtariVox:    return "ATARIVOX";
    case Controller::TrakBall:    return "TRAKBALL";
    case Controller::AtariMouse:  return "ATARIMOUSE";
    case Controller::AmigaMouse:  return "AMIGAMOUSE";
    case Controller::CompuMate:   return "COMPUMATE";
  }
  return "JOYSTICK";
}

void ControllerPorts::setController(Controller::Jack port, const string& kind)
{
  // The left port's controller answers to the right jack's events when the ports are
  // swapped.
  // The CompuMate's keyboard is wired to both ports: each half stays on its own.
  const bool swapped = myProperties.get(Properties::Console_SwapPorts) != "NO" && kind != "COMPUMATE";
  // Any value but NO swaps: port 0 then gets a controller listening to jack 1 - 0 = 1. Only the
  // events change; the object is still stored under the port asked for.
  const Controller::Jack jack = swapped ? Controller::Jack(1 - port) : port;
  const bool wantsStore = kind == "SAVEKEY" || kind == "ATARIVOX";
  Controller* controller = makeController(kind, jack, myEvent,
                                          wantsStore && mySaveKeyStore ? mySaveKeyStore() : nullptr);
  // An AtariVox is built as a SaveKey object too, so this cast covers both kinds.
  if(SaveKey* saveKey = dynamic_cast<SaveKey*>(controller))
    saveKey->eeprom().setClock(mySaveKeyClock);
  plugController(port, controller);
}

void ControllerPorts::plugController(Controller::Jack port, Controller* controller)
{
  // The two halves of a CompuMate keyboard share its column counter.
  CompuMate* half = dynamic_cast<CompuMate*>(controller);
  // While the ports are first being built the other slot is null, and dynamic_cast on null gives
  // null, so nothing is joined. Later the new half adopts the counter of the half already plugged
  // in, which keeps the current column.
  if(CompuMate* other = dynamic_cast<CompuMate*>(myControllers[1 - port]))
    if(half)
      half->join(*other);
  // References obtained earlier from controller() for this port dangle after this delete.
  delete myControllers[port];
  myControllers[port] = controller;
}

void ControllerPorts::setSaveKeyClock(Eeprom24LC256::Clock clock)
{
  // The parameter is moved from here, so the loop has to hand out the stored member.
  mySaveKeyClock = std::move(clock);
  for(Controller* controller : myControllers)
    if(SaveKey* saveKey = dynamic_cast<SaveKey*>(controller))
      saveKey->eeprom().setClock(mySaveKeyClock);
}
