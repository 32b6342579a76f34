#include "menu_controllers.hpp"

#include "core_port.hpp"
#include "frontend.hpp"
#include "controller_input.hpp"

#include <cstdio>
#include <cstring>

const char* const controller_choice_names[CTL_CHOICE_COUNT] = {
  "", "JOYSTICK", "PADDLES", "KEYBOARD", "DRIVING", "BOOSTER-GRIP", "GENESIS",
  "TRAKBALL", "ATARIMOUSE", "AMIGAMOUSE", "SAVEKEY", "ATARIVOX",
};

namespace {

int gItem = CTL_LEFT;
// The choices and the game they were made for (a new game starts on Auto).
int gChoice[2] = { 0, 0 };
char gGame[FRONTEND_PATH_MAX] = "";
// The working copy of the screen: choices and sensitivity.
int gCopy[3] = { 0, 0, 5 };

// Names as the screen shows them.
const char* const kShown[CK_COUNT] = {
  "Booster grip", "Driving", "Keypad", "Paddles", "Joystick", "Genesis pad", "SaveKey",
  "AtariVox", "Trak-Ball", "ST mouse", "Amiga mouse",
};

int kind_of_choice(int choice)
{
  for(int k = 0; k < CK_COUNT; ++k)
    if(std::strcmp(controller_kind_names[k], controller_choice_names[choice]) == 0)
      return k;
  return -1;
}

void forget_other_game()
{
  if(std::strcmp(gGame, frontend_settings.game_name) == 0)
    return;
  copy_field(gGame, frontend_settings.game_name);
  gChoice[0] = gChoice[1] = 0;
}

void fill_copy()
{
  forget_other_game();
  gCopy[0] = gChoice[0];
  gCopy[1] = gChoice[1];
  gCopy[2] = controller_input_sensitivity();
}

void apply_copy()
{
  for(int port = 0; port < 2; ++port)
    if(gCopy[port] != gChoice[port])
      set_controller_choice(port, gCopy[port]);
  controller_input_set_sensitivity(gCopy[2]);
}

void port_value(int port, char* text, int size)
{
  if(gCopy[port] != 0)
  {
    std::snprintf(text, std::size_t(size), "%s", kShown[kind_of_choice(gCopy[port])]);
    return;
  }
  const int kind = core_port().controller_type(port);
  std::snprintf(text, std::size_t(size), "Auto (%s)", kind >= 0 && kind < CK_COUNT ? kShown[kind] : "none");
}
void left_value(char* text, int size) { port_value(0, text, size); }
void right_value(char* text, int size) { port_value(1, text, size); }
void sensitivity_value(char* text, int size) { std::snprintf(text, std::size_t(size), "%d", gCopy[2]); }

MenuResult left_act(int step) { gCopy[0] = menu_wrap(gCopy[0], step, 0, CTL_CHOICE_COUNT - 1); return MENU_STAY; }
MenuResult right_act(int step) { gCopy[1] = menu_wrap(gCopy[1], step, 0, CTL_CHOICE_COUNT - 1); return MENU_STAY; }
MenuResult sensitivity_act(int step) { gCopy[2] = menu_limit(gCopy[2], step, 1, 10); return MENU_STAY; }

// The keys of the kinds the ports hold (or are about to hold).
void draw_keys(const MenuLayout& layout)
{
  const uint16_t colour = map_color(128, 128, 128);
  int y = layout.y[CTL_BACK] + 2 * cell_height;
  const char* const lines[] = {
    "Keypad: left 1-9 0 - = (number row), right 1-9 0 * . (numeric keypad)",
    "Player 2: W A S D, fire Left Shift; the second game pad",
    "Booster grip, Genesis C: Z X (left), Q E (right); pad A B (left)",
    "Mouse: paddles, driving, trak-ball, mice; grabbed while one plays",
    "Paddles: the d-pad, the mouse, a pad's first axis (pads 1-4)",
  };
  for(const char* line : lines)
  {
    draw_text(2 * cell_width, y, line, colour);
    y += cell_height;
  }
}

const MenuItem kItems[CTL_ITEM_COUNT] = {
  { "Left controller   :", left_value, 22, left_act, false },
  { "Right controller  :", right_value, 22, right_act, false },
  { "Mouse sensitivity :", sensitivity_value, 4, sensitivity_act, true },
  { "Back to Menu", nullptr, 0, menu_apply_act, false },
};

}  // namespace

int controller_choice(int port)
{
  forget_other_game();
  return gChoice[port & 1];
}

void set_controller_choice(int port, int choice)
{
  forget_other_game();
  if(choice < 0 || choice >= CTL_CHOICE_COUNT)
    return;
  gChoice[port & 1] = choice;
  core_port().set_controller(port & 1, controller_choice_names[choice]);
}

int controllers_menu()
{
  MenuScreen s = menu_screen(kItems, CTL_ITEM_COUNT, &gItem, 360, 200);
  s.enter = fill_copy;
  s.apply = apply_copy;
  s.extra = draw_keys;
  s.leave = menu_clear_twice;
  return menu_run(s);
}
