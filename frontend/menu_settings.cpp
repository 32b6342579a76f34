/*
 * Edits frontend settings in a scratch array and gives the generic menu code a table of callbacks
 * to show and change them. Opening the screen runs fill_copy; from then on the text callbacks read
 * gCopy and the step callbacks change it, until apply_copy stores it in frontend_settings. The SM_
 * constants below SM_LOAD index kFields, gCopy and kItems alike, so all three must keep the same
 * order. A reset instead writes frontend_settings directly and then refills the copy.
 */
#include "menu_settings.hpp"

#include "browser.hpp"
#include "frontend.hpp"
#include "gamefiles.hpp"
#include "menu_cartridge.hpp"

#include <cstdio>

namespace {

int gItem = SM_LOAD;

// The edited values, in item order, and their ranges.
const MenuField kFields[SM_LOAD] = {
  { &FrontendSettings::atari_snd_enable, 0, 1 },
  { &FrontendSettings::atari_view_fps, 0, 1 },
  { &FrontendSettings::atari_speed_limiter, 0, 60 },
  { &FrontendSettings::psp_skip_max_frame, 0, 25 },
  { &FrontendSettings::atari_render_mode, 0, 1 },
  { &FrontendSettings::atari_flicker_mode, 0, 3 },
  { &FrontendSettings::ffwd_speed, 0, 10 },
  { &FrontendSettings::run_ahead, 0, 2 },
  { &FrontendSettings::start_last, 0, 1 },
};
int32_t gCopy[SM_LOAD];   // the working copy, filled when the menu opens

void fill_copy()
{
  menu_fill_copy(kFields, SM_LOAD, gCopy);
}

void apply_copy()
{
  menu_store_copy(kFields, SM_LOAD, gCopy);
  // Restarts the skip count, so one begun under the old values does not run on under the new ones.
  frontend_settings.skip_countdown = 0;
}

void sound_value(char* text, int size) { menu_yes_no(text, size, gCopy[SM_SOUND]); }
void fps_value(char* text, int size) { menu_yes_no(text, size, gCopy[SM_FPS]); }
void speed_value(char* text, int size)
{
  // Zero belongs to the 0..60 range but is shown as a word: one step up from 60 wraps to 0 and
  // reads "no".
  if(gCopy[SM_SPEED_LIMITER] == 0)
    std::snprintf(text, std::size_t(size), "no");
  else
    std::snprintf(text, std::size_t(size), "%d fps", int(gCopy[SM_SPEED_LIMITER]));
}
void skip_value(char* text, int size) { std::snprintf(text, std::size_t(size), "%d", int(gCopy[SM_SKIP_FRAME])); }
void render_value(char* text, int size) { std::snprintf(text, std::size_t(size), "%s", gCopy[SM_RENDER] ? "x25" : "normal"); }
void flicker_value(char* text, int size)
{
  static const char* const kNames[4] = { "none", "simple", "average", "phosphor" };
  // The clamp keeps the index within the four names even when the stored setting is out of range.
  std::snprintf(text, std::size_t(size), "%s", kNames[menu_clamp(gCopy[SM_FLICKER], 0, 3)]);
}

void ffwd_value(char* text, int size)
{
  if(gCopy[SM_FFWD] == 0)
    std::snprintf(text, std::size_t(size), "max");
  else
    std::snprintf(text, std::size_t(size), "x%d", int(gCopy[SM_FFWD]));
}
void run_ahead_value(char* text, int size)
{
  if(gCopy[SM_RUN_AHEAD] == 0)
    std::snprintf(text, std::size_t(size), "off");
  else
    std::snprintf(text, std::size_t(size), "%d frame%s", int(gCopy[SM_RUN_AHEAD]), gCopy[SM_RUN_AHEAD] > 1 ? "s" : "");
}

// Item i's value one step on, wrapping around its range.
MenuResult wrap(int i, int step)
{
  gCopy[i] = menu_wrap(gCopy[i], step, kFields[i].lo, kFields[i].hi);
  return MENU_STAY;
}

MenuResult sound_act(int step) { return wrap(SM_SOUND, step); }
MenuResult fps_act(int step) { return wrap(SM_FPS, step); }
MenuResult speed_act(int step) { return wrap(SM_SPEED_LIMITER, step); }
MenuResult skip_act(int step)
{
  gCopy[SM_SKIP_FRAME] = menu_limit(gCopy[SM_SKIP_FRAME], step, kFields[SM_SKIP_FRAME].lo, kFields[SM_SKIP_FRAME].hi);
  return MENU_STAY;
}
MenuResult render_act(int step) { return wrap(SM_RENDER, step); }
MenuResult flicker_act(int step) { return wrap(SM_FLICKER, step); }
// x2 .. x10, then as fast as possible ("max", 0), then x2 again.
MenuResult ffwd_act(int step)
{
  int32_t& v = gCopy[SM_FFWD];
  // Treating the stored 0 as position 11 gives one unbroken ring, 2..11. Stepping up from 10 gives
  // 11, stored as 0; the next step wraps to 2. A stored 1, which kFields permits, counts as 2
  // first, so one step up gives 3.
  const int32_t at = v == 0 ? 11 : menu_clamp(v, 2, 10);
  const int32_t next = menu_wrap(at, step, 2, 11);
  v = next == 11 ? 0 : next;
  return MENU_STAY;
}
MenuResult run_ahead_act(int step) { return wrap(SM_RUN_AHEAD, step); }
void start_last_value(char* text, int size) { menu_yes_no(text, size, gCopy[SM_START_LAST]); }
MenuResult start_last_act(int step) { return wrap(SM_START_LAST, step); }

int apply_and_save()
{
  // The copy must be stored first, because save_settings_file is handed no values. Saving
  // therefore commits the edits too: leaving with A afterwards does not bring the old ones back.
  apply_copy();
  return save_settings_file();
}

MenuResult load_act(int) { return menu_load_file(settings_menu_screen(), FILE_TYPE_SET, fill_copy); }
MenuResult save_act(int) { return menu_save_file(settings_menu_screen(), apply_and_save); }
MenuResult reset_act(int)
{
  settings_reset();
  return MENU_STAY;
}

MenuResult cartridge_act(int)
{
  cartridge_menu();
  return MENU_NO_REPEAT;
}

const MenuItem kItems[SM_ITEM_COUNT] = {
  { "Sound enable       :", sound_value, 4, sound_act, false },
  { "Display fps        :", fps_value, 4, fps_act, false },
  { "Speed limiter      :", speed_value, 10, speed_act, false },
  { "Skip frame         :", skip_value, 4, skip_act, false },
  { "Render mode        :", render_value, 13, render_act, false },
  { "Flicker mode       :", flicker_value, 13, flicker_act, false },
  { "Fast forward       :", ffwd_value, 6, ffwd_act, false },
  { "Run ahead          :", run_ahead_value, 10, run_ahead_act, false },
  { "Start last game    :", start_last_value, 4, start_last_act, false },
  { "Load settings", nullptr, 0, load_act, false },
  { "Save settings", nullptr, 0, save_act, false },
  { "Reset settings", nullptr, 0, reset_act, true },
  { "Cartridge", nullptr, 0, cartridge_act, false },
  { "Back to Menu", nullptr, 0, menu_apply_act, false },
};

}  // namespace

MenuScreen settings_menu_screen()
{
  MenuScreen s = menu_screen(kItems, SM_ITEM_COUNT, &gItem, 340, 220);
  s.reset = settings_reset;
  s.enter = fill_copy;
  s.apply = apply_copy;
  s.leave = menu_clear_twice;
  return s;
}

int settings_menu()
{
  return menu_run(settings_menu_screen());
}

void settings_reset()
{
  menu_show_message(settings_menu_screen(), "Reset Settings !", menu_red());
  // The defaults go straight into the live settings, so discarding the working copy later does not
  // undo them. ffwd_speed, run_ahead and start_last keep their stored values.
  FrontendSettings& s = frontend_settings;
  s.atari_view_fps = 0;
  s.atari_snd_enable = 1;
  s.atari_speed_limiter = 60;
  s.atari_render_mode = 0;
  s.atari_flicker_mode = 0;
  s.screenshot_number = 0;
  // Without the refill, applying the stale copy on leaving would write the old values back. It
  // also drops pending edits to the fields that were not reset.
  fill_copy();
  frontend_sleep(1000000);
}

int settings_menu_item() { return gItem; }
void settings_menu_set_item(int item) { gItem = item >= 0 && item < SM_ITEM_COUNT ? item : SM_LOAD; }
