// Play-time input: real SDL key and pointer events go in, the event values handed to the
// core each frame come out (through a recording CorePort in place of the bridge).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <functional>
#include <vector>

#include "FrameBuffer.hpp"
#include "TestPaths.hpp"
#include "cheats.hpp"
#include "core_port.hpp"
#include "frontend.hpp"
#include "input.hpp"
#include "menu.hpp"
#include "menu_main.hpp"
#include "controller_input.hpp"
#include "vkeyboard.hpp"
#include "vkeypad.hpp"

namespace {

struct Sent
{
  int frame, event, value;
  bool paddle;
  bool operator==(const Sent& o) const
  {
    return frame == o.frame && event == o.event && value == o.value && paddle == o.paddle;
  }
};

std::ostream& operator<<(std::ostream& os, const Sent& s)
{
  return os << "{frame " << s.frame << (s.paddle ? " paddle " : " event ") << s.event << " = " << s.value << "}";
}

std::vector<Sent> sent;
int current_frame = 0;
int menus = 0, loads = 0, saves = 0, resets = 0, cheats = 0;
uint32_t fake_now = 0;
std::function<void()> on_sleep;

void rec_event(int e, int v) { sent.push_back({ current_frame, e, v, false }); }
void rec_paddle(int e, int v) { sent.push_back({ current_frame, e, v, true }); }
void rec_reset() { ++resets; }
int rec_menu() { ++menus; return 1; }
int rec_load(const char*) { ++loads; return 0; }
int rec_save(const char*) { ++saves; return 0; }
bool rec_poke(uint16_t, uint8_t) { ++cheats; return true; }
uint32_t fake_ticks() { return fake_now; }
// The controllers the recording core has in its two ports.
int port_kinds[2] = { CK_JOYSTICK, CK_JOYSTICK };
int rec_controller(int port) { return port_kinds[port & 1]; }
void fake_sleep(uint32_t us)
{
  fake_now += us;
  if(on_sleep)
    on_sleep();
}

void push_key(bool down, int scancode, SDLKey sym = SDLK_UNKNOWN, int mod = KMOD_NONE, int unicode = 0)
{
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = Uint8(scancode);
  e.key.keysym.sym = sym;
  e.key.keysym.mod = SDLMod(mod);
  e.key.keysym.unicode = Uint16(unicode);
  ASSERT_EQ(SDL_PushEvent(&e), 0);
}

void push_motion(int dx, int dy)
{
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = Sint16(dx);
  e.motion.yrel = Sint16(dy);
  ASSERT_EQ(SDL_PushEvent(&e), 0);
}

void push_button(bool down, int button)
{
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = Uint8(button);
  ASSERT_EQ(SDL_PushEvent(&e), 0);
}

void push_joy_button(bool down, int button, int which = 0)
{
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
  e.jbutton.which = Uint8(which);
  e.jbutton.button = Uint8(button);
  e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  ASSERT_EQ(SDL_PushEvent(&e), 0);
}

void push_joy_hat(Uint8 value, int which = 0)
{
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = SDL_JOYHATMOTION;
  e.jhat.which = Uint8(which);
  e.jhat.value = value;
  ASSERT_EQ(SDL_PushEvent(&e), 0);
}

void push_joy_axis(int axis, int value, int which = 0)
{
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = SDL_JOYAXISMOTION;
  e.jaxis.which = Uint8(which);
  e.jaxis.axis = Uint8(axis);
  e.jaxis.value = Sint16(value);
  ASSERT_EQ(SDL_PushEvent(&e), 0);
}

// Scan codes of the handheld's buttons.
// While the code waits (sleeps), the keys of `answers` are pressed or let go, one a sleep:
// the answer to a question that waits for a button.
void answer_while_waiting(std::vector<std::pair<bool, int>>& answers)
{
  on_sleep = [&answers] {
    if(answers.empty())
      return;
    push_key(answers.front().first, answers.front().second);
    answers.erase(answers.begin());
  };
}

enum { SC_UP = 111, SC_RIGHT = 114, SC_DOWN = 116, SC_LEFT = 113, SC_Y = 112, SC_B = 115,
       SC_X = 117, SC_A = 110, SC_SELECT = 37, SC_START = 64, SC_L = 62, SC_R = 105 };

class Input : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
      ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
      ASSERT_NE(SDL_SetVideoMode(64, 64, 16, SDL_SWSURFACE), nullptr);
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override
    {
      SDL_Event e;
      while(SDL_PollEvent(&e)) {}
      CorePort port = {};
      port.set_event = rec_event;
      port.set_paddle_event = rec_paddle;
      port.reset = rec_reset;
      port.poke = rec_poke;
      port.load_state = rec_load;
      port.save_state = rec_save;
      port.controller_type = rec_controller;
      port_kinds[0] = port_kinds[1] = CK_JOYSTICK;
      mySavedPort = set_core_port(port);
      input_set_menu(rec_menu);
      frontend_set_clock(fake_ticks, fake_sleep);
      fake_now = 1000000;
      on_sleep = nullptr;
      frontend_defaults();
      // The slot hotkeys save into a home of their own.
      myHome = testpaths::makeTempDir("input");
      copy_field(frontend_settings.home_dir, myHome.c_str());
      key_map_defaults();
      controller_keys_defaults();
      input_restart();
      input_set_pointer_stick(false);
      set_pad_config(pad_config_defaults());
      vkbd_reset_state();
      sent.clear();
      menus = loads = saves = resets = cheats = 0;
      screenshot_countdown = 0;
      current_frame = 0;
      // The first frame only opens the main menu.
      frame();
      ASSERT_EQ(menus, 1);
      menus = 0;
      sent.clear();
      current_frame = 0;
    }
    void TearDown() override
    {
      set_core_port(mySavedPort);
      input_set_menu(nullptr);
      frontend_set_clock(nullptr, nullptr);
      on_sleep = nullptr;
      testpaths::removeTree(myHome);
    }

    // One frame's input step, the clock moving on by `step` microseconds afterwards.
    void frame(uint32_t step = 16667)
    {
      ++current_frame;
      input_frame();
      fake_now += step;
    }
    void frames(int n, uint32_t step = 16667)
    {
      for(int i = 0; i < n; ++i)
        frame(step);
    }
    std::vector<Sent> events(bool paddle = false) const
    {
      std::vector<Sent> out;
      for(const Sent& s : sent)
        if(s.paddle == paddle)
          out.push_back(s);
      return out;
    }
    // A desktop key pressed and released in play: its event goes to 1 and back to 0,
    // nothing else is sent and nothing typed.
    void expect_key_plays(SDLKey sym, int event)
    {
      sent.clear();
      push_key(true, 0, sym);
      frame();
      EXPECT_EQ(last(event), 1) << sym;
      EXPECT_EQ(text_queue_pop(), -1) << sym;   // not typed as well
      push_key(false, 0, sym);
      frame();
      EXPECT_EQ(last(event), 0) << sym;
      EXPECT_EQ(events().size(), 2u) << sym;
    }
    // The value an event has after everything sent so far (-1: never sent).
    int last(int event) const
    {
      int v = -1;
      for(const Sent& s : sent)
        if(!s.paddle && s.event == event)
          v = s.value;
      return v;
    }

    // The last resistance sent for a paddle event (-1: none).
    int paddle_sent(int event) const
    {
      int v = -1;
      for(const Sent& s : sent)
        if(s.paddle && s.event == event)
          v = s.value;
      return v;
    }

    CorePort mySavedPort;
    std::string myHome;
};

TEST_F(Input, PressIsSentInItsFrameAndReleaseOneFrameAfterItIsSeen)
{
  // One cheat on: it is written once per step.
  frontend_settings.cheats[0] = CheatEntry{ CHEAT_ENABLED, 0x80, 7, "" };
  push_key(true, SC_X);
  frame();                       // frame 1: seen held, pressed now
  push_key(false, SC_X);
  frame();                       // frame 2: seen released
  frame();                       // frame 3: release delivered
  frame();
  std::vector<Sent> want = { { 1, AK_J0_FIRE, 1, false }, { 1, AK_P0_FIRE, 1, false },
                             { 3, AK_J0_FIRE, 0, false }, { 3, AK_P0_FIRE, 0, false } };
  EXPECT_EQ(events(), want);
  EXPECT_EQ(cheats, 4);           // cheats are applied at the start of every step
}

TEST_F(Input, TapBetweenTwoFramesStillLastsAFrame)
{
  // Down and up arrive together; one keyboard event is taken per read, so the press is
  // seen in frame 1 and the release in frame 2, delivered in frame 3.
  push_key(true, SC_X);
  push_key(false, SC_X);
  frames(3);
  std::vector<Sent> want = { { 1, AK_J0_FIRE, 1, false }, { 1, AK_P0_FIRE, 1, false },
                             { 3, AK_J0_FIRE, 0, false }, { 3, AK_P0_FIRE, 0, false } };
  EXPECT_EQ(events(), want);
}

