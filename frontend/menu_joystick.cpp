/*
 * Lets the player change six joystick settings without touching the live ones until they are
 * applied. Opening the screen copies the fields named in kFields from frontend_settings into
 * gCopy; the item callbacks show and step gCopy, and apply_copy writes it back. Loading and
 * resetting change the settings first and then refill gCopy, so a later apply does not put old
 * values back. The item number indexes kItems, kFields and gCopy alike, so all three must keep the
 * order of the JM_ enum.
 */
#include "menu_joystick.hpp"

#include "browser.hpp"
#include "frontend.hpp"
#include "gamefiles.hpp"
#include "input.hpp"

#include <cstdio>

namespace {

int gItem = JM_LOAD;

// The edited values, in item order, and their ranges. The auto-fire mode is applied on
// its own (set_auto_fire).
const MenuField kFields[JM_LOAD] = {
  { &FrontendSettings::active_player, 0, 1 },
  { &FrontendSettings::psp_reverse_analog, 0, 1 },
  { &FrontendSettings::atari_auto_fire_period, 0, 19 },
  { &FrontendSettings::auto_fire_mode, 0, 1 },
  { &FrontendSettings::atari_paddle_enable, 0, 1 },
  { &FrontendSettings::atari_paddle_speed, 1, 3 },
};
int32_t gCopy[JM_LOAD];   // the working copy, filled when the menu opens

void fill_copy()
{
  menu_fill_copy(kFields, JM_LOAD, gCopy);
}

void apply_copy()
{
  const int32_t mode = gCopy[JM_FIRE_MODE];
  // menu_store_copy writes all six fields, so the mode's slot holds the live value during the
  // store and the setting keeps its old mode for the comparison below. With live mode 0 and edited
  // mode 1, the slot goes 1, 0, 1 and set_auto_fire(1) runs; storing 1 directly would make the two
  // equal and skip that call.
  gCopy[JM_FIRE_MODE] = frontend_settings.auto_fire_mode;
  menu_store_copy(kFields, JM_LOAD, gCopy);
  gCopy[JM_FIRE_MODE] = mode;
  // Through set_auto_fire, which lets go of a fire key the auto-fire holds down.
  if(mode != frontend_settings.auto_fire_mode)
    set_auto_fire(mode);
}

void player_value(char* text, int size) { std::snprintf(text, std::size_t(size), "player %d", int(gCopy[JM_PLAYER]) + 1); }
void swap_value(char* text, int size) { menu_yes_no(text, size, gCopy[JM_SWAP_ANALOG]); }
// The period counts from 0; shown from 1.
void period_value(char* text, int size) { std::snprintf(text, std::size_t(size), "%d", int(gCopy[JM_FIRE_PERIOD]) + 1); }
void fire_mode_value(char* text, int size) { menu_yes_no(text, size, gCopy[JM_FIRE_MODE]); }
void paddle_value(char* text, int size) { menu_yes_no(text, size, gCopy[JM_PADDLE]); }
void paddle_speed_value(char* text, int size) { std::snprintf(text, std::size_t(size), "%d", int(gCopy[JM_PADDLE_SPEED])); }

// Item i's value one step on, wrapping around its range.
MenuResult wrap(int i, int step)
{
  gCopy[i] = menu_wrap(gCopy[i], step, kFields[i].lo, kFields[i].hi);
  return MENU_STAY;
}

MenuResult player_act(int step) { return wrap(JM_PLAYER, step); }
MenuResult swap_act(int step) { return wrap(JM_SWAP_ANALOG, step); }
MenuResult period_act(int step)
{
  // Stepped with menu_limit instead of wrap(), within the stored range 0..19, which period_value
  // shows as 1..20.
  gCopy[JM_FIRE_PERIOD] = menu_limit(gCopy[JM_FIRE_PERIOD], step, kFields[JM_FIRE_PERIOD].lo, kFields[JM_FIRE_PERIOD].hi);
  return MENU_STAY;
}
MenuResult fire_mode_act(int step) { return wrap(JM_FIRE_MODE, step); }
MenuResult paddle_act(int step) { return wrap(JM_PADDLE, step); }
MenuResult paddle_speed_act(int step) { return wrap(JM_PADDLE_SPEED, step); }

int apply_and_save()
{
  // The edits are applied first because save_joystick_file takes no arguments and cannot see
  // gCopy; they are then live even if the menu is left by discarding.
  apply_copy();
  return save_joystick_file();
}

MenuResult load_act(int) { return menu_load_file(joystick_menu_screen(), FILE_TYPE_JOY, fill_copy); }
MenuResult save_act(int) { return menu_save_file(joystick_menu_screen(), apply_and_save); }

void reset_joystick()
{
  menu_show_message(joystick_menu_screen(), "Reset joystick !", menu_red());
  joystick_defaults();
  // Refilled after the defaults are set; otherwise the next apply would write the edits from
  // before the reset over them.
  fill_copy();
  frontend_sleep(1000000);
}

MenuResult reset_act(int)
{
  reset_joystick();
  return MENU_STAY;
}


const MenuItem kItems[JM_ITEM_COUNT] = {
  { "Active Joystick    :", player_value, 10, player_act, false },
  { "Swap Analog/Cursor :", swap_value, 4, swap_act, false },
  { "Auto fire period   :", period_value, 7, period_act, false },
  { "Auto fire mode     :", fire_mode_value, 4, fire_mode_act, true },
  { "Atari paddle       :", paddle_value, 4, paddle_act, false },
  { "Atari paddle speed :", paddle_speed_value, 10, paddle_speed_act, true },
  { "Load joystick", nullptr, 0, load_act, false },
  { "Save joystick", nullptr, 0, save_act, false },
  { "Reset joystick", nullptr, 0, reset_act, true },
  { "Back to Menu", nullptr, 0, menu_apply_act, false },
};

}  // namespace

MenuScreen joystick_menu_screen()
{
  MenuScreen s = menu_screen(kItems, JM_ITEM_COUNT, &gItem, 360, 200);
  s.reset = reset_joystick;   // RTRIGGER resets this menu's options, not the settings
  s.enter = fill_copy;
  s.apply = apply_copy;
  s.leave = menu_clear_twice;
  return s;
}

int joystick_menu()
{
  return menu_run(joystick_menu_screen());
}

int joystick_menu_item() { return gItem; }
void joystick_menu_set_item(int item) { gItem = item >= 0 && item < JM_ITEM_COUNT ? item : JM_LOAD; }
