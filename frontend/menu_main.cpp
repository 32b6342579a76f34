#include "menu_main.hpp"

#include "browser.hpp"
#include "core_port.hpp"
#include "editor.hpp"
#include "frontend.hpp"
#include "gamefiles.hpp"
#include "input.hpp"
#include "menu.hpp"
#include "menu_cheat.hpp"
#include "menu_controllers.hpp"
#include "menu_joystick.hpp"
#include "menu_keyboard.hpp"
#include "menu_settings.hpp"
#include "png_io.hpp"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>

namespace {

int gItem = MM_LOAD_ROM;
int gSlot = 0;

// Declared early because the actions below draw messages on this screen, while its item table
// points back to those actions.
MenuScreen main_screen();

void message(const char* text, uint16_t colour)
{
  main_menu_message(text, colour);
}

// The comment editor on the current game's "<home>/txt/<game>.txt".
int comment_editor()
{
  char path[GAME_PATH_MAX];
  if(game_file_path(path, sizeof(path), "txt", "txt"))
  {
    // The folders are made before the editor opens, so that it has a place to save to. Without a
    // path nothing opens, and 1 is returned either way.
    ensure_home_dirs();
    edit_text_file(path);
  }
  return 1;
}

// The screens the menu opens, by item; a new screen goes in this table.
struct SubScreen
{
  int item;
  int (*open)();
};

const SubScreen kScreens[] = {
  { MM_HELP, help_viewer },
  { MM_COMMENT, comment_editor },
  { MM_CHEATS, cheat_menu },
  { MM_KEYBOARD, keyboard_menu },
  { MM_JOYSTICK, joystick_menu },
  { MM_CONTROLLERS, controllers_menu },
  { MM_SETTINGS, settings_menu },
};

MenuResult open_screen(int item)
{
  for(const SubScreen& s : kScreens)
    if(s.item == item)
      s.open();
  return MENU_NO_REPEAT;
}

// Gives a text just for the comment item, whose label in kItems is null; it is chosen anew at each
// call, so it follows comment_present.
const char* item_label(int i)
{
  if(i == MM_COMMENT)
    return frontend_settings.comment_present ? "View comment" : "New comment";
  return nullptr;
}

uint16_t item_colour(int i)
{
  if(i == MM_EXIT)
    return menu_red();
  if(i == MM_HELP)
    return map_color(0, 255, 0);
  return map_color(128, 128, 255);
}

void draw_slot_line(int x, int y, int slot)
{
  const SaveSlot& s = frontend_settings.slots[slot];
  char text[64];
  if(s.used)
  {
    time_t when = time_t(s.saved_time);
    // tm_mon counts from 0, so March, stored as 2, prints as 03 after the day.
    struct tm t;
    if(localtime_r(&when, &t))
      std::snprintf(text, sizeof(text), "- %02d/%02d %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1,
                    t.tm_hour, t.tm_min, t.tm_sec);
    else
      std::snprintf(text, sizeof(text), "- ?");
  }
  else
    std::snprintf(text, sizeof(text), "- empty");
  pad_spaces(text, 32);
  draw_text(x, y, text, slot == gSlot ? map_color(255, 0, 128) : map_color(128, 128, 255));
}

// The slot lines at the value column of item 0, and the current slot's thumbnail.
void draw_slots(const MenuLayout& layout)
{
  for(int k = 0; k < 5; ++k)
    draw_slot_line(layout.column[MM_SCREENSHOT], 5 + (3 + k) * cell_height, k);
  // Flag and surface are both tested because a surface can exist while its flag is 0: slot_save
  // clears the flag before it captures a new picture into the same surface.
  const SaveSlot& slot = frontend_settings.slots[gSlot];
  if(slot.has_thumbnail && slot.thumbnail)
    blit(500, 230, slot.thumbnail);
  else if(SDL_Surface* empty = empty_thumb_image())
    blit(500, 230, empty);
}

// Leaves the menu: screen and back buffer cleared, sound resumed.
void leave_menu()
{
  menu_clear_twice();
  backbuffer_fill(0);
  // The setting is read again here, not remembered from enter_menu: sound switched off in the
  // settings menu stays paused, and sound switched on there starts now.
  if(frontend_settings.atari_snd_enable)
    core_port().pause_sound(false);
}

void enter_menu()
{
  if(frontend_settings.atari_snd_enable)
    core_port().pause_sound(true);
}

// The menu item "Reset Atari" (and RTRIGGER), once confirmed: message, reset, one second.
void reset_with_message()
{
  menu_show_message(main_screen(), "Reset Atari", menu_red());
  core_port().reset();
  frontend_sleep(1000000);
}

// The answer to a question on the screen: true for X, false for any other button.
bool x_answers_yes()
{
  pad_wait_release();
  PadState pad;
  pad_wait_any(&pad);
  const bool yes = (pad.buttons & PAD_X) != 0;
  pad_wait_release();
  return yes;
}

// "press X to confirm !" before an action that cannot be undone: true for X, false
// (back to the menu) for any other button.
bool confirmed()
{
  menu_show_message(main_screen(), "press X to confirm !", menu_red());
  return x_answers_yes();
}

// LTRIGGER opens the settings menu; RTRIGGER, the screen's quick reset, asks first as
// the "Reset Atari" item does (any other button keeps the game and the menu).
bool trigger_buttons(const PadState& pad, MenuResult* result)
{
  if(pad.buttons & PAD_LTRIGGER)
  {
    *result = open_screen(MM_SETTINGS);
    return true;
  }
  if(pad.buttons & PAD_RTRIGGER)
  {
    if(!confirmed())
    {
      *result = MENU_NO_REPEAT;
      return true;
    }
    reset_with_message();
    *result = MENU_LEAVE;
    return true;
  }
  return false;
}

// X ends the program (the menus return, then the core shuts down).
MenuResult exit_confirmation()
{
  if(confirmed())
  {
    menu_clear_twice();
    frontend_request_exit(0);
  }
  return MENU_NO_REPEAT;
}

void number_value(char* text, int size, int value)
{
  std::snprintf(text, std::size_t(size), "%d", value);
}

void screenshot_value(char* text, int size) { number_value(text, size, frontend_settings.screenshot_number); }
void volume_value(char* text, int size) { number_value(text, size, frontend_volume); }

MenuResult screenshot_act(int)
{
  screenshot_countdown = 10;
  return MENU_LEAVE;
}

// One step a press; a held button repeats after the menu's repeat delay like any other
// item (without it one ordinary press moved the volume by ten steps or more).
MenuResult volume_act(int step)
{
  if(step > 0)
    frontend_volume = frontend_volume + 2 > 100 ? 100 : frontend_volume + 2;
  else if(step < 0)
    frontend_volume = frontend_volume - 2 < 0 ? 0 : frontend_volume - 2;
  return MENU_STAY;
}

MenuResult slot_action(int step, int item)
{
  if(step != 0)
  {
    gSlot = (gSlot + step + 5) % 5;
    return MENU_STAY;
  }
  const bool used = frontend_settings.slots[gSlot].used != 0;
  switch(item)
  {
    case MM_LOAD_SLOT:
      if(!used)
        message("Slot is empty !", menu_yellow());
      else if(slot_load(gSlot) == 0)
      {
        message("File loaded !", menu_yellow());
        return MENU_LEAVE;
      }
      else
        message("Can't load file !", menu_red());
      return MENU_STAY;
    case MM_SAVE_SLOT:
      if(slot_save(gSlot) == 0)
        message("File saved !", menu_yellow());
      else
        message("Can't save file !", menu_red());
      return MENU_STAY;
    default:
      if(!used)
        message("Slot is empty !", menu_yellow());
      else if(!confirmed())
        return MENU_NO_REPEAT;
      else if(slot_delete(gSlot) == 0)
        message("File deleted !", menu_yellow());
      else
        message("Can't delete file !", menu_red());
      return MENU_STAY;
  }
}

MenuResult load_slot_act(int step) { return slot_action(step, MM_LOAD_SLOT); }
MenuResult save_slot_act(int step) { return slot_action(step, MM_SAVE_SLOT); }
MenuResult delete_slot_act(int step) { return slot_action(step, MM_DELETE_SLOT); }

MenuResult load_rom_act(int)
{
  int r = file_browser(FILE_TYPE_ROM);
  if(r == 1)
  {
    message("File loaded !", menu_yellow());
    return MENU_LEAVE;
  }
  if(r == -1)
    message("Can't load file !", menu_red());
  return MENU_NO_REPEAT;
}

MenuResult help_act(int) { return open_screen(MM_HELP); }
MenuResult comment_act(int) { return open_screen(MM_COMMENT); }
MenuResult cheats_act(int) { return open_screen(MM_CHEATS); }
MenuResult keyboard_act(int) { return open_screen(MM_KEYBOARD); }
MenuResult joystick_act(int) { return open_screen(MM_JOYSTICK); }
MenuResult controllers_act(int) { return open_screen(MM_CONTROLLERS); }
MenuResult settings_act(int) { return open_screen(MM_SETTINGS); }
MenuResult reset_act(int)
{
  if(!confirmed())
    return MENU_NO_REPEAT;
  reset_with_message();
  return MENU_LEAVE;
}
MenuResult back_act(int) { return MENU_LEAVE; }
MenuResult exit_act(int) { return exit_confirmation(); }

const MenuItem kItems[MM_ITEM_COUNT] = {
  { "Save Screenshot :", screenshot_value, 4, screenshot_act, false },
  { "Volume          :", volume_value, 4, volume_act, true },
  { "Load Slot", nullptr, 0, load_slot_act, false },
  { "Save Slot", nullptr, 0, save_slot_act, false },
  { "Delete Slot", nullptr, 0, delete_slot_act, true },
  { "Help", nullptr, 0, help_act, true },
  { "Load Rom", nullptr, 0, load_rom_act, true },
  { nullptr, nullptr, 0, comment_act, false },   // "View comment" / "New comment"
  { "Cheats", nullptr, 0, cheats_act, false },
  { "Keyboard", nullptr, 0, keyboard_act, false },
  { "Joystick", nullptr, 0, joystick_act, false },
  { "Controllers", nullptr, 0, controllers_act, false },
  { "Settings", nullptr, 0, settings_act, true },
  { "Reset Atari", nullptr, 0, reset_act, false },
  { "Back to Atari", nullptr, 0, back_act, true },
  { "Exit", nullptr, 0, exit_act, false },
};

MenuScreen main_screen()
{
  MenuScreen s = menu_screen(kItems, MM_ITEM_COUNT, &gItem, 240, 200);
  s.background = draw_background;
  s.label = item_label;
  s.colour = item_colour;
  s.extra = draw_slots;
  s.buttons = trigger_buttons;
  s.enter = enter_menu;
  s.leave = leave_menu;
  return s;
}

}  // namespace

