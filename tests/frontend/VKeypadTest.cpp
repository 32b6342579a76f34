// The virtual keyboard's keypad skin: the cursor's moves, the keys it holds for the game
// through X (pressed and released as X is), the switch between two ports' keypads,
// START and SELECT, and the picture it draws.
#include <gtest/gtest.h>

#include <vector>

#include "MenuDriver.hpp"
#include "controller_input.hpp"
#include "core_port.hpp"
#include "frontend.hpp"
#include "vkeypad.hpp"

namespace {

struct Sent
{
  int event, value;
  bool operator==(const Sent& o) const { return event == o.event && value == o.value; }
};
std::ostream& operator<<(std::ostream& os, const Sent& s) { return os << "{" << s.event << " = " << s.value << "}"; }

std::vector<Sent> sent;
int kinds[2] = { CK_KEYBOARD, CK_JOYSTICK };
void rec_event(int e, int v) { sent.push_back({ e, v }); }
int rec_controller(int port) { return kinds[port & 1]; }

PadState pad(uint32_t buttons)
{
  PadState p = {};
  p.buttons = buttons;
  return p;
}

class VKeypad : public ::testing::Test
{
  protected:
    void SetUp() override
    {
      CorePort port = {};
      port.set_event = rec_event;
      port.controller_type = rec_controller;
      mySaved = set_core_port(port);
      kinds[0] = CK_KEYBOARD;
      kinds[1] = CK_JOYSTICK;
      sent.clear();
    }
    void TearDown() override
    {
      vkeypad_close();
      set_core_port(mySaved);
    }
    // A press of buttons from rest, then rest again.
    int tap(uint32_t buttons)
    {
      const int r = vkeypad_step(pad(buttons), 0);
      vkeypad_step(pad(0), 0);
      return r;
    }
    CorePort mySaved;
};

TEST_F(VKeypad, OpensOnTheKeypadsPortWithTheCursorOnFive)
{
  struct Case { int left, right; bool wanted; int port; } cases[] = {
    { CK_KEYBOARD, CK_JOYSTICK, true, 0 },
    { CK_JOYSTICK, CK_KEYBOARD, true, 1 },
    { CK_KEYBOARD, CK_KEYBOARD, true, 0 },
    { CK_PADDLES, CK_JOYSTICK, false, 0 },
  };
  for(const Case& c : cases)
  {
    kinds[0] = c.left;
    kinds[1] = c.right;
    EXPECT_EQ(vkeypad_wanted(), c.wanted);
    vkeypad_open(pad(PAD_START));
    EXPECT_TRUE(vkeypad_shown());
    EXPECT_EQ(vkeypad_port(), c.port);
    EXPECT_EQ(vkeypad_cursor(), 4);
    // The START that opened it is still held: not a press.
    EXPECT_EQ(vkeypad_step(pad(PAD_START), 0), VKP_NONE);
    vkeypad_close();
    EXPECT_FALSE(vkeypad_shown());
  }
  EXPECT_TRUE(sent.empty());
}

TEST_F(VKeypad, TheDpadMovesTheCursorAKeyAPressAndWraps)
{
  vkeypad_open(pad(0));
  struct Step { uint32_t press; int cursor; } steps[] = {
    { PAD_RIGHT, 5 }, { PAD_RIGHT, 3 }, { PAD_UP, 0 }, { PAD_UP, 9 }, { PAD_LEFT, 11 },
    { PAD_DOWN, 2 }, { PAD_DOWN, 5 }, { PAD_DOWN | PAD_LEFT, 7 },
  };
  for(const Step& s : steps)
  {
    tap(s.press);
    EXPECT_EQ(vkeypad_cursor(), s.cursor) << s.press;
  }
  // Held, the d-pad does not repeat.
  vkeypad_step(pad(PAD_RIGHT), 0);
  vkeypad_step(pad(PAD_RIGHT), 0);
  EXPECT_EQ(vkeypad_cursor(), 8);
  EXPECT_TRUE(sent.empty());
}

TEST_F(VKeypad, XHoldsTheKeyUnderTheCursorForTheGame)
{
  kinds[1] = CK_KEYBOARD;
  vkeypad_open(pad(0));
  vkeypad_step(pad(PAD_X), 0);                 // 5 down
  vkeypad_step(pad(PAD_X), 0);                 // still down: nothing new
  vkeypad_step(pad(PAD_X | PAD_RIGHT), 0);     // moving with X held: 5 up, 6 down
  vkeypad_step(pad(0), 0);                     // 6 up
  vkeypad_step(pad(0), PAD_X);                 // a tap between two frames: 6 for a frame
  vkeypad_step(pad(0), 0);
  vkeypad_step(pad(PAD_X), 0);                 // 6 down, then the trigger turns to the
  vkeypad_step(pad(PAD_X | PAD_RTRIGGER), 0);  // right keypad: 6 up there on the left
  vkeypad_step(pad(0), 0);
  const std::vector<Sent> want = {
    { EV_K0_1 + 4, 1 }, { EV_K0_1 + 4, 0 }, { EV_K0_1 + 5, 1 }, { EV_K0_1 + 5, 0 },
    { EV_K0_1 + 5, 1 }, { EV_K0_1 + 5, 0 },
    { EV_K0_1 + 5, 1 }, { EV_K0_1 + 5, 0 }, { EV_K1_1 + 5, 1 }, { EV_K1_1 + 5, 0 },
  };
  EXPECT_EQ(sent, want);
  EXPECT_EQ(vkeypad_port(), 1);

  // START and SELECT let the held key go and say what follows.
  sent.clear();
  vkeypad_step(pad(PAD_X), 0);
  EXPECT_EQ(vkeypad_step(pad(PAD_X | PAD_START), 0), VKP_CLOSE);
  EXPECT_EQ((std::vector<Sent>{ { EV_K1_1 + 5, 1 }, { EV_K1_1 + 5, 0 } }), sent);
  vkeypad_open(pad(0));
  EXPECT_EQ(vkeypad_step(pad(0), PAD_SELECT), VKP_MENU);
}

TEST_F(VKeypad, OneKeypadOnlyTheTriggersStayOnIt)
{
  vkeypad_open(pad(0));
  tap(PAD_LTRIGGER);
  tap(PAD_RTRIGGER);
  EXPECT_EQ(vkeypad_port(), 0);
}

TEST_F(VKeypad, DrawsTwelveKeysWithTheCursorAndTheHeldKeyMarked)
{
  const std::string home = testpaths::makeTempDir("vkeypad");
  ASSERT_TRUE(menutest::open_screen(home));
  vkeypad_open(pad(0));
  tap(PAD_DOWN);                       // the cursor on 8
  vkeypad_step(pad(PAD_X), 0);
  vkeypad_step(pad(0), 0);
  tap(PAD_UP);                         // back on 5, nothing held
  screen_fill(0);
  vkeypad_draw();
  const uint16_t cyan = map_color(0, 255, 255), grey = map_color(200, 200, 200);
  for(int key = 0; key < 12; ++key)
  {
    int x, y;
    vkeypad_key_box(key, &x, &y);
    EXPECT_GE(x, 600);
    EXPECT_LE(x + VKEYPAD_KEY_W, 790);
    EXPECT_LE(y + VKEYPAD_KEY_H, 415);
    // A corner of the key's face (away from its label).
    EXPECT_EQ(screen_colour_at(x + 2, y + 2), key == 4 ? cyan : grey) << key;
    // The label in black in its middle.
    int dark = 0;
    for(int j = 0; j < VKEYPAD_KEY_H; ++j)
      for(int i = 0; i < VKEYPAD_KEY_W; ++i)
        dark += screen_colour_at(x + i, y + j) == map_color(0, 0, 0);
    EXPECT_GT(dark, 5) << key;
  }
  // A held key is yellow.
  vkeypad_step(pad(PAD_X), 0);
  vkeypad_draw();
  int x, y;
  vkeypad_key_box(4, &x, &y);
  EXPECT_EQ(screen_colour_at(x + 2, y + 2), map_color(255, 255, 0));
  vkeypad_close();
  frontend_set_clock(nullptr, nullptr);
  EXPECT_EQ(chdir("/"), 0);
  testpaths::removeTree(home);
}

}  // namespace