TEST_F(Input, DefaultMappingOfEveryPadButton)
{
  // The d-pad drives joystick 0 through the JOY_ rows; the face buttons as in the table.
  struct Case { int scancode; SDLKey sym; int reverse; int event; };
  const Case cases[] = {
    { SC_UP, SDLK_UNKNOWN, 0, AK_J0_UP }, { SC_RIGHT, SDLK_UNKNOWN, 0, AK_J0_RIGHT },
    { SC_DOWN, SDLK_UNKNOWN, 0, AK_J0_DOWN }, { SC_LEFT, SDLK_UNKNOWN, 0, AK_J0_LEFT },
    { SC_Y, SDLK_UNKNOWN, 0, AK_RESET }, { SC_B, SDLK_UNKNOWN, 0, AK_SELECT },
    { SC_X, SDLK_UNKNOWN, 0, AK_J0_FIRE }, { SC_A, SDLK_UNKNOWN, 0, AK_RDIFFA },
    // With the d-pad and stick swapped the d-pad drives joystick 1.
    { SC_UP, SDLK_UNKNOWN, 1, AK_J1_UP }, { SC_LEFT, SDLK_UNKNOWN, 1, AK_J1_LEFT },
    // Drivers that do not report the handheld's scan codes: the keys by symbol.
    { 0, SDLK_UP, 0, AK_J0_UP }, { 0, SDLK_PAGEDOWN, 0, AK_J0_FIRE },
    { 0, SDLK_PAGEUP, 0, AK_RESET }, { 0, SDLK_END, 0, AK_SELECT }, { 0, SDLK_HOME, 0, AK_RDIFFA },
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "scan " << c.scancode << " sym " << c.sym << " reverse " << c.reverse);
    frontend_settings.psp_reverse_analog = c.reverse;
    frontend_settings.atari_paddle_enable = 0;
    sent.clear();
    push_key(true, c.scancode, c.sym);
    frame();
    push_key(false, c.scancode, c.sym);
    frames(2);
    ASSERT_FALSE(events().empty());
    EXPECT_EQ(events().front().event, c.event);
    EXPECT_EQ(events().front().value, 1);
    EXPECT_EQ(last(c.event), 0);
  }
}

TEST_F(Input, AnalogStickMovesJoystickOneOnlyWhileThePointerIsGrabbed)
{
  // A desktop pointer (not grabbed) never moves the joystick.
  push_motion(12, 0);
  frames(3);
  EXPECT_TRUE(sent.empty());

  input_set_pointer_stick(true);
  current_frame = 0;
  push_motion(12, -3);            // right and up
  frame();                        // 1: both pressed at once
  frame();                        // 2: the latched motion repeats: no change
  push_motion(-4, 0);             // left: right released first
  frame();                        // 3
  frame();                        // 4: latch
  frame();                        // 5: no motion: everything released
  std::vector<Sent> want = {
    { 1, AK_J1_RIGHT, 1, false }, { 1, AK_J1_UP, 1, false },
    { 3, AK_J1_RIGHT, 0, false }, { 3, AK_J1_LEFT, 1, false }, { 3, AK_J1_UP, 0, false },
    { 5, AK_J1_LEFT, 0, false },
  };
  EXPECT_EQ(events(), want);
}

TEST_F(Input, PointerButtonsAreXAndB)
{
  push_button(true, 1);
  frame();
  push_button(false, 1);
  push_button(true, 3);
  frames(3);
  EXPECT_EQ(events().front(), (Sent{ 1, AK_J0_FIRE, 1, false }));
  EXPECT_EQ(last(AK_J0_FIRE), 0);
  EXPECT_EQ(last(AK_SELECT), 1);
}

TEST_F(Input, TriggerSetsChooseTheKeyAndTheReleaseFollowsThePress)
{
  key_map[MAP_L][BTN_A] = AK_LDIFFB;
  push_key(true, SC_L);
  frame();
  push_key(true, SC_A);
  frame();                           // A with L held: the L set's LDiffB
  push_key(false, SC_L);
  frames(2);                         // L released first
  push_key(false, SC_A);
  frames(3);                         // A's release goes to LDiffB, not to the normal RDiffA
  EXPECT_EQ(last(AK_LDIFFB), 0);
  EXPECT_EQ(last(AK_RDIFFA), -1);
  EXPECT_EQ(key_map_l_active, 0);

  // L + Y is the C_LOAD hotkey (the current slot is in use), R + X the auto-fire switch.
  frontend_settings.slots[current_slot()].used = 1;
  sent.clear();
  push_key(true, SC_L);
  frame();
  push_key(true, SC_Y);
  frame();
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(last(AK_RESET), -1);
  push_key(false, SC_Y);
  push_key(false, SC_L);
  frames(4);
  fake_now += 2000000;
  push_key(true, SC_R);
  frame();
  push_key(true, SC_X);
  frame();
  EXPECT_EQ(frontend_settings.auto_fire_mode, 1);
}

TEST_F(Input, HotkeysActAtMostOncePerSecond)
{
  key_map[MAP_NORMAL][BTN_Y] = AK_C_FPS;
  auto tap = [&]() {
    push_key(true, SC_Y);
    frame();
    push_key(false, SC_Y);
    frames(2);
  };
  tap();
  EXPECT_EQ(frontend_settings.atari_view_fps, 1);
  fake_now += 500000;
  tap();                                  // within the second: ignored
  EXPECT_EQ(frontend_settings.atari_view_fps, 1);
  fake_now += 1000000;
  tap();
  EXPECT_EQ(frontend_settings.atari_view_fps, 0);
}

// The play keys: F5 (and Pause) pause and resume, F6 steps one frame while paused (and
// pauses when playing), F7 rewinds while held, F8 fast-forwards while held and Shift+F8
// switches it on and off; the pad's L and R pressed together (and let go) pause too. The frame host
// turns them into the frame driver's play controls with the chosen speed.
TEST_F(Input, PlayKeysAndThePadsPauseGiveThePlayControls)
{
  auto key = [&](bool down, SDLKey sym, int mod = KMOD_NONE) {
    push_key(down, 0, sym, mod);
    PadState pad;
    pad_poll(&pad);
  };
  PlayState p;
  play_controls(p);
  EXPECT_FALSE(p.paused || p.advance || p.rewind || p.fast);
  key(true, SDLK_F5);
  key(false, SDLK_F5);
  play_controls(p);
  EXPECT_TRUE(p.paused);
  EXPECT_STREQ(osd_current(), "Paused");
  key(true, SDLK_F6);
  key(false, SDLK_F6);
  play_controls(p);
  EXPECT_TRUE(p.paused && p.advance);
  play_controls(p);
  EXPECT_FALSE(p.advance) << "one frame a press";
  key(true, SDLK_PAUSE);
  play_controls(p);
  EXPECT_FALSE(p.paused);
  key(true, SDLK_F6);            // playing: F6 pauses first
  play_controls(p);
  EXPECT_TRUE(p.paused && !p.advance);
  key(true, SDLK_F5);
  key(true, SDLK_F7);
  EXPECT_TRUE(play_state().rewind);
  key(false, SDLK_F7);
  EXPECT_FALSE(play_state().rewind);
  key(true, SDLK_F8);
  EXPECT_TRUE(play_state().fast);
  key(false, SDLK_F8);
  EXPECT_FALSE(play_state().fast);
  key(true, SDLK_F8, KMOD_LSHIFT);
  key(false, SDLK_F8, KMOD_LSHIFT);
  EXPECT_TRUE(play_state().fast);
  EXPECT_STREQ(osd_current(), "Fast forward on");

  // The frame host: fast-forward at the chosen speed, 0 as fast as possible; the
  // run-ahead setting passes through.
  frontend_settings.ffwd_speed = 6;
  frontend_settings.run_ahead = 2;
  FrameBuffer::Host::PlayControl c = frontend_frame_host().playControl();
  EXPECT_EQ(c.speed, 6);
  EXPECT_FALSE(c.unlimited);
  EXPECT_EQ(c.runAhead, 2);
  frontend_settings.ffwd_speed = 0;
  c = frontend_frame_host().playControl();
  EXPECT_TRUE(c.unlimited);
  key(true, SDLK_F8, KMOD_LSHIFT);
  c = frontend_frame_host().playControl();
  EXPECT_EQ(c.speed, 1);
  EXPECT_FALSE(c.unlimited);
  frontend_settings.run_ahead = 0;

  // L and R together (in play) let go again: pause, and again: resume. Neither alone does.
  push_key(true, SC_L);
  frame();
  EXPECT_FALSE(play_state().paused);
  push_key(true, SC_R);
  frame();
  EXPECT_FALSE(play_state().paused);
  push_key(false, SC_L);
  push_key(false, SC_R);
  frames(2);
  EXPECT_TRUE(play_state().paused);
  push_key(true, SC_L);
  push_key(true, SC_R);
  frames(2);
  push_key(false, SC_L);
  push_key(false, SC_R);
  frames(2);
  EXPECT_FALSE(play_state().paused);
}

