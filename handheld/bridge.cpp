#include "bridge.hpp"

#include "Cartridge.hpp"
#include "Console.hpp"
#include "Event.hpp"
#include "EventHandler.hpp"
#include "FrameBuffer.hpp"
#include "HostSession.hpp"
#include "OSystemPSP.hpp"
#include "PropertiesSet.hpp"
#include "Settings.hpp"
#include "Sound.hpp"
#include "System.hpp"
#include "core_port.hpp"
#include "frontend.hpp"

#include <SDL.h>

#include <iostream>
#include <vector>

OSystemPSP* gOSystem = nullptr;

namespace {

// Owns gOSystem and the services built beside it.
HostSession* gSession = nullptr;

// The console the bridge may work on: present and assembled.
Console* currentConsole()
{
  if(!gOSystem || !gOSystem->hasConsole())
    return nullptr;
  Console& console = gOSystem->console();
  return console.isAssembled() ? &console : nullptr;
}

bool validEvent(int event)
{
  return Event::isValid(event);
}

}  // namespace

int core_main(int argc, char* argv[])
{
  (void)argc;
  (void)argv;

  HostSession& session = vcs_start_session();
  PropertiesSet& propertiesSet = session.propertiesSet();
  // The player's own records live in the home directory, where the Cartridge screen
  // saves them.
  string pro = session.settings().getString("pro");
  if(pro.empty())
  {
    pro = string(frontend_settings.home_dir) + "/user.pro";
    session.settings().setString("pro", pro);
  }
  std::cerr << "User game properties: '" << pro << "'\n";
  propertiesSet.readFile(pro, false);

  if(session.openOutputs())
  {
    // The game named on the command line, else (or when it cannot be loaded) the bundled one.
    if(!frontend_load_launch_rom())
      gOSystem->createConsole("./default.bin");
    gOSystem->mainLoop();
  }
  else
    std::cerr << "ERROR: Couldn't set up display.\n";

  vcs_shutdown();
  return 0;
}

HostSession& vcs_start_session()
{
  delete gSession;
  gOSystem = new OSystemPSP();
  gSession = new HostSession(gOSystem);
  install_bridge_port();
  return *gSession;
}

void install_bridge_port()
{
  CorePort port = {};
  port.set_event = vcs_set_event;
  port.set_paddle_event = vcs_set_paddle_event;
  port.reset = vcs_reset;
  port.peek = vcs_peek;
  port.poke = vcs_poke;
  port.load_rom = vcs_load_rom;
  port.load_state = vcs_load_state;
  port.save_state = vcs_save_state;
  port.render_to_surface = vcs_render_to_surface;
  port.pause_sound = vcs_pause_sound;
  port.ram_addresses = vcs_ram_addresses;
  set_core_port(port);
}

void vcs_shutdown()
{
  delete gSession;
  gSession = nullptr;
  gOSystem = nullptr;
  if(SDL_WasInit(SDL_INIT_VIDEO))
    SDL_Quit();
}

void vcs_render_to_surface()
{
  if(!currentConsole() || !gOSystem->frameBufferPtr() || !backbuffer_surface())
    return;
  gOSystem->frameBuffer().drawScaled2x1(uInt32(backbuffer_pitch()), backbuffer_pixel(0, 0));
}

void vcs_reset()
{
  if(Console* console = currentConsole())
    console->system().reset();
}

void vcs_set_paddle_event(int event, int value)
{
  vcs_set_event(event, value);
}

void vcs_set_event(int event, int value)
{
  if(!gOSystem || !gOSystem->eventHandlerPtr() || !validEvent(event))
    return;
  gOSystem->eventHandler().event().setEventValue(event, value);
}

bool vcs_peek(uint16_t address, uint8_t* value)
{
  if(!value)
    return false;
  *value = 0;
  Console* console = currentConsole();
  return console && console->system().rawPeek(address, *value);
}

bool vcs_poke(uint16_t address, uint8_t value)
{
  Console* console = currentConsole();
  return console && console->system().rawPoke(address, value);
}

bool vcs_load_rom(const char* path)
{
  return gOSystem && path && gOSystem->createConsole(path);
}

int vcs_load_state(const char* file)
{
  return (gOSystem && file && gOSystem->loadState(file)) ? 0 : 1;
}

int vcs_save_state(const char* file)
{
  return (gOSystem && file && gOSystem->saveState(file)) ? 0 : 1;
}

void vcs_pause_sound(bool paused)
{
  if(gOSystem && gOSystem->soundPtr())
    gOSystem->sound().pause(paused);
}

int vcs_ram_addresses(uint16_t* addresses, int max)
{
  Console* console = currentConsole();
  if(!console || !addresses || max <= 0)
    return 0;
  int n = 0;
  // The RIOT's RAM; the bus shows it at eight places ($80, $180, ... $980 with A12 low).
  for(uInt32 a = 0x80; a <= 0xFF && n < max; ++a)
    addresses[n++] = uint16_t(a);
  // A cartridge's RAM: each byte at the first cartridge address whose page reads it
  // directly (its read port), so a byte seen through a write port or a mirror counts once.
  int size = 0;
  const uInt8* ram = console->cartridge().accessRam(size);
  if(!ram || size <= 0)
    return n;
  System& system = console->system();
  std::vector<bool> seen(std::size_t(size), false);
  for(uInt32 a = 0x1000; a <= 0x1FFF && n < max; ++a)
  {
    const PageAccess& page = system.getPageAccess(uInt16(a >> system.pageShift()));
    if(!page.directPeekBase)
      continue;
    const uInt8* byte = page.directPeekBase + (a & system.pageMask());
    if(byte < ram || byte >= ram + size || seen[std::size_t(byte - ram)])
      continue;
    seen[std::size_t(byte - ram)] = true;
    addresses[n++] = uint16_t(a);
  }
  return n;
}
