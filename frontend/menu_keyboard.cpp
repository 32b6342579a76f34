#include "menu_keyboard.hpp"

#include "browser.hpp"
#include "frontend.hpp"
#include "gamefiles.hpp"
#include "input.hpp"
#include "vkeyboard.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int gItem = KM_LOAD;
int gSet = MAP_NORMAL;
bool gKeyboardOpen = false;

// The working copy of the three sets, filled when the menu opens.
int32_t gCopy[MAP_COUNT][BTN_COUNT];

// The pad button each row 2..16 edits, labelled by what the player presses. The d-pad
// reaches the mapping through the JOY_ entries and the analog stick through UP..LEFT
// unless they are swapped (psp_reverse_analog), so the rows "Up".."Right" and
// "Stick Up".."Stick Rt" edit whichever entries those inputs use now. SELECT and START
// have no row: they always open the main menu and the virtual keyboard.
const int kRowButton[15] = {
  BTN_JOY_UP, BTN_JOY_DOWN, BTN_JOY_LEFT, BTN_JOY_RIGHT, BTN_X, BTN_A, BTN_Y, BTN_B,
  BTN_LTRIGGER, BTN_RTRIGGER, BTN_JOY_FIRE, BTN_UP, BTN_DOWN, BTN_LEFT, BTN_RIGHT,
};

int row_button(int row)
{
  const int b = kRowButton[row];
  if(!frontend_settings.psp_reverse_analog)
    return b;
  if(b >= BTN_JOY_UP && b <= BTN_JOY_LEFT)
    return b - BTN_JOY_UP;
  return b <= BTN_LEFT ? b + BTN_JOY_UP : b;
}

bool is_row(int item) { return item >= KM_FIRST_ROW && item <= KM_LAST_ROW; }

void fill_copy()
{
  std::memcpy(gCopy, key_map, sizeof(gCopy));
}

// The L and R sets follow the normal set's trigger entries: a button that switches sets
// in the normal set does the same in the other two.
void copy_trigger_entries()
{
  for(int i = 0; i < BTN_COUNT; ++i)
    if(gCopy[MAP_NORMAL][i] == AK_L_MAPPING || gCopy[MAP_NORMAL][i] == AK_R_MAPPING)
      gCopy[MAP_L][i] = gCopy[MAP_R][i] = gCopy[MAP_NORMAL][i];
}

void apply_copy()
{
  copy_trigger_entries();
  std::memcpy(key_map, gCopy, sizeof(gCopy));
}

void hotkeys_back(int32_t sets[MAP_COUNT][BTN_COUNT])
{
  for(int s = 0; s < MAP_COUNT; ++s)
    for(int i = 0; i < BTN_COUNT; ++i)
      if(default_key_map[s][i] >= AK_C_FPS && default_key_map[s][i] <= AK_C_SCREEN)
        sets[s][i] = default_key_map[s][i];
}

// Normal -> L -> R -> normal for +1, the reverse for -1.
void step_set(int step)
{
  copy_trigger_entries();
  gSet = (gSet + (step > 0 ? 1 : MAP_COUNT - 1)) % MAP_COUNT;
}

void skin_value(char* text, int size)
{
  std::string name = vkbd_skin_name(vkbd_skin_index());
  if(!name.empty() && name.back() == '/')
    name.pop_back();
  if(name.size() > 29)
    name.resize(29);
  std::snprintf(text, std::size_t(size), "%s", name.c_str());
}

void mapping_value(char* text, int size)
{
  static const char* const kNames[MAP_COUNT] = { "standard", "left", "right" };
  std::snprintf(text, std::size_t(size), "%s", kNames[gSet]);
}

template<int Row>
void row_value(char* text, int size)
{
  key_value_text(gCopy[gSet][row_button(Row)], text, size);
}

MenuResult skin_act(int step)
{
  // The new skin's images replace the old ones only when all of them loaded.
  if(vkbd_step_skin(step > 0 ? 1 : -1) != 0)
    menu_message(keyboard_menu_screen(), "Can't load skin !", menu_red());
  return MENU_STAY;
}

MenuResult mapping_act(int step)
{
  step_set(step);
  return MENU_STAY;
}

// RIGHT and LEFT step the entry through -3..38; X and B leave it.
template<int Row>
MenuResult row_act(int step)
{
  int32_t& v = gCopy[gSet][row_button(Row)];
  if(step != 0)
    v = menu_wrap(v, step, AK_R_MAPPING, AK_COUNT - 1);
  return MENU_STAY;
}

void loaded()
{
  fill_copy();
  gSet = MAP_NORMAL;
}

int apply_and_save()
{
  apply_copy();
  return save_keyboard_file();
}

MenuResult load_act(int) { return menu_load_file(keyboard_menu_screen(), FILE_TYPE_KBD, loaded); }
MenuResult save_act(int) { return menu_save_file(keyboard_menu_screen(), apply_and_save); }