// The pad's play chord: with L and R held, LEFT held rewinds and RIGHT held
// fast-forwards (the d-pad's two directions do not reach the game meanwhile, and the
// chord then does not pause); the desktop game pad's shoulder buttons are the same.
TEST_F(Input, TriggersWithLeftRewindAndWithRightFastForward)
{
  struct Way { const char* what; std::function<void(bool, int)> button; };
  const Way ways[] = {
    { "keys", [](bool d, int b) { push_key(d, b == BTN_LTRIGGER ? SC_L : b == BTN_RTRIGGER ? SC_R
                                                 : b == BTN_LEFT ? SC_LEFT : SC_RIGHT); } },
    { "game pad", [](bool d, int b) {
        if(b == BTN_LTRIGGER || b == BTN_RTRIGGER)
          push_joy_button(d, b == BTN_LTRIGGER ? 6 : 7);
        else
          push_joy_hat(!d ? SDL_HAT_CENTERED : b == BTN_LEFT ? SDL_HAT_LEFT : SDL_HAT_RIGHT);
      } },
  };
  for(const Way& w : ways)
  {
    SCOPED_TRACE(w.what);
    sent.clear();
    auto step = [&](bool down, int b) { w.button(down, b); frame(); };
    step(true, BTN_LTRIGGER);
    step(true, BTN_RTRIGGER);
    EXPECT_FALSE(play_state().rewind || play_state().fast);
    step(true, BTN_LEFT);
    EXPECT_TRUE(play_state().rewind);
    EXPECT_FALSE(play_state().fast);
    step(false, BTN_LEFT);
    EXPECT_FALSE(play_state().rewind);
    step(true, BTN_RIGHT);
    EXPECT_TRUE(play_state().fast);
    PlayState p;
    play_controls(p);
    EXPECT_TRUE(p.fast && !p.rewind);
    step(false, BTN_RIGHT);
    EXPECT_FALSE(play_state().fast);
    step(false, BTN_RTRIGGER);
    step(false, BTN_LTRIGGER);
    frames(2);
    EXPECT_FALSE(play_state().paused) << "a chord that rewound or fast-forwarded does not pause";
    for(const Sent& e : sent)
      EXPECT_FALSE((e.event == AK_J0_LEFT || e.event == AK_J0_RIGHT) && e.value != 0) << e;
    // Without the triggers, the d-pad plays the game again.
    step(true, BTN_LEFT);
    EXPECT_EQ(last(AK_J0_LEFT), 1);
    EXPECT_FALSE(play_state().rewind);
    step(false, BTN_LEFT);
    frames(2);
  }
}

TEST_F(Input, TimesAcrossTheClockWrapStillMeasureRightly)
{
  // The microsecond clock wraps every 71.6 minutes; every gap is a difference.
  fake_now = 0xFFFFFFFFu - 200000u;
  send_atari_key(AK_C_FPS, 1);
  EXPECT_EQ(frontend_settings.atari_view_fps, 1);
  fake_now += 500000;                       // past the wrap, half a second later
  send_atari_key(AK_C_FPS, 1);
  EXPECT_EQ(frontend_settings.atari_view_fps, 1);
  fake_now += 600000;
  send_atari_key(AK_C_FPS, 1);
  EXPECT_EQ(frontend_settings.atari_view_fps, 0);

  // A typed console key pressed just before the wrap is held 300 ms, not forever.
  fake_now = 0xFFFFFFFFu - 50000u;
  push_key(true, 0, SDLK_w, KMOD_RCTRL);
  frame(100000);
  frame(100000);
  EXPECT_EQ(last(AK_LDIFFA), 1);
  frames(4, 100000);
  EXPECT_EQ(last(AK_LDIFFA), 0);
}

TEST_F(Input, EachHotkeyDoesItsJob)
{
  FrontendSettings& s = frontend_settings;
  struct Case { int key; std::function<void()> check; };
  s.atari_auto_fire_period = 18;
  s.slots[current_slot()].used = 1;
  // Each also says what it did on the screen (the screenshot once it is written). The
  // reset asks first and waits for an answer: the button pressed while it waits.
  struct Told { int key; std::function<void()> check; const char* message; int answer = 0; };
  std::vector<std::pair<bool, int>> answers;
  answer_while_waiting(answers);
  const Told cases[] = {
    { AK_C_FPS, [&] { EXPECT_EQ(s.atari_view_fps, 1); }, "Frame rate shown" },
    { AK_C_JOY, [&] { EXPECT_EQ(s.psp_reverse_analog, 1); }, "D-pad and stick swapped" },
    { AK_C_RENDER, [&] { EXPECT_EQ(s.atari_render_mode, 1); }, "Picture enlarged" },
    { AK_C_RENDER, [&] { EXPECT_EQ(s.atari_render_mode, 0); }, "Picture normal" },
    { AK_C_LOAD, [&] { EXPECT_EQ(loads, 1); }, "Slot 1 loaded" },
    { AK_C_SAVE, [&] { EXPECT_EQ(saves, 1); }, "Slot 1 saved" },
    // The hotkey resets as the menu's "Reset Atari" does, which keeps the game's name.
    { AK_C_RESET, [&] { EXPECT_EQ(resets, 0); }, "Not reset", SC_B },
    { AK_C_RESET, [&] { EXPECT_EQ(resets, 1); EXPECT_STREQ(s.game_name, "default"); }, "Reset", SC_X },
    { AK_C_AUTOFIRE, [&] { EXPECT_EQ(s.auto_fire_mode, 1); }, "Auto-fire on" },
    { AK_C_INCFIRE, [&] { EXPECT_EQ(s.atari_auto_fire_period, 19); }, "Auto-fire period 20" },
    { AK_C_INCFIRE, [&] { EXPECT_EQ(s.atari_auto_fire_period, 19); }, "Auto-fire period 20" },   // at most 19
    { AK_C_DECFIRE, [&] { EXPECT_EQ(s.atari_auto_fire_period, 18); }, "Auto-fire period 19" },
    { AK_C_SCREEN, [&] { EXPECT_EQ(screenshot_countdown, 10); }, "" },
  };
  for(const Told& c : cases)
  {
    SCOPED_TRACE(atari_key_names[c.key]);
    fake_now += 2100000;
    if(c.answer)
      answers = { { true, c.answer }, { false, c.answer } };
    send_atari_key(c.key, 1);
    EXPECT_TRUE(answers.empty());   // asked when it should be, and only then
    answers.clear();
    c.check();
    EXPECT_STREQ(osd_current(), c.message);
  }
  on_sleep = nullptr;
  // An empty slot says so; a message goes after about two seconds.
  s.slots[current_slot()].used = 0;
  fake_now += 2100000;
  send_atari_key(AK_C_LOAD, 1);
  EXPECT_EQ(loads, 1);
  EXPECT_STREQ(osd_current(), "Slot 1 is empty");
  fake_now += 1900000;
  EXPECT_STREQ(osd_current(), "Slot 1 is empty");
  fake_now += 200000;
  EXPECT_STREQ(osd_current(), "");
  s.atari_auto_fire_period = 0;
  fake_now += 1100000;
  send_atari_key(AK_C_DECFIRE, 1);
  EXPECT_EQ(s.atari_auto_fire_period, 0);   // never below 0
  // Values outside 0..38 are ignored.
  sent.clear();
  send_atari_key(39, 1);
  send_atari_key(-1, 1);
  EXPECT_TRUE(sent.empty());
}

// The reset hotkey on a button during play: it asks over the game, B keeps the game, X
// resets; the buttons answered with stay out of the game, and play goes on as before
// (the main menu opens on SELECT).
TEST_F(Input, ResetHotkeyAsksDuringPlayAndPlayGoesOnAfter)
{
  key_map[MAP_NORMAL][BTN_A] = AK_C_RESET;
  std::vector<std::pair<bool, int>> answers;
  answer_while_waiting(answers);
  for(int answer : { SC_B, SC_X })
  {
    SCOPED_TRACE(answer == SC_X ? "X" : "B");
    sent.clear();
    fake_now += 2000000;
    // A is let go while the question waits, then the answer is pressed and let go.
    answers = { { false, SC_A }, { true, answer }, { false, answer } };
    push_key(true, SC_A);
    frame();
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(resets, answer == SC_X ? 1 : 0);
    frames(3);
    for(const Sent& e : sent)
      EXPECT_FALSE(e.event == AK_J0_FIRE || e.event == AK_SELECT) << e;
    push_key(true, SC_SELECT);
    frame();
    EXPECT_EQ(menus, answer == SC_X ? 2 : 1);
    push_key(false, SC_SELECT);
    frames(2);
  }
  on_sleep = nullptr;
}

TEST_F(Input, AutoFireTogglesAtItsPeriodAndSwitchingOffReleasesIt)
{
  struct Case { int period; uint32_t gap; };
  const Case cases[] = { { 19, 50000 }, { 0, 1000000 }, { 9, 100000 } };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "period " << c.period);
    sent.clear();
    frontend_settings.atari_auto_fire_period = c.period;
    set_auto_fire(1);
    std::vector<uint32_t> toggles;
    uint32_t start = fake_now;
    size_t seen = 0;
    // Frames every 10 ms for 40 gaps' worth of time.
    while(fake_now - start < 40 * c.gap)
    {
      frame(10000);
      for(; seen < sent.size(); ++seen)
        if(sent[seen].event == AK_J0_FIRE)
          toggles.push_back(fake_now - 10000 - start);
    }
    ASSERT_GE(toggles.size(), 10u);
    // A toggle as soon as more than the period has passed (frames are 10 ms apart).
    for(size_t i = 1; i < toggles.size(); ++i)
    {
      uint32_t d = toggles[i] - toggles[i - 1];
      EXPECT_GT(d, c.gap);
      EXPECT_LE(d, c.gap + 10000);
    }
    // First toggle presses; they alternate.
    std::vector<Sent> fire;
    for(const Sent& s : sent)
      if(s.event == AK_J0_FIRE)
        fire.push_back(s);
    EXPECT_EQ(fire[0].value, 1);
    EXPECT_EQ(fire[1].value, 0);
    // Switched off while pressed: the fire key is released and stays released.
    while(last(AK_J0_FIRE) != 1)
      frame(10000);
    set_auto_fire(0);
    EXPECT_EQ(last(AK_J0_FIRE), 0);
    EXPECT_EQ(last(AK_P0_FIRE), 0);
    size_t n = sent.size();
    frames(10, c.gap);
    EXPECT_EQ(sent.size(), n);
  }
}

