// libFuzzer target: any bytes as a game's comment file opened in the text editor on
// SDL's dummy screen, edited with a few pad presses (and typed keys), left with SELECT.
// Every screen line fits the wrap width; leaving without a press that changes the text
// keeps the file as it was.
//
// Input: byte 0 is the number of presses n (at most 24), bytes 1..n the presses (low
// four bits a pad button, 0x10 with a trigger held, 0x20..0x7E typed characters when bit
// 7 is set); the rest is the file.
#include "FuzzSupport.hpp"

#include "editor.hpp"
#include "frontend.hpp"
#include "gamefiles.hpp"
#include "input.hpp"
#include "vkeyboard.hpp"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <unistd.h>

#ifndef VCS_SOURCE_DIR
#error "VCS_SOURCE_DIR must name the source tree (for scripts/make-home)"
#endif

namespace {

// A clock that moves only when read or slept on, and key events released into SDL's
// queue as it reaches their times: the editor sees exactly the scheduled presses.
struct Scheduled
{
  uint32_t at;
  SDL_Event event;
};
std::deque<Scheduled> gScript;
uint32_t gNow = 1000000, gCursor = 0;

bool queueEmpty()
{
  SDL_Event peek;
  return SDL_PeepEvents(&peek, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) <= 0;
}

SDL_Event key(bool down, int scancode, SDLKey sym)
{
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = uint8_t(scancode);
  e.key.keysym.sym = sym;
  return e;
}

void feed()
{
  while(!gScript.empty() && int32_t(gNow - gScript.front().at) >= 0 && queueEmpty())
  {
    SDL_PushEvent(&gScript.front().event);
    gScript.pop_front();
  }
  // Script used up and the editor still running: SELECT every second until it leaves.
  if(gScript.empty() && int32_t(gNow - gCursor) >= 0 && queueEmpty())
  {
    gCursor = gNow + 1000000;
    gScript.push_back({ gNow + 100000, key(true, pad_scan_codes[BTN_SELECT], SDLK_PAGEDOWN) });
    gScript.push_back({ gNow + 150000, key(false, pad_scan_codes[BTN_SELECT], SDLK_PAGEDOWN) });
  }
}

uint32_t fakeTicks()
{
  gNow += 1000;
  feed();
  return gNow;
}

void fakeSleep(uint32_t usec)
{
  gNow += usec;
  feed();
}

const SDLKey kSyms[12] = { SDLK_UP, SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT, SDLK_PAGEUP, SDLK_END,
                           SDLK_PAGEDOWN, SDLK_HOME, SDLK_LCTRL, SDLK_LALT, SDLK_RSHIFT, SDLK_RCTRL };

void schedule(uint32_t delayUs, const SDL_Event& e)
{
  gCursor += delayUs;
  gScript.push_back({ gCursor, e });
}

void tap(int button, int held)
{
  if(held >= 0)
    schedule(0, key(true, pad_scan_codes[held], kSyms[held]));
  schedule(40000, key(true, pad_scan_codes[button], kSyms[button]));
  schedule(40000, key(false, pad_scan_codes[button], kSyms[button]));
  if(held >= 0)
    schedule(20000, key(false, pad_scan_codes[held], kSyms[held]));
  gCursor += 60000;
}

// Presses that leave the text alone: the d-pad moves the cursor, nothing else.
bool changesNothing(uint8_t press)
{
  if(press & 0x80)
    return false;
  const int button = press & 0x0F;
  return !(press & 0x10) && (button == BTN_UP || button == BTN_DOWN || button == BTN_LEFT ||
                             button == BTN_RIGHT);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::string home = fuzz::scratchPath("home");
  const std::string cmd = "bash '" VCS_SOURCE_DIR "/scripts/make-home' '" + home + "' >/dev/null 2>&1";
  if(std::system(cmd.c_str()) != 0 || chdir(home.c_str()) != 0)
    fuzz::fail("cannot lay out the home directory");
  frontend_set_clock(fakeTicks, fakeSleep);
  frontend_defaults();
  key_map_defaults();
  if(screen_init() != 1)
    fuzz::fail("no screen on the dummy driver");
  copy_field(frontend_settings.home_dir, home.c_str());
  copy_field(frontend_settings.game_name, "fuzz");
  frontend_settings.atari_snd_enable = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if(size < 1)
    return 0;
  const std::size_t presses = std::min<std::size_t>(data[0] % 25, size - 1);
  const uint8_t* press = data + 1;
  const std::string path = fuzz::scratchPath("home/txt/fuzz.txt");
  fuzz::writeFile(path, press + presses, size - 1 - presses);
  const std::string before = fuzz::readFile(path);

  SDL_Event e;
  while(SDL_PollEvent(&e)) {}
  input_restart();
  vkbd_reset_state();
  editor_forget();
  gScript.clear();
  gCursor = gNow + 50000;
  bool harmless = true;
  for(std::size_t i = 0; i < presses; ++i)
  {
    const uint8_t p = press[i];
    harmless = harmless && changesNothing(p);
    if(p & 0x80)
    {
      const SDLKey sym = SDLKey(0x20 + (p & 0x7F) % 0x5F);
      schedule(0, key(true, 0, sym));
      schedule(20000, key(false, 0, sym));
      gCursor += 250000;
    }
    else
    {
      int button = (p & 0x0F) % 12;
      if(button == BTN_SELECT)
        button = BTN_A;   // SELECT leaves; it comes last
      tap(button, (p & 0x10) ? ((p & 0x20) ? BTN_RTRIGGER : BTN_LTRIGGER) : -1);
    }
  }
  tap(BTN_SELECT, -1);
  edit_text_file(path.c_str());

  const int columns = editor_columns();
  for(int i = 0; i < editor_line_count(); ++i)
    fuzz::check(int(editor_line(i).size()) <= columns, "a screen line is wider than the wrap");
  if(harmless)
    fuzz::check(fuzz::readFile(path) == before, "moving the cursor changed the file");
  return 0;
}