// The commands go back into the current sets and into the working copy, whose other
// edits stay.
MenuResult hotkeys_act(int)
{
  menu_show_message(keyboard_menu_screen(), "Set Hotkeys !", menu_red());
  set_hotkeys();
  hotkeys_back(gCopy);
  frontend_sleep(1000000);
  return MENU_STAY;
}

MenuResult reset_act(int)
{
  menu_show_message(keyboard_menu_screen(), "Reset Keyboard !", menu_red());
  key_map_defaults();
  frontend_sleep(1000000);
  fill_copy();
  return MENU_STAY;
}

// While the virtual keyboard is open it reads the pad: a console key's character goes
// into the current row, its SELECT or START closes it.
void keyboard_read(const PadState& pad)
{
  const int code = vkbd_decode(pad);
  if(code == VK_SELECT || code == VK_START)
  {
    gKeyboardOpen = false;
    pad_wait_release();
    return;
  }
  const int key = console_key_for_code(code);
  if(key >= 0 && is_row(gItem))
    gCopy[gSet][row_button(gItem - KM_FIRST_ROW)] = key;
}

bool special_buttons(const PadState& pad, MenuResult* result)
{
  *result = MENU_STAY;
  if(gKeyboardOpen)
    keyboard_read(pad);
  else if(pad.buttons & PAD_START)
  {
    if(!is_row(gItem))
      gItem = KM_FIRST_ROW;
    gKeyboardOpen = true;
    vkbd_prime(pad);
  }
  else if(pad.buttons & (PAD_LTRIGGER | PAD_RTRIGGER))
  {
    step_set(pad.buttons & PAD_RTRIGGER ? +1 : -1);
    pad_wait_release();
  }
  else
    return false;
  return true;
}

uint16_t item_colour(int item)
{
  return item == KM_MAPPING ? map_color(0, 255, 0) : map_color(128, 128, 255);
}

void draw_keyboard(const MenuLayout&)
{
  if(!gKeyboardOpen)
    return;
  vkbd_place(-10, -50);
  vkbd_draw(1);
}

void enter()
{
  gKeyboardOpen = false;
  fill_copy();
}

#define ROW(n, label) { label, row_value<n>, 12, row_act<n>, n == 14 }
const MenuItem kItems[KM_ITEM_COUNT] = {
  { "Skin     :", skin_value, 0, skin_act, false },
  { "Mapping  :", mapping_value, 20, mapping_act, false },
  ROW(0, "Up       :"), ROW(1, "Down     :"), ROW(2, "Left     :"), ROW(3, "Right    :"),
  ROW(4, "X        :"), ROW(5, "A        :"), ROW(6, "Y        :"), ROW(7, "B        :"),
  ROW(8, "LTrigger :"), ROW(9, "RTrigger :"), ROW(10, "JoyFire  :"), ROW(11, "Stick Up :"),
  ROW(12, "Stick Dn :"), ROW(13, "Stick Lt :"), ROW(14, "Stick Rt :"),
  { "Load Keyboard", nullptr, 0, load_act, false },
  { "Save Keyboard", nullptr, 0, save_act, false },
  { "Set Hotkeys", nullptr, 0, hotkeys_act, false },
  { "Reset Keyboard", nullptr, 0, reset_act, false },
  { "Back to Menu", nullptr, 0, menu_apply_act, false },
};
#undef ROW

}  // namespace

void key_value_text(int32_t value, char* text, int size)
{
  const std::size_t n = std::size_t(size);
  if(value >= 0 && value < AK_COUNT)
    std::snprintf(text, n, "%s", atari_key_names[value]);
  else if(value == AK_UNASSIGNED)
    std::snprintf(text, n, "UNASSIGNED");
  else if(value == AK_L_MAPPING)
    std::snprintf(text, n, "L MAPPING");
  else if(value == AK_R_MAPPING)
    std::snprintf(text, n, "R MAPPING");
  else
    std::snprintf(text, n, "KEY %d", int(value));
}

void set_hotkeys()
{
  hotkeys_back(key_map);
}

MenuScreen keyboard_menu_screen()
{
  MenuScreen s = menu_screen(kItems, KM_ITEM_COUNT, &gItem, 360, 120);
  s.colour = item_colour;
  s.extra = draw_keyboard;
  s.buttons = special_buttons;
  s.enter = enter;
  s.apply = apply_copy;
  return s;
}

int keyboard_menu()
{
  const int r = menu_run(keyboard_menu_screen());
  gKeyboardOpen = false;
  return r;
}

int keyboard_menu_item() { return gItem; }
void keyboard_menu_set_item(int item) { gItem = item >= 0 && item < KM_ITEM_COUNT ? item : KM_LOAD; }
int keyboard_menu_set() { return gSet; }
void keyboard_menu_show_set(int set) { gSet = set >= 0 && set < MAP_COUNT ? set : MAP_NORMAL; }