TEST_F(Input, PaddlesFollowTheDpadWithinTheirRange)
{
  push_key(true, SC_LEFT);
  frames(30);
  std::vector<Sent> p = events(true);
  ASSERT_EQ(p.size(), 30u);
  // +20000 a frame from 500000 for eight frames, then +40000: clamps at 1000000.
  EXPECT_EQ(p[0], (Sent{ 1, AK_P0_RESISTANCE, 520000, true }));
  EXPECT_EQ(p[7].value, 660000);
  EXPECT_EQ(p[8].value, 700000);
  EXPECT_EQ(p[15].value, 980000);
  EXPECT_EQ(p[16].value, 1000000);
  EXPECT_EQ(p[29].value, 1000000);
  push_key(false, SC_LEFT);
  frame();
  sent.clear();
  frontend_settings.atari_paddle_speed = 50;   // 500000 per frame
  push_key(true, SC_RIGHT);
  frames(4);
  p = events(true);
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0].value, 500000);
  EXPECT_EQ(p[1].value, 10000);
  EXPECT_EQ(p[3].value, 10000);
  push_key(false, SC_RIGHT);
  frame();
  // A new press starts slow again; past frame 24 it turns four steps a frame.
  frontend_settings.atari_paddle_speed = 2;
  sent.clear();
  push_key(true, SC_LEFT);
  frames(26);
  p = events(true);
  ASSERT_EQ(p.size(), 26u);
  EXPECT_EQ(p[0].value, 30000);
  EXPECT_EQ(p[23].value - p[22].value, 40000);   // frame 24
  EXPECT_EQ(p[24].value - p[23].value, 80000);   // frame 25
  push_key(false, SC_LEFT);
  frame();

  // Back to mid travel after the main menu.
  push_key(true, SC_SELECT);
  frame();
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(paddle_resistance(0), 500000);

  // Switched off: no paddle events.
  push_key(false, SC_SELECT);
  frames(2);
  sent.clear();
  frontend_settings.atari_paddle_enable = 0;
  push_key(true, SC_LEFT);
  frames(3);
  EXPECT_TRUE(events(true).empty());
}

TEST_F(Input, PlayerTwoGetsTheJoystickZeroKeys)
{
  frontend_settings.active_player = 1;
  push_key(true, SC_UP);
  frame();
  push_key(true, SC_X);
  frame();
  push_key(true, SC_LEFT);
  frame();
  EXPECT_EQ(last(AK_J1_UP), 1);
  EXPECT_EQ(last(AK_J1_FIRE), 1);
  EXPECT_EQ(last(AK_P1_FIRE), 1);
  EXPECT_EQ(last(AK_J1_LEFT), 1);
  EXPECT_EQ(last(AK_J0_UP), -1);
  EXPECT_EQ(last(AK_J0_FIRE), -1);
  // The d-pad's paddle is paddle 1.
  std::vector<Sent> p = events(true);
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.back().event, AK_P1_RESISTANCE);
  // Auto-fire presses joystick 1's fire too.
  push_key(false, SC_UP);
  push_key(false, SC_X);
  push_key(false, SC_LEFT);
  frames(5);
  EXPECT_EQ(last(AK_J1_FIRE), 0);
  sent.clear();
  set_auto_fire(1);
  fake_now += 2000000;
  frame();
  std::vector<Sent> want = { { current_frame, AK_J1_FIRE, 1, false }, { current_frame, AK_P1_FIRE, 1, false } };
  EXPECT_EQ(events(), want);
}

TEST_F(Input, MenuReleasesEveryKeyStillHeld)
{
  push_key(true, SC_X);
  frame();
  push_key(true, SC_UP);
  frame();
  ASSERT_EQ(last(AK_J0_FIRE), 1);
  ASSERT_EQ(last(AK_J0_UP), 1);
  push_key(true, SC_SELECT);
  frame();
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(last(AK_J0_FIRE), 0);
  EXPECT_EQ(last(AK_P0_FIRE), 0);
  EXPECT_EQ(last(AK_J0_UP), 0);
  // Buttons still held after the menu do not come back on their own.
  size_t n = events().size();
  frames(3);
  EXPECT_EQ(events().size(), n);
}

TEST_F(Input, TypedCharactersWithShiftAndCtrl)
{
  struct Case { SDLKey sym; int mod; int code; };
  const Case cases[] = {
    { SDLK_a, KMOD_NONE, 'a' }, { SDLK_a, KMOD_LSHIFT, 'A' }, { SDLK_a, KMOD_CAPS, 'A' },
    { SDLK_1, KMOD_RSHIFT, 0xC2A7 }, { SDLK_2, KMOD_LSHIFT, '{' }, { SDLK_0, KMOD_LSHIFT, ']' },
    { SDLK_COMMA, KMOD_LSHIFT, '<' }, { SDLK_PERIOD, KMOD_LSHIFT, '>' }, { SDLK_SLASH, KMOD_LSHIFT, '/' },
    { SDLK_c, KMOD_LCTRL, 3 }, { SDLK_z, KMOD_RCTRL, 26 }, { SDLK_1, KMOD_LCTRL, '1' },
    { SDLK_BACKSPACE, KMOD_NONE, 8 }, { SDLK_RETURN, KMOD_NONE, 13 },
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "sym " << c.sym << " mod " << c.mod);
    text_queue_clear();
    // Return is the X button unless a screen reads text.
    pad_set_text_entry(c.sym == SDLK_RETURN);
    push_key(true, 0, c.sym, c.mod);
    PadState pad;
    EXPECT_FALSE(pad_poll(&pad));
    pad_set_text_entry(false);
    EXPECT_EQ(text_queue_pop(), c.code);
    EXPECT_EQ(text_queue_pop(), -1);
  }
  // With SDL's translation (a desktop keyboard) the character its layout gives is
  // typed, whatever the handheld's shift table says; beyond Latin-1's two UTF-8 bytes
  // nothing the screens could show.
  const struct { SDLKey sym; int mod; int unicode; int code; } translated[] = {
    { SDLK_1, KMOD_LSHIFT, '!', '!' }, { SDLK_2, KMOD_LSHIFT, '@', '@' }, { SDLK_9, KMOD_LSHIFT, '(', '(' },
    { SDLK_MINUS, KMOD_LSHIFT, '_', '_' }, { SDLK_SLASH, KMOD_LSHIFT, '?', '?' },
    { SDLK_QUOTE, KMOD_LSHIFT, '"', '"' }, { SDLK_BACKSLASH, KMOD_LSHIFT, '|', '|' },
    { SDLK_BACKQUOTE, KMOD_LSHIFT, '~', '~' }, { SDLK_a, KMOD_NONE, 'a', 'a' },
    { SDLK_3, KMOD_LSHIFT, 0xA7, 0xC2A7 }, { SDLK_e, KMOD_NONE, 0xE9, 0xC3A9 },
    { SDLK_c, KMOD_LCTRL, 3, 3 }, { SDLK_BACKSPACE, KMOD_NONE, 8, 8 }, { SDLK_e, KMOD_NONE, 0x20AC, -1 },
  };
  for(const auto& c : translated)
  {
    SCOPED_TRACE(testing::Message() << "unicode " << c.unicode);
    text_queue_clear();
    push_key(true, 0, c.sym, c.mod, c.unicode);
    PadState pad;
    pad_poll(&pad);
    EXPECT_EQ(text_queue_pop(), c.code);
    EXPECT_EQ(text_queue_pop(), -1);
  }
  // Key releases, modifier keys alone and symbols beyond 511 type nothing.
  text_queue_clear();
  push_key(false, 0, SDLK_a);
  push_key(true, 50, SDLK_LSHIFT, KMOD_LSHIFT);
  PadState pad;
  pad_poll(&pad);
  pad_poll(&pad);
  EXPECT_EQ(text_queue_pop(), -1);
}

TEST_F(Input, TextQueueKeepsOrderAndDropsTheNewestWhenFull)
{
  text_queue_clear();
  for(int i = 0; i < 600; ++i)
    text_queue_push(1000 + i);
  for(int i = 0; i < 511; ++i)
    ASSERT_EQ(text_queue_pop(), 1000 + i);
  EXPECT_EQ(text_queue_pop(), -1);
}

