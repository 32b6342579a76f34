/*
 * Keeps the one table of core functions that callers reach through core_port(). It starts with
 * stubs that fail or do nothing, and set_core_port swaps in another table, putting those stubs in
 * place of null entries, so callers need no null test.
 */
#include "core_port.hpp"

namespace {

void no_event(int, int) {}
void no_reset() {}
bool no_peek(uint16_t, uint8_t* value)
{
  // Zeroed despite the failure, so a caller that ignores the result reads 0.
  if(value)
    *value = 0;
  return false;
}
bool no_poke(uint16_t, uint8_t) { return false; }
bool no_load_rom(const char*) { return false; }
int no_state(const char*) { return 1; }
void no_render() {}
void no_pause(bool) {}
int no_ram(uint16_t*, int) { return 0; }
bool no_record(GameRecord*) { return false; }
int no_save_record(const GameRecord*) { return 1; }
int no_names(const char**, int) { return 0; }

int no_controller(int) { return -1; }
bool no_set_controller(int, const char*) { return false; }


// Matched by position: the order must follow CorePort's members.
const CorePort kNoCore = {
  no_event, no_event, no_reset, no_peek, no_poke, no_load_rom, no_state, no_state, no_render, no_pause,
  no_ram, no_record, no_save_record, no_names, no_controller, no_set_controller,
};

CorePort gPort = kNoCore;

template <class F>
void fill(F& entry, F fallback)
{
  if(!entry)
    entry = fallback;
}

}  // namespace

const CorePort& core_port()
{
  return gPort;
}

CorePort set_core_port(const CorePort& port)
{
  // Copied before gPort is overwritten, so the caller can install it again later.
  const CorePort previous = gPort;
  gPort = port;
  // A member added to CorePort needs its own fill here, or a null entry stays null.
  fill(gPort.set_event, kNoCore.set_event);
  fill(gPort.set_paddle_event, kNoCore.set_paddle_event);
  fill(gPort.reset, kNoCore.reset);
  fill(gPort.peek, kNoCore.peek);
  fill(gPort.poke, kNoCore.poke);
  fill(gPort.load_rom, kNoCore.load_rom);
  fill(gPort.load_state, kNoCore.load_state);
  fill(gPort.save_state, kNoCore.save_state);
  fill(gPort.render_to_surface, kNoCore.render_to_surface);
  fill(gPort.pause_sound, kNoCore.pause_sound);
  fill(gPort.ram_addresses, kNoCore.ram_addresses);
  fill(gPort.game_record, kNoCore.game_record);
  fill(gPort.save_game_record, kNoCore.save_game_record);
  fill(gPort.scheme_names, kNoCore.scheme_names);
  fill(gPort.controller_type, kNoCore.controller_type);
  fill(gPort.set_controller, kNoCore.set_controller);
  return previous;
}