int main_menu_item() { return gItem; }
void main_menu_set_item(int item) { gItem = item >= 0 && item < MM_ITEM_COUNT ? item : MM_LOAD_ROM; }
int current_slot() { return gSlot; }
void set_current_slot(int slot) { gSlot = slot >= 0 && slot < 5 ? slot : 0; }

void draw_main_menu(bool background)
{
  menu_draw(main_screen(), background);
}

void main_menu_message(const char* text, uint16_t colour)
{
  menu_message(main_screen(), text, colour);
}

int main_menu()
{
  return menu_run(main_screen());
}

// ---- slots ----

int slot_save(int slot)
{
  if(slot < 0 || slot > 4)
    return 1;
  char state[GAME_PATH_MAX], picture[GAME_PATH_MAX];
  // Both paths are built before the core writes, so a path that cannot be formed leaves the state
  // file and the record as they were.
  if(!slot_state_path(state, sizeof(state), slot) || !slot_picture_path(picture, sizeof(picture), slot))
    return 1;
  ensure_home_dirs();
  if(core_port().save_state(state) != 0)
    return 1;
  SaveSlot& s = frontend_settings.slots[slot];
  struct stat st;
  if(stat(state, &st) == 0)
  {
    s.saved_time = int32_t(st.st_mtime);
    s.used = 1;
    // Cleared first, so that a failed capture does not leave the previous picture marked as
    // belonging to the new state.
    s.has_thumbnail = 0;
    if(s.thumbnail && capture_thumbnail(s.thumbnail, picture))
      s.has_thumbnail = 1;
  }
  return 0;
}