TEST_F(Input, TypedControlCodePressesAConsoleKeyFor300ms)
{
  // Right Ctrl + W: 23, LDiffA. (Right Ctrl is also a trigger; alone it does nothing.)
  push_key(true, 0, SDLK_w, KMOD_RCTRL);
  frame(100000);                    // 1: read into the queue
  frame(100000);                    // 2: taken: LDiffA pressed, nothing else this frame
  frames(3, 100000);                // 3..5: held
  frame(100000);                    // 6: more than 300 ms: released
  frame(100000);
  std::vector<Sent> want = { { 2, AK_LDIFFA, 1, false }, { 6, AK_LDIFFA, 0, false } };
  EXPECT_EQ(events(), want);

  // Characters without a console key are taken and do nothing.
  sent.clear();
  push_key(true, 0, SDLK_q);
  frames(3);
  EXPECT_TRUE(sent.empty());
}

TEST_F(Input, ConsoleKeyTable)
{
  const int codes[][2] = { { 23, AK_LDIFFA }, { 24, AK_LDIFFB }, { 25, AK_RDIFFA }, { 26, AK_RDIFFB },
                           { 28, AK_SELECT }, { 29, AK_RESET }, { 27, -1 }, { 1, -1 }, { -1, -1 }, { 'a', -1 } };
  for(auto& c : codes)
    EXPECT_EQ(console_key_for_code(c[0]), c[1]) << c[0];
}

TEST_F(Input, VirtualKeyboardDuringPlay)
{
  push_key(true, SC_START);
  frame();
  EXPECT_TRUE(vkbd_shown());
  push_key(false, SC_START);
  frames(2, 200000);
  // Digits layout (L trigger), bottom-left cell, Y: RST -> console Reset for 300 ms.
  push_key(true, SC_L);
  frame(200000);
  push_key(false, SC_L);
  frame(200000);
  ASSERT_EQ(vkbd_layout_in_use(), 2);
  sent.clear();
  push_key(true, SC_DOWN);
  push_key(true, SC_LEFT);
  push_key(true, SC_Y);
  frames(2, 200000);
  EXPECT_EQ(last(AK_RESET), 1);
  frames(2, 200000);
  EXPECT_EQ(last(AK_RESET), 0);
  // The d-pad does not move the joystick while the keyboard is shown.
  EXPECT_EQ(last(AK_J0_DOWN), -1);
  push_key(false, SC_Y);
  push_key(false, SC_DOWN);
  push_key(false, SC_LEFT);
  frames(3, 200000);

  // SELECT on the keyboard: main menu, keyboard hidden.
  on_sleep = [] { push_key(false, SC_SELECT); };
  push_key(true, SC_SELECT);
  frames(2, 200000);
  EXPECT_EQ(menus, 1);
  EXPECT_FALSE(vkbd_shown());

  // START again opens it, START on it closes it.
  on_sleep = nullptr;
  frames(2, 200000);
  push_key(true, SC_START);
  frame(200000);
  ASSERT_TRUE(vkbd_shown());
  push_key(false, SC_START);
  frames(2, 200000);
  on_sleep = [] { push_key(false, SC_START); };
  push_key(true, SC_START);
  frames(2, 200000);
  EXPECT_FALSE(vkbd_shown());
}

// With a CompuMate in the ports, the virtual keyboard's characters press its keys, each
// held as long as a typed console key.
TEST_F(Input, VirtualKeyboardTypesOnTheCompuMate)
{
  port_kinds[0] = port_kinds[1] = CK_COMPUMATE;
  push_key(true, SC_START);
  frame();
  push_key(false, SC_START);
  frames(2, 200000);
  ASSERT_TRUE(vkbd_shown());
  // Lower-case layout, middle cell: A is 'm', X the space.
  struct Case { int scancode; int event; } cases[] = {
    { SC_A, EV_CM_1 + 36 }, { SC_X, EV_CM_1 + 39 },
  };
  for(const Case& c : cases)
  {
    sent.clear();
    push_key(true, c.scancode);
    frames(2, 200000);
    EXPECT_EQ(last(c.event), 1) << c.event;
    frames(2, 200000);
    EXPECT_EQ(last(c.event), 0) << c.event;
    push_key(false, c.scancode);
    frames(3, 200000);
  }
}

// A tap shorter than the keyboard's 150 ms between two decodes: its press is read by
// one frame and its release by the next, both between two decodes. Whatever the phase
// against the decode times, START closes the keyboard and a face button types once.
TEST_F(Input, ShortTapsOnTheVirtualKeyboardActOnce)
{
  auto open_keyboard = [&] {
    push_key(true, SC_START);
    frame();
    push_key(false, SC_START);
    frames(12);
    ASSERT_TRUE(vkbd_shown());
  };
  for(int phase = 0; phase < 10; ++phase)
  {
    SCOPED_TRACE(testing::Message() << "phase " << phase << " frames");
    open_keyboard();
    frames(phase);
    // When the keyboard decodes the press while START is still down, it waits for the
    // release: the tap's release comes then.
    bool released = false;
    on_sleep = [&] {
      if(!released)
        push_key(false, SC_START);
      released = true;
    };
    push_key(true, SC_START);
    frame(15000);
    if(!released)
      push_key(false, SC_START);
    released = true;
    frame(15000);
    frames(12);
    on_sleep = nullptr;
    EXPECT_FALSE(vkbd_shown());
    frames(12);
    EXPECT_FALSE(vkbd_shown()) << "the tap acted twice";
  }

  // Digits layout, bottom-left cell held, Y tapped: RST presses the console's Reset once.
  open_keyboard();
  push_key(true, SC_L);
  frame(200000);
  push_key(false, SC_L);
  frame(200000);
  ASSERT_EQ(vkbd_layout_in_use(), 2);
  push_key(true, SC_DOWN);
  frame();
  push_key(true, SC_LEFT);
  frames(12);
  for(int phase = 0; phase < 10; ++phase)
  {
    SCOPED_TRACE(testing::Message() << "phase " << phase << " frames");
    sent.clear();
    frames(phase);
    push_key(true, SC_Y);
    frame(15000);
    push_key(false, SC_Y);
    frame(15000);
    frames(40);   // past the 300 ms hold
    int presses = 0, releases = 0;
    for(const Sent& e : events())
      if(e.event == AK_RESET)
        ++(e.value ? presses : releases);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
  }
}

// Pointer buttons are read without stopping at each event: a press and release in one
// read still reach the game, pressed in that frame and released in the next.
TEST_F(Input, PointerTapWithinOneReadStillPresses)
{
  push_button(true, 1);
  push_button(false, 1);
  frames(3);
  std::vector<Sent> want = { { 1, AK_J0_FIRE, 1, false }, { 1, AK_P0_FIRE, 1, false },
                             { 2, AK_J0_FIRE, 0, false }, { 2, AK_P0_FIRE, 0, false } };
  EXPECT_EQ(events(), want);
}

// The menus' and the browser's read: a tap that came and went within one read is acted
// on once (the read after it, at the auto-repeat time, holds nothing).
TEST_F(Input, MenuReadSeesATapWithinOneReadOnce)
{
  MenuPad reader;
  menu_pad_start(reader);
  push_button(true, 3);
  push_button(false, 3);
  PadState pad;
  menu_pad_read(reader, &pad);
  EXPECT_EQ(pad.buttons, uint32_t(PAD_B));
  menu_pad_read(reader, &pad);
  EXPECT_EQ(pad.buttons, 0u);

  // A press taken by a screen before the menu (a wait for release) does not act in it.
  push_button(true, 1);
  push_button(false, 1);
  pad_poll(&pad);
  pad_wait_release();
  menu_pad_start(reader);
  menu_pad_read(reader, &pad);
  EXPECT_EQ(pad.buttons, 0u);
}

