#ifndef MENU_DRIVER_HPP
#define MENU_DRIVER_HPP

// Drives the frontend's screens without a person: a fake clock that moves only when the
// code reads or sleeps on it, and a script of SDL key events fed into the event queue as
// that clock reaches their times. Repeat delays and one-second messages therefore cost no
// real time, and a screen sees exactly the presses a test scheduled.
#include "frontend.hpp"
#include "input.hpp"
#include "TestPaths.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <vector>
#include <string>
#include <unistd.h>

namespace menutest {

struct Scheduled
{
  uint32_t at;
  SDL_Event event;
  std::function<void()> action;   // run instead of pushing an event when set
};

struct DriverState
{
  uint32_t now = 1000000;
  uint32_t cursor = 0;        // time of the next scheduled event
  uint32_t lastEvent = 0;
  std::deque<Scheduled> script;
  bool overran = false;       // the screens wanted more input than the script had
  bool bailA = false;
};

inline DriverState& state()
{
  static DriverState s;
  return s;
}

inline bool queue_empty()
{
  SDL_Event peek;
  return SDL_PeepEvents(&peek, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) <= 0;
}

inline SDL_Event key_event(bool down, int scancode, SDLKey sym)
{
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = uint8_t(scancode);
  e.key.keysym.sym = sym;
  return e;
}

// Feeds due events one at a time, each only into an empty queue, so a burst after a
// long sleep still reaches the code one poll at a time. Due actions run at once.
inline void feed()
{
  DriverState& s = state();
  if(!s.script.empty())
  {
    while(!s.script.empty() && int32_t(s.now - s.script.front().at) >= 0)
    {
      if(!s.script.front().action && !queue_empty())
        break;
      Scheduled next = s.script.front();
      s.script.pop_front();
      if(next.action)
        next.action();
      else
        SDL_PushEvent(&next.event);
    }
    return;
  }
  // Script used up and the code still waits: leave with A presses (and say so).
  if(int32_t(s.now - (s.lastEvent + 600000000u)) >= 0 && queue_empty())
  {
    s.overran = true;
    SDL_Event e = key_event(!s.bailA, pad_scan_codes[BTN_A], SDLK_HOME);
    s.bailA = !s.bailA;
    SDL_PushEvent(&e);
  }
}

// Every reading of the clock takes a millisecond: code that polls without sleeping
// still sees time pass.
inline uint32_t fake_ticks()
{
  DriverState& s = state();
  s.now += 1000;
  feed();
  return s.now;
}

inline void fake_sleep(uint32_t usec)
{
  state().now += usec;
  feed();
}

// Starts a new script: the queue emptied, events from 50 ms after now.
inline void reset_script()
{
  DriverState& s = state();
  s.script.clear();
  SDL_Event e;
  while(SDL_PollEvent(&e)) {}
  // Nothing held, nothing typed: a previous script may have ended with a button down.
  input_restart();
  s.cursor = s.now + 50000;
  s.lastEvent = s.now;
  s.overran = false;
  s.bailA = false;
}

inline void schedule(uint32_t delay_us, const SDL_Event& e)
{
  DriverState& s = state();
  s.cursor += delay_us;
  s.script.push_back(Scheduled{ s.cursor, e, nullptr });
  s.lastEvent = s.cursor;
}

// Runs fn when the clock reaches the cursor (after delay_ms), from inside the screen's
// own pad reads or sleeps: it sees the screen as last drawn.
inline void run_at(uint32_t delay_ms, std::function<void()> fn)
{
  DriverState& s = state();
  s.cursor += delay_ms * 1000;
  SDL_Event none;
  std::memset(&none, 0, sizeof(none));
  s.script.push_back(Scheduled{ s.cursor, none, std::move(fn) });
  s.lastEvent = s.cursor;
}

// The whole 800 x 480 screen as it is at that moment.
using Picture = std::vector<uint16_t>;
inline Picture grab_screen()
{
  Picture p(800 * 480);
  for(int y = 0; y < 480; ++y)
    std::memcpy(&p[std::size_t(y) * 800], screen_pixel(0, y), 800 * sizeof(uint16_t));
  return p;
}
inline void snapshot(uint32_t delay_ms, Picture& into)
{
  run_at(delay_ms, [&into] { into = grab_screen(); });
}

// Pixels of colour in the box of a picture.
inline int count_colour(const Picture& p, int x, int y, int w, int h, uint16_t colour)
{
  int n = 0;
  for(int j = std::max(0, y); j < y + h && j < 480; ++j)
    for(int i = std::max(0, x); i < x + w && i < 800; ++i)
      n += p.size() == 800u * 480u && p[std::size_t(j) * 800 + i] == colour;
  return n;
}

// Pad button index 0..11 pressed now, held for hold_ms, then a pause of gap_ms.
inline void tap(int button, uint32_t hold_ms = 40, uint32_t gap_ms = 60)
{
  static const SDLKey syms[12] = { SDLK_UP, SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT, SDLK_PAGEUP, SDLK_END,
                                   SDLK_PAGEDOWN, SDLK_HOME, SDLK_LCTRL, SDLK_LALT, SDLK_RSHIFT, SDLK_RCTRL };
  schedule(0, key_event(true, pad_scan_codes[button], syms[button]));
  schedule(hold_ms * 1000, key_event(false, pad_scan_codes[button], syms[button]));
  state().cursor += gap_ms * 1000;
}

inline void press(int button)
{
  static const SDLKey syms[12] = { SDLK_UP, SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT, SDLK_PAGEUP, SDLK_END,
                                   SDLK_PAGEDOWN, SDLK_HOME, SDLK_LCTRL, SDLK_LALT, SDLK_RSHIFT, SDLK_RCTRL };
  schedule(0, key_event(true, pad_scan_codes[button], syms[button]));
}

inline void release(int button, uint32_t after_ms)
{
  static const SDLKey syms[12] = { SDLK_UP, SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT, SDLK_PAGEUP, SDLK_END,
                                   SDLK_PAGEDOWN, SDLK_HOME, SDLK_LCTRL, SDLK_LALT, SDLK_RSHIFT, SDLK_RCTRL };
  schedule(after_ms * 1000, key_event(false, pad_scan_codes[button], syms[button]));
}

// A key of the small keyboard: a typed character.
inline void type_key(SDLKey sym, uint32_t gap_ms = 250)
{
  schedule(0, key_event(true, 0, sym));
  schedule(20000, key_event(false, 0, sym));
  state().cursor += gap_ms * 1000;
}

inline void wait_ms(uint32_t ms) { state().cursor += ms * 1000; }

inline bool script_done() { return state().script.empty(); }

// A fresh home directory laid out like the program's (pictures, font, skins), made the
// working directory, with the screen opened on SDL's dummy driver and the fake clock.
inline bool open_screen(const std::string& home)
{
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string cmd = "bash '" + testpaths::source("scripts/make-home") + "' '" + home + "' '" +
                    testpaths::binary("") + "' >/dev/null 2>&1";
  if(std::system(cmd.c_str()) != 0)
    return false;
  if(chdir(home.c_str()) != 0)
    return false;
  frontend_set_clock(fake_ticks, fake_sleep);
  reset_script();
  frontend_defaults();
  key_map_defaults();
  return screen_init() == 1;
}

// Puts a saved settings record back, keeping the slot thumbnails the screen created
// (they belong to the record for the life of the process).
inline void restore_settings(const FrontendSettings& saved)
{
  SDL_Surface* thumbs[5];
  for(int i = 0; i < 5; ++i)
    thumbs[i] = frontend_settings.slots[i].thumbnail;
  frontend_settings = saved;
  for(int i = 0; i < 5; ++i)
    frontend_settings.slots[i].thumbnail = thumbs[i];
}

inline std::string read_bytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& path, const std::string& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline uint16_t pixel(int x, int y) { return *screen_pixel(x, y); }

// True when some pixel of the box has exactly this colour.
inline bool box_has_colour(int x, int y, int w, int h, uint16_t colour)
{
  for(int j = y; j < y + h && j < 480; ++j)
    for(int i = x; i < x + w && i < 800; ++i)
      if(*screen_pixel(i, j) == colour)
        return true;
  return false;
}

}  // namespace menutest

#endif