int slot_load(int slot)
{
  char state[GAME_PATH_MAX];
  // The range is tested first, so slot_state_path is not called with a bad slot. Whether the slot
  // is used is left to the callers.
  if(slot < 0 || slot > 4 || !slot_state_path(state, sizeof(state), slot))
    return 1;
  return core_port().load_state(state) == 0 ? 0 : 1;
}

int slot_delete(int slot)
{
  return slot_delete_files(slot);
}

int slot_load_current()
{
  // -1 tells an empty slot from a failed load, which gives 1.
  if(!frontend_settings.slots[gSlot].used)
    return -1;
  return slot_load(gSlot);
}

int slot_save_current()
{
  return slot_save(gSlot);
}

// Unlike reset_with_message, this shows no message and does not wait.
void reset_atari()
{
  clear_screen_twice();
  core_port().reset();
}

bool play_confirmed(const char* question)
{
  // The game stands still meanwhile: its picture stays, the question over it where the
  // play messages go, the sound held.
  const bool sound = frontend_settings.atari_snd_enable != 0;
  if(sound)
    core_port().pause_sound(true);
  const std::string line = std::string(question) + " press X to confirm !";
  const int y = 480 - 14 - 6;
  draw_bitmap_text(8, y, line.c_str(), map_color(255, 0, 0), map_color(0, 0, 0));
  flip();
  const bool yes = x_answers_yes();
  // The question goes (the frames that follow draw only the picture and their message).
  fill_box(0, y - 2, 800, 480 - (y - 2), map_color(0, 0, 0));
  flip();
  if(sound)
    core_port().pause_sound(false);
  return yes;
}