// The first game pad drives the handheld's buttons: its buttons in the documented order,
// the hat and the first stick as the d-pad, the second stick as the analog stick; the
// keyboard keeps working beside it.
TEST_F(Input, GamePadEventsAreThePadButtons)
{
  struct Case { const char* what; std::function<void(bool)> push; uint32_t bits; };
  const Case cases[] = {
    { "button 0", [](bool d) { push_joy_button(d, 0); }, PAD_X },
    { "button 1", [](bool d) { push_joy_button(d, 1); }, PAD_A },
    { "button 2", [](bool d) { push_joy_button(d, 2); }, PAD_Y },
    { "button 3", [](bool d) { push_joy_button(d, 3); }, PAD_B },
    { "button 4", [](bool d) { push_joy_button(d, 4); }, PAD_SELECT },
    { "button 5", [](bool d) { push_joy_button(d, 5); }, PAD_START },
    { "button 6", [](bool d) { push_joy_button(d, 6); }, PAD_LTRIGGER },
    { "button 7", [](bool d) { push_joy_button(d, 7); }, PAD_RTRIGGER },
    { "button 8", [](bool d) { push_joy_button(d, 8); }, 0 },
    { "second pad", [](bool d) { push_joy_button(d, 0, 1); }, 0 },
    { "hat up", [](bool d) { push_joy_hat(d ? SDL_HAT_UP : SDL_HAT_CENTERED); }, PAD_UP },
    { "hat down-left", [](bool d) { push_joy_hat(d ? SDL_HAT_LEFTDOWN : SDL_HAT_CENTERED); }, PAD_DOWN | PAD_LEFT },
    { "stick right", [](bool d) { push_joy_axis(0, d ? 30000 : 0); }, PAD_RIGHT },
    { "stick left", [](bool d) { push_joy_axis(0, d ? -20000 : 0); }, PAD_LEFT },
    { "stick up", [](bool d) { push_joy_axis(1, d ? -32768 : 100); }, PAD_UP },
    { "stick within the dead zone", [](bool d) { push_joy_axis(1, d ? 9000 : 0); }, 0 },
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    PadState pad;
    c.push(true);
    pad_poll(&pad);
    EXPECT_EQ(pad.buttons, c.bits);
    c.push(false);
    pad_poll(&pad);
    EXPECT_EQ(pad.buttons, 0u);
  }

  // Keyboard and pad together: letting go of one leaves the other's button held.
  PadState pad;
  push_joy_button(true, 0);
  push_key(true, SC_X);
  pad_poll(&pad);
  push_joy_button(false, 0);
  pad_poll(&pad);
  EXPECT_EQ(pad.buttons, uint32_t(PAD_X));
  push_key(false, SC_X);
  pad_poll(&pad);
  EXPECT_EQ(pad.buttons, 0u);

  // In play: button 0 fires, the hat moves joystick 0, the second stick joystick 1.
  pad_take_presses();   // the reads above left their presses for a screen to take
  sent.clear();
  current_frame = 0;
  push_joy_button(true, 0);
  push_joy_hat(SDL_HAT_RIGHT);
  push_joy_axis(3, -25000);
  frame();
  push_joy_button(false, 0);
  push_joy_hat(SDL_HAT_CENTERED);
  push_joy_axis(3, 0);
  frames(3);
  EXPECT_EQ(last(AK_J0_FIRE), 0);
  EXPECT_EQ(last(AK_J0_RIGHT), 0);
  EXPECT_EQ(last(AK_J1_UP), 0);
  const std::vector<Sent> all = events();
  auto pressed_in = [&](int event) {
    for(const Sent& e : all)
      if(e.event == event && e.value == 1)
        return e.frame;
    return -1;
  };
  EXPECT_EQ(pressed_in(AK_J0_FIRE), 1);
  EXPECT_EQ(pressed_in(AK_J0_RIGHT), 1);
  EXPECT_EQ(pressed_in(AK_J1_UP), 1);
}

// pad.cfg: good lines change the mapping, bad ones are reported and ignored.
TEST_F(Input, PadConfigFileWithGoodAndBadLines)
{
  char name[] = "/tmp/vcsplay-padcfg-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  const std::string text =
      "# my pad\n"
      "\n"
      "button0 = START\n"
      "button9=x\n"
      "button1=NONE\n"
      "button12=l\n"
      "stick_x=4\n"
      "deadzone=2000\n"
      "button32=X\n"         // 3 bad: no such button
      "button2=JUMP\n"       // 4: no such pad button
      "deadzone=-5\n"        // 5
      "hello\n"              // 6: no value
      "stick_y=abc\n";       // 7
  ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
  close(fd);
  PadConfig config = pad_config_defaults();
  testing::internal::CaptureStderr();
  EXPECT_EQ(read_pad_config(name, config), 5);
  const std::string err = testing::internal::GetCapturedStderr();
  unlink(name);
  for(const char* line : { "line 9 ignored: 'button32=X'", "line 10 ignored: 'button2=JUMP'",
                           "line 11 ignored: 'deadzone=-5'", "line 12 ignored: 'hello'",
                           "line 13 ignored: 'stick_y=abc'" })
    EXPECT_NE(err.find(line), std::string::npos) << line << " in " << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 5);
  EXPECT_EQ(config.button[0], BTN_START);
  EXPECT_EQ(config.button[9], BTN_X);
  EXPECT_EQ(config.button[1], -1);
  EXPECT_EQ(config.button[12], BTN_LTRIGGER);
  EXPECT_EQ(config.button[2], BTN_Y);      // the bad line left the default
  EXPECT_EQ(config.stick_x, 4);
  EXPECT_EQ(config.stick_y, 3);
  EXPECT_EQ(config.dead_zone, 2000);
  EXPECT_EQ(read_pad_config("/nonexistent/pad.cfg", config), 0);

  set_pad_config(config);
  PadState pad;
  push_joy_button(true, 9);
  pad_poll(&pad);
  EXPECT_EQ(pad.buttons, uint32_t(PAD_X));
  push_joy_button(false, 9);
  push_joy_button(true, 1);   // NONE
  pad_poll(&pad);
  pad_poll(&pad);
  EXPECT_EQ(pad.buttons, 0u);
  push_joy_button(false, 1);
  push_joy_axis(0, 3000);     // past the smaller dead zone
  pad_poll(&pad);
  pad_poll(&pad);
  EXPECT_EQ(pad.buttons, uint32_t(PAD_RIGHT));
}

// The example of pad.cfg in the README, trailing comments and all, is read without a
// complaint and does what its comments say.
TEST_F(Input, PadConfigReadmeExampleIsAccepted)
{
  std::ifstream readme(testpaths::source("README.md"));
  ASSERT_TRUE(readme.good());
  std::string line, example;
  bool inside = false;
  while(std::getline(readme, line))
  {
    if(line.compare(0, 8, "button0=") == 0)
      inside = true;
    if(inside && line.compare(0, 3, "```") == 0)
      break;
    if(inside)
      example += line + "\n";
  }
  ASSERT_NE(example.find('#'), std::string::npos) << example;
  char name[] = "/tmp/vcsplay-padcfg-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, example.data(), example.size()), ssize_t(example.size()));
  close(fd);
  PadConfig config = pad_config_defaults();
  testing::internal::CaptureStderr();
  EXPECT_EQ(read_pad_config(name, config), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  unlink(name);
  EXPECT_EQ(config.button[0], BTN_START);
  EXPECT_EQ(config.stick_x, 3);
  EXPECT_EQ(config.stick_y, 4);
  EXPECT_EQ(config.dead_zone, 12000);
}

// A hat tapped within one read moves a menu exactly once.
TEST_F(Input, GamePadTapActsOnceInAMenuRead)
{
  MenuPad reader;
  menu_pad_start(reader);
  push_joy_hat(SDL_HAT_DOWN);
  push_joy_hat(SDL_HAT_CENTERED);
  PadState pad;
  menu_pad_read(reader, &pad);
  EXPECT_EQ(pad.buttons, uint32_t(PAD_DOWN));
  menu_pad_read(reader, &pad);
  EXPECT_EQ(pad.buttons, 0u);
}

// Escape is SELECT (the main menu in play), Return and Space are X; where a screen reads
// text, Return and Space type their characters instead.
TEST_F(Input, DesktopKeysBesideTheHandheldOnes)
{
  struct Case { SDLKey sym; uint32_t bits; };
  const Case cases[] = { { SDLK_ESCAPE, PAD_SELECT }, { SDLK_RETURN, PAD_X }, { SDLK_KP_ENTER, PAD_X },
                         { SDLK_SPACE, PAD_X } };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(c.sym);
    PadState pad;
    push_key(true, 0, c.sym);
    pad_poll(&pad);
    EXPECT_EQ(pad.buttons, c.bits);
    EXPECT_EQ(text_queue_pop(), -1);
    push_key(false, 0, c.sym);
    pad_poll(&pad);
    EXPECT_EQ(pad.buttons, 0u);
  }

  pad_set_text_entry(true);
  PadState pad;
  for(SDLKey sym : { SDLK_RETURN, SDLK_SPACE })
  {
    push_key(true, 0, sym);
    pad_poll(&pad);
    EXPECT_EQ(pad.buttons, 0u);
    EXPECT_EQ(text_queue_pop(), int(sym));
    push_key(false, 0, sym);
    pad_poll(&pad);
  }
  push_key(true, 0, SDLK_ESCAPE);
  pad_poll(&pad);
  EXPECT_EQ(pad.buttons, uint32_t(PAD_SELECT));
  push_key(false, 0, SDLK_ESCAPE);
  pad_poll(&pad);
  pad_set_text_entry(false);

  // In play: Space fires, Escape opens the main menu.
  pad_take_presses();   // the reads above left their presses for a screen to take
  sent.clear();
  current_frame = 0;
  push_key(true, 0, SDLK_SPACE);
  frame();
  push_key(false, 0, SDLK_SPACE);
  frames(2);
  EXPECT_EQ(events().front(), (Sent{ 1, AK_J0_FIRE, 1, false }));
  EXPECT_EQ(last(AK_J0_FIRE), 0);
  on_sleep = [] { push_key(false, 0, SDLK_ESCAPE); };
  push_key(true, 0, SDLK_ESCAPE);
  frames(2);
  EXPECT_EQ(menus, 1);
}

TEST_F(Input, PadReaderReportsHeldButtonsAndTime)
{
  push_key(true, SC_A);
  push_key(true, SC_START);
  PadState pad;
  EXPECT_TRUE(pad_poll(&pad));
  EXPECT_EQ(pad.buttons, uint32_t(PAD_A));     // one key event per read
  EXPECT_TRUE(pad_poll(&pad));
  EXPECT_EQ(pad.buttons, uint32_t(PAD_A | PAD_START));
  EXPECT_EQ(pad.time, fake_now);
  push_key(false, SC_A);
  push_key(false, SC_START);
  pad_wait_release();
  EXPECT_FALSE(pad_poll(&pad));
  EXPECT_EQ(pad.buttons, 0u);
}

// ---------------------------------------------------------------- the game's other controllers

TEST_F(Input, CompuMateKeysFromTheDesktopKeyboard)
{
  port_kinds[0] = port_kinds[1] = CK_COMPUMATE;
  struct Case { SDLKey sym; int event; } cases[] = {
    { SDLK_1, EV_CM_1 }, { SDLK_0, EV_CM_1 + 9 }, { SDLK_q, EV_CM_1 + 10 },
    { SDLK_p, EV_CM_1 + 19 }, { SDLK_g, EV_CM_1 + 24 }, { SDLK_RETURN, EV_CM_1 + 29 },
    { SDLK_z, EV_CM_1 + 30 }, { SDLK_COMMA, EV_CM_1 + 37 }, { SDLK_PERIOD, EV_CM_1 + 38 },
    { SDLK_SPACE, EV_CM_1 + 39 }, { SDLK_TAB, EV_CM_FUNC }, { SDLK_LSHIFT, EV_CM_SHIFT },
  };
  for(const Case& c : cases)
    expect_key_plays(c.sym, c.event);
  // Held keys are let go by the menu, which Escape still opens.
  push_key(true, 0, SDLK_a);
  push_key(true, 0, SDLK_LSHIFT);
  frame();
  on_sleep = [] { push_key(false, 0, SDLK_ESCAPE); };
  push_key(true, 0, SDLK_ESCAPE);
  frames(2);
  on_sleep = nullptr;
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(last(EV_CM_1 + 20), 0);
  EXPECT_EQ(last(EV_CM_SHIFT), 0);

  // Without the CompuMate a letter is no key of it.
  port_kinds[0] = port_kinds[1] = CK_JOYSTICK;
  push_key(false, 0, SDLK_a);
  push_key(false, 0, SDLK_LSHIFT);
  frame();
  sent.clear();
  push_key(true, 0, SDLK_g, KMOD_NONE, 'g');
  frame();
  EXPECT_EQ(last(EV_CM_1 + 24), -1);
}

TEST_F(Input, KeypadsOnTheNumberRowAndTheNumericKeypad)
{
  port_kinds[0] = port_kinds[1] = CK_KEYBOARD;
  struct Case { SDLKey sym; int event; } cases[] = {
    { SDLK_1, EV_K0_1 }, { SDLK_5, EV_K0_1 + 4 }, { SDLK_9, EV_K0_1 + 8 },
    { SDLK_MINUS, EV_K0_1 + 9 }, { SDLK_0, EV_K0_1 + 10 }, { SDLK_EQUALS, EV_K0_1 + 11 },
    { SDLK_KP1, EV_K1_1 }, { SDLK_KP6, EV_K1_1 + 5 }, { SDLK_KP_MULTIPLY, EV_K1_1 + 9 },
    { SDLK_KP0, EV_K1_1 + 10 }, { SDLK_KP_PERIOD, EV_K1_1 + 11 },
  };
  for(const Case& c : cases)
    expect_key_plays(c.sym, c.event);

  // A keypad held over the menu is let go.
  push_key(true, 0, SDLK_KP5);
  push_key(true, 0, SDLK_3);
  frame();
  push_key(true, SC_SELECT);
  frame();
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(last(EV_K1_1 + 4), 0);
  EXPECT_EQ(last(EV_K0_1 + 2), 0);

  // Without keypads the digits are what they were before: typed characters.
  port_kinds[0] = port_kinds[1] = CK_JOYSTICK;
  push_key(false, SC_SELECT);
  frame();
  sent.clear();
  push_key(true, 0, SDLK_5, KMOD_NONE, '5');
  frame();
  EXPECT_EQ(last(EV_K0_1 + 4), -1);
}

TEST_F(Input, StartOpensTheKeypadSkinWhileAPortHoldsAKeypad)
{
  port_kinds[0] = CK_KEYBOARD;
  push_key(true, SC_START);
  frame();
  EXPECT_TRUE(vkbd_shown());
  EXPECT_TRUE(vkeypad_shown());
  push_key(false, SC_START);
  frame();
  push_key(true, SC_RIGHT);                 // the cursor from 5 to 6
  frame();
  push_key(false, SC_RIGHT);
  frame();
  sent.clear();
  push_key(true, SC_X);
  frame();
  EXPECT_EQ(last(EV_K0_1 + 5), 1);
  push_key(false, SC_X);
  frame();
  EXPECT_EQ(last(EV_K0_1 + 5), 0);
  // Neither the joystick nor a paddle moved meanwhile.
  EXPECT_EQ(last(AK_J0_FIRE), -1);
  EXPECT_EQ(last(AK_J0_RIGHT), -1);
  EXPECT_TRUE(events(true).empty());

  // SELECT: the main menu, the keypad hidden and its key let go.
  push_key(true, SC_X);
  frame();
  EXPECT_EQ(last(EV_K0_1 + 5), 1);
  // Leaving waits until every button is up.
  on_sleep = [] { push_key(false, SC_SELECT); push_key(false, SC_X); };
  push_key(true, SC_SELECT);
  frame();
  on_sleep = nullptr;
  EXPECT_EQ(menus, 1);
  EXPECT_FALSE(vkbd_shown());
  EXPECT_FALSE(vkeypad_shown());
  EXPECT_EQ(last(EV_K0_1 + 5), 0);
  frames(2);

  // START opens it again and closes it; the game plays on with its keypad keys.
  push_key(true, SC_START);
  frame();
  push_key(false, SC_START);
  frame();
  ASSERT_TRUE(vkeypad_shown());
  on_sleep = [] { push_key(false, SC_START); };
  push_key(true, SC_START);
  frame();
  on_sleep = nullptr;
  EXPECT_FALSE(vkbd_shown());
  frames(2);
  push_key(true, 0, SDLK_7);
  frame();
  EXPECT_EQ(last(EV_K0_1 + 6), 1);
  push_key(false, 0, SDLK_7);
  frame();

  // Without a keypad START opens the letters, as always.
  port_kinds[0] = CK_JOYSTICK;
  push_key(true, SC_START);
  frame();
  EXPECT_TRUE(vkbd_shown());
  EXPECT_FALSE(vkeypad_shown());
}

TEST_F(Input, PlayerTwoOnTheDesktopKeysAndTheSecondPad)
{
  struct Case { const char* what; std::function<void(bool)> push; std::vector<int> events; } cases[] = {
    { "W", [](bool d) { push_key(d, 0, SDLK_w); }, { AK_J1_UP } },
    { "S", [](bool d) { push_key(d, 0, SDLK_s); }, { AK_J1_DOWN } },
    { "A", [](bool d) { push_key(d, 0, SDLK_a); }, { AK_J1_LEFT } },
    { "D", [](bool d) { push_key(d, 0, SDLK_d); }, { AK_J1_RIGHT } },
    { "Left Shift", [](bool d) { push_key(d, 0, SDLK_LSHIFT); }, { AK_J1_FIRE, AK_P1_FIRE, EV_D1_FIRE } },
    { "pad 2 hat", [](bool d) { push_joy_hat(d ? SDL_HAT_LEFTUP : SDL_HAT_CENTERED, 1); }, { AK_J1_UP, AK_J1_LEFT } },
    { "pad 2 stick", [](bool d) { push_joy_axis(0, d ? 30000 : 0, 1); }, { AK_J1_RIGHT } },
    { "pad 2 button", [](bool d) { push_joy_button(d, 0, 1); }, { AK_J1_FIRE, AK_P1_FIRE } },
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    sent.clear();
    c.push(true);
    frame();
    for(int e : c.events)
      EXPECT_EQ(last(e), 1) << e;
    EXPECT_EQ(last(AK_J0_UP), -1);   // player 1 untouched
    c.push(false);
    frame();
    for(int e : c.events)
      EXPECT_EQ(last(e), 0) << e;
  }

  // Ctrl+W is still the typed console key LDiffA.
  sent.clear();
  push_key(true, 0, SDLK_w, KMOD_LCTRL);
  frames(2);   // typed in one frame, pressed in the next
  EXPECT_EQ(last(AK_J1_UP), -1);
  EXPECT_EQ(last(AK_LDIFFA), 1);
}

TEST_F(Input, ExtraButtonsForTheBoosterGripAndTheGenesisPad)
{
  struct Case { int kind; int port; SDLKey sym; uint32_t pad; int event; } cases[] = {
    { CK_GENESIS, 0, SDLK_z, 0, EV_S0_C },
    { CK_GENESIS, 0, SDLK_UNKNOWN, PAD_A, EV_S0_C },
    { CK_GENESIS, 1, SDLK_q, 0, EV_S0_C + 1 },
    { CK_BOOSTER_GRIP, 0, SDLK_z, 0, EV_G0_PIN9 },
    { CK_BOOSTER_GRIP, 0, SDLK_x, 0, EV_G0_PIN5 },
    { CK_BOOSTER_GRIP, 0, SDLK_UNKNOWN, PAD_B, EV_G0_PIN5 },
    { CK_BOOSTER_GRIP, 1, SDLK_e, 0, EV_G0_PIN5 + 2 },
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(c.event);
    port_kinds[0] = port_kinds[1] = CK_JOYSTICK;
    port_kinds[c.port] = c.kind;
    sent.clear();
    if(c.pad)
      push_key(true, c.pad == PAD_A ? SC_A : SC_B);
    else
      push_key(true, 0, c.sym);
    frame();
    EXPECT_EQ(last(c.event), 1);
    if(c.pad)
      push_key(false, c.pad == PAD_A ? SC_A : SC_B);
    else
      push_key(false, 0, c.sym);
    frames(2);
    EXPECT_EQ(last(c.event), 0);
  }
}

TEST_F(Input, MouseTurnsPaddlesAndTheirPadAxesSetThem)
{
  port_kinds[0] = port_kinds[1] = CK_PADDLES;
  push_motion(10, 3);
  frame();
  // Right turns toward the smaller resistance: 10 pixels x 5 x 500.
  EXPECT_EQ(events(true).back(), (Sent{ 1, AK_P0_RESISTANCE, 475000, true }));
  controller_input_set_sensitivity(10);
  push_motion(-4, 0);
  push_motion(-4, 0);
  frame();
  EXPECT_EQ(events(true).back().value, 475000 + 8 * 10 * 500);
  push_motion(-30000, 0);
  frame();
  EXPECT_EQ(events(true).back().value, 1000000);

  // Pad 1's first axis sets paddle 0 where it points; pads 2-4 paddles 1-3.
  struct Case { int pad; int value; int event; bool paddle; int expected; } cases[] = {
    { 0, 32767, AK_P0_RESISTANCE, true, 10000 },
    { 0, -32767, AK_P0_RESISTANCE, true, 1000000 },
    { 1, 16384, AK_P1_RESISTANCE, true, 257492 },  // 10000 + 16383 x 990000 / 65534
    { 2, 32767, AK_P2_RESISTANCE, false, 10000 },
    { 3, -32767, AK_P3_RESISTANCE, false, 1000000 },
  };
  for(const Case& c : cases)
  {
    sent.clear();
    push_joy_axis(0, c.value, c.pad);
    frame();
    const std::vector<Sent> e = events(c.paddle);
    int value = -1;
    for(const Sent& s : e)
      if(s.event == c.event)
        value = s.value;
    EXPECT_EQ(value, c.expected) << c.pad;
  }

  // Pad 1's analog stick (axis 2 by default) sets paddle 0 as well.
  push_joy_axis(0, 0, 0);
  sent.clear();
  push_joy_axis(2, 32767, 0);
  frame();
  EXPECT_EQ(paddle_sent(AK_P0_RESISTANCE), 10000);
  push_joy_axis(2, 0, 0);
  frame();

  // The handheld's analog stick (its pointer motion) sets paddle 0 where it leans,
  // 8 pixels a motion being full until a larger motion is seen; the joystick stays.
  input_set_pointer_stick(true);
  struct Lean { int dx; int expected; } leans[] = {
    { 8, 10000 }, { -8, 1000000 }, { -4, 752492 }, { 16, 10000 }, { 8, 257507 },
  };
  for(const Lean& l : leans)
  {
    sent.clear();
    push_motion(l.dx, 0);
    frame();
    EXPECT_EQ(paddle_sent(AK_P0_RESISTANCE), l.expected) << l.dx;
    EXPECT_EQ(last(AK_J1_RIGHT), -1) << l.dx;
    EXPECT_EQ(last(AK_J1_LEFT), -1) << l.dx;
  }
  // Centred (no motion), the paddle stays where it is.
  sent.clear();
  frames(2);
  EXPECT_EQ(paddle_sent(AK_P0_RESISTANCE), -1);

  // Without paddles the handheld's stick is the joystick it always was.
  port_kinds[0] = port_kinds[1] = CK_JOYSTICK;
  sent.clear();
  push_motion(10, 0);
  frame();
  for(const Sent& e : events(true))
    EXPECT_NE(e.event, AK_P0_RESISTANCE);
  EXPECT_EQ(last(AK_J1_RIGHT), 1);
  controller_input_set_sensitivity(5);
}

TEST_F(Input, DesktopKeysMoveSwapAndRefuseTheFrontendsOwn)
{
  port_kinds[0] = CK_KEYBOARD;
  // A free key moves a row; the old key is free again (typed, not played).
  EXPECT_EQ(controller_set_key(CK_KEY_P2, SDLK_i), CK_KEY_COUNT);
  EXPECT_EQ(controller_set_key(CK_KEY_K0 + 4, SDLK_k), CK_KEY_COUNT);
  // A key another row plays on: the rows swap keys.
  EXPECT_EQ(controller_set_key(CK_KEY_EXTRA, SDLK_d), CK_KEY_P2 + 3);
  EXPECT_EQ(controller_key(CK_KEY_P2 + 3), SDLK_z);
  // The frontend's own keys and no key at all are refused, nothing changes.
  for(int sym : { int(SDLK_ESCAPE), int(SDLK_F5), int(SDLK_UP), int(SDLK_SPACE), 0, int(SDLK_LAST) })
    EXPECT_EQ(controller_set_key(CK_KEY_P2 + 1, sym), -1) << sym;
  EXPECT_EQ(controller_key(CK_KEY_P2 + 1), SDLK_s);

  struct Case { SDLKey sym; int event; } cases[] = {
    { SDLK_i, AK_J1_UP }, { SDLK_k, EV_K0_1 + 4 }, { SDLK_z, AK_J1_RIGHT }, { SDLK_s, AK_J1_DOWN },
  };
  for(const Case& c : cases)
  {
    sent.clear();
    push_key(true, 0, c.sym);
    frame();
    EXPECT_EQ(last(c.event), 1) << c.sym;
    push_key(false, 0, c.sym);
    frame();
    EXPECT_EQ(last(c.event), 0) << c.sym;
  }
  // W and 5 left their rows: typed characters now.
  sent.clear();
  push_key(true, 0, SDLK_w, KMOD_NONE, 'w');
  push_key(true, 0, SDLK_5, KMOD_NONE, '5');
  frames(2);
  EXPECT_EQ(last(AK_J1_UP), -1);
  EXPECT_EQ(last(EV_K0_1 + 4), -1);
  controller_keys_defaults();
  EXPECT_EQ(controller_key(CK_KEY_P2), SDLK_w);
}

TEST_F(Input, WheelTurnsThroughItsGrayCodeFromKeysAndMouse)
{
  port_kinds[0] = CK_DRIVING;
  port_kinds[1] = CK_DRIVING;
  std::vector<int> codes;
  auto code = [&](int event) { return last(event); };
  push_key(true, SC_LEFT);        // the d-pad's left: J0_Left (after the swap)
  frame();
  for(int i = 0; i < 8; ++i)
  {
    codes.push_back(code(EV_D0_CODE));
    frame();
  }
  // A step on the first frame, then one every second frame: 0 -> 2 -> 3 -> 1 -> 0.
  EXPECT_EQ(codes, (std::vector<int>{ 2, 2, 3, 3, 1, 1, 0, 0 }));
  push_key(false, SC_LEFT);
  frames(3);

  // The mouse: 40 units a step (8 pixels at sensitivity 5), at most a step a frame;
  // from position 3 (code 2), where the release a frame late left the wheel.
  codes.clear();
  for(int i = 0; i < 4; ++i)
  {
    push_motion(8, 0);
    frame();
    codes.push_back(code(EV_D0_CODE));
  }
  push_motion(200, 0);
  frame();
  codes.push_back(code(EV_D0_CODE));
  frame();
  codes.push_back(code(EV_D0_CODE));
  frame();
  codes.push_back(code(EV_D0_CODE));
  EXPECT_EQ(codes, (std::vector<int>{ 0, 1, 3, 2, 0, 1, 1 }));

  // The right wheel from player 2's keys; fire from the d-pad's X on the left.
  sent.clear();
  push_key(true, 0, SDLK_d);
  push_key(true, SC_X);
  frame();
  EXPECT_EQ(last(EV_D1_CODE), 1);
  EXPECT_EQ(last(EV_D0_FIRE), 1);
}

TEST_F(Input, MouseMovesTrakBallsAndMiceOnBothAxes)
{
  port_kinds[0] = CK_ATARIMOUSE;
  push_motion(3, -2);
  push_button(true, 3);
  frame();
  EXPECT_EQ(last(EV_M0_X), 3);
  EXPECT_EQ(last(EV_M0_Y), -2);
  EXPECT_EQ(last(EV_M0_BUTTON2), 1);
  push_button(false, 3);
  push_key(true, SC_DOWN);       // the d-pad moves it too, a count a frame
  frame();
  frame();
  EXPECT_EQ(last(EV_M0_Y), 0);
  EXPECT_EQ(last(EV_M0_BUTTON2), 0);
  push_key(false, SC_DOWN);
  frames(2);

  port_kinds[0] = CK_JOYSTICK;
  port_kinds[1] = CK_TRAKBALL;
  sent.clear();
  push_key(true, 0, SDLK_a);
  frames(2);
  EXPECT_EQ(last(EV_M1_X), -2);
}
}  // namespace

