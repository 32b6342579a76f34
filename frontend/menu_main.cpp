#include "menu_main.hpp"

#include "bridge.hpp"
#include "browser.hpp"
#include "frontend.hpp"
#include "gamefiles.hpp"
#include "input.hpp"
#include "png_io.hpp"

#include <SDL.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>

// Screens of the other menu units. They are optional at link time so that this unit and
// its tests build without them; a missing one is simply not opened.
int help_viewer() __attribute__((weak));
void edit_text_file(const char* path) __attribute__((weak));
int cheat_menu() __attribute__((weak));
int keyboard_menu() __attribute__((weak));
int joystick_menu() __attribute__((weak));
int settings_menu() __attribute__((weak));

namespace {

// Auto-repeat: an unchanged button set acts again only after this long.
const uint32_t kRepeatDelay = 150000;
// Pause between two pad reads while waiting, so the menu does not spin the CPU.
const uint32_t kPollPause = 10000;

int gItem = MM_LOAD_ROM;
int gSlot = 0;

uint16_t red();

// Screens opened from the menu that this build may not contain yet: say so instead of
// silently doing nothing.
void open_screen(int (*screen)())
{
  if(screen)
    screen();
  else
    main_menu_message("Not available yet !", red());
}

struct Item
{
  const char* label;
  bool gap_after;
};

const Item kItems[MM_ITEM_COUNT] = {
  { "Save Screenshot :", false },
  { "Volume          :", true },
  { "Load Slot", false },
  { "Save Slot", false },
  { "Delete Slot", true },
  { "Help", true },
  { "Load Rom", true },
  { nullptr, false },   // "View comment" / "New comment"
  { "Cheats", false },
  { "Keyboard", false },
  { "Joystick", false },
  { "Settings", true },
  { "Reset Atari", false },
  { "Back to Atari", true },
  { "Exit", false },
};

const char* item_label(int i)
{
  if(i == MM_COMMENT)
    return frontend_settings.comment_present ? "View comment" : "New comment";
  return kItems[i].label;
}

uint16_t yellow() { return map_color(255, 255, 0); }
uint16_t red() { return map_color(255, 0, 0); }

void draw_value(int x, int y, int value, uint16_t colour)
{
  char text[16];
  std::snprintf(text, sizeof(text), "%d", value);
  pad_spaces(text, 4);
  draw_text(x, y, text, colour);
}

void draw_slot_line(int x, int y, int slot)
{
  const SaveSlot& s = frontend_settings.slots[slot];
  char text[64];
  if(s.used)
  {
    time_t when = time_t(s.saved_time);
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

// Leaves the menu: screen and back buffer cleared, sound resumed.
int leave_menu()
{
  pad_wait_release();
  for(int i = 0; i < 2; ++i)
  {
    screen_fill(0);
    flip();
  }
  backbuffer_fill(0);
  if(frontend_settings.atari_snd_enable)
    SDL_PauseAudio(0);
  return 1;
}

// The menu item "Reset Atari" (and RTRIGGER): message, reset, one second.
void reset_with_message()
{
  draw_main_menu(true);
  draw_text(240, 200, "Reset Atari", red());
  flip();
  vcs_reset();
  frontend_sleep(1000000);
}

// "press X to confirm !": X ends the program, any other button returns to the menu.
void exit_confirmation()
{
  draw_main_menu(true);
  draw_text(240, 200, "press X to confirm !", red());
  flip();
  pad_wait_release();
  PadState pad;
  pad_wait_any(&pad);
  if(pad.buttons & PAD_X)
  {
    for(int i = 0; i < 2; ++i)
    {
      screen_fill(0);
      flip();
    }
    frontend_exit(0);
  }
  pad_wait_release();
}

// What an item action asks of the menu loop afterwards.
enum Outcome { STAY, STAY_NO_REPEAT, LEAVE };

Outcome slot_action(int step, int item)
{
  if(step != 0)
  {
    gSlot = (gSlot + step + 5) % 5;
    return STAY;
  }
  const bool used = frontend_settings.slots[gSlot].used != 0;
  switch(item)
  {
    case MM_LOAD_SLOT:
      if(!used)
        main_menu_message("Slot is empty !", yellow());
      else if(slot_load(gSlot) == 0)
      {
        main_menu_message("File loaded !", yellow());
        return LEAVE;
      }
      else
        main_menu_message("Can't load file !", red());
      return STAY;
    case MM_SAVE_SLOT:
      if(slot_save(gSlot) == 0)
        main_menu_message("File saved !", yellow());
      else
        main_menu_message("Can't save file !", red());
      return STAY;
    default:
      if(!used)
        main_menu_message("Slot is empty !", yellow());
      else if(slot_delete(gSlot) == 0)
        main_menu_message("File deleted !", yellow());
      else
        main_menu_message("Can't delete file !", red());
      return STAY;
  }
}

Outcome item_action(int step)
{
  switch(gItem)
  {
    case MM_SCREENSHOT:
      screenshot_countdown = 10;
      return LEAVE;
    case MM_VOLUME:
      if(step > 0)
        frontend_volume = frontend_volume + 2 > 100 ? 100 : frontend_volume + 2;
      else if(step < 0)
        frontend_volume = frontend_volume - 2 < 0 ? 0 : frontend_volume - 2;
      return STAY_NO_REPEAT;
    case MM_LOAD_SLOT:
    case MM_SAVE_SLOT:
    case MM_DELETE_SLOT:
      return slot_action(step, gItem);
    case MM_HELP:
      open_screen(help_viewer);
      return STAY_NO_REPEAT;
    case MM_LOAD_ROM:
    {
      int r = file_browser(FILE_TYPE_ROM);
      if(r == 1)
      {
        main_menu_message("File loaded !", yellow());
        return LEAVE;
      }
      if(r == -1)
        main_menu_message("Can't load file !", red());
      return STAY_NO_REPEAT;
    }
    case MM_COMMENT:
    {
      char path[GAME_PATH_MAX];
      if(!edit_text_file)
        main_menu_message("Not available yet !", red());
      else if(game_file_path(path, sizeof(path), "txt", "txt"))
      {
        ensure_home_dirs();
        edit_text_file(path);
      }
      return STAY_NO_REPEAT;
    }
    case MM_CHEATS:
      open_screen(cheat_menu);
      return STAY_NO_REPEAT;
    case MM_KEYBOARD:
      open_screen(keyboard_menu);
      return STAY_NO_REPEAT;
    case MM_JOYSTICK:
      open_screen(joystick_menu);
      return STAY_NO_REPEAT;
    case MM_SETTINGS:
      open_screen(settings_menu);
      return STAY_NO_REPEAT;
    case MM_RESET:
      reset_with_message();
      return LEAVE;
    case MM_BACK:
      return LEAVE;
    case MM_EXIT:
    default:
      exit_confirmation();
      return STAY_NO_REPEAT;
  }
}

}  // namespace

int main_menu_item() { return gItem; }
void main_menu_set_item(int item) { gItem = item >= 0 && item < MM_ITEM_COUNT ? item : MM_LOAD_ROM; }
int current_slot() { return gSlot; }
void set_current_slot(int slot) { gSlot = slot >= 0 && slot < 5 ? slot : 0; }

void draw_main_menu(bool background)
{
  if(background)
    draw_background();
  const int W = cell_width, H = cell_height;
  int y = 5;
  int valueColumn = 0;
  for(int i = 0; i < MM_ITEM_COUNT; ++i)
  {
    uint16_t colour;
    if(i == gItem)
      colour = map_color(0, 255, 255);
    else if(i == MM_EXIT)
      colour = red();
    else if(i == MM_HELP)
      colour = map_color(0, 255, 0);
    else
      colour = map_color(128, 128, 255);
    int column = draw_label(2 * W, y, item_label(i), colour);
    if(i == MM_SCREENSHOT)
    {
      valueColumn = column;
      draw_value(valueColumn, y, frontend_settings.screenshot_number, colour);
    }
    else if(i == MM_VOLUME)
      draw_value(valueColumn, y, frontend_volume, colour);
    y += kItems[i].gap_after ? 2 * H : H;
  }
  for(int k = 0; k < 5; ++k)
    draw_slot_line(valueColumn, 5 + (3 + k) * H, k);

  const SaveSlot& slot = frontend_settings.slots[gSlot];
  if(slot.has_thumbnail && slot.thumbnail)
    blit(500, 230, slot.thumbnail);
  else if(SDL_Surface* empty = empty_thumb_image())
    blit(500, 230, empty);

  // "Game: " and at most 23 characters of the name.
  std::string game = std::string("Game: ") + frontend_settings.game_name;
  if(game.size() > 29)
    game.resize(29);
  draw_text(800 - W * (int(game.size()) + 2), 10, game.c_str(), map_color(255, 255, 255));
}

void main_menu_message(const char* text, uint16_t colour)
{
  draw_main_menu(true);
  draw_text(240, 200, text, colour);
  flip();
  frontend_sleep(1000000);
}

int main_menu()
{
  if(frontend_settings.atari_snd_enable)
    SDL_PauseAudio(1);
  pad_wait_release();

  uint32_t lastButtons = 0;
  uint32_t lastTime = frontend_ticks();
  bool background = true;
  for(;;)
  {
    draw_main_menu(background);
    flip();
    background = true;

    PadState pad;
    for(;;)
    {
      pad_poll(&pad);
      if(pad.buttons != lastButtons || uint32_t(pad.time - lastTime) > kRepeatDelay)
        break;
      frontend_sleep(kPollPause);
    }
    lastButtons = pad.buttons;
    lastTime = pad.time;
    const uint32_t b = pad.buttons;

    Outcome outcome = STAY;
    if(b & PAD_LTRIGGER)
    {
      open_screen(settings_menu);
      outcome = STAY_NO_REPEAT;
    }
    else if(b & PAD_RTRIGGER)
    {
      reset_with_message();
      outcome = LEAVE;
    }
    else if(b == PAD_RIGHT)
      outcome = item_action(+1);
    else if(b == PAD_LEFT)
      outcome = item_action(-1);
    else if(b == PAD_X || b == PAD_B)
      outcome = item_action(0);
    else if(b & PAD_UP)
    {
      gItem = gItem == 0 ? MM_ITEM_COUNT - 1 : gItem - 1;
      background = false;
    }
    else if(b & PAD_DOWN)
    {
      gItem = gItem == MM_ITEM_COUNT - 1 ? 0 : gItem + 1;
      background = false;
    }
    else if(b & (PAD_A | PAD_SELECT))
      outcome = LEAVE;

    if(outcome == LEAVE)
      return leave_menu();
    if(outcome == STAY_NO_REPEAT)
      lastButtons = 0;
  }
}

// ---- slots ----

int slot_save(int slot)
{
  if(slot < 0 || slot > 4)
    return 1;
  char state[GAME_PATH_MAX], picture[GAME_PATH_MAX];
  if(!slot_state_path(state, sizeof(state), slot) || !slot_picture_path(picture, sizeof(picture), slot))
    return 1;
  ensure_home_dirs();
  if(vcs_save_state(state) != 0)
    return 1;
  SaveSlot& s = frontend_settings.slots[slot];
  struct stat st;
  if(stat(state, &st) == 0)
  {
    s.saved_time = int32_t(st.st_mtime);
    s.used = 1;
    s.has_thumbnail = 0;
    if(s.thumbnail && capture_thumbnail(s.thumbnail, picture))
      s.has_thumbnail = 1;
  }
  return 0;
}

int slot_load(int slot)
{
  char state[GAME_PATH_MAX];
  if(slot < 0 || slot > 4 || !slot_state_path(state, sizeof(state), slot))
    return 1;
  return vcs_load_state(state) == 0 ? 0 : 1;
}

int slot_delete(int slot)
{
  return slot_delete_files(slot);
}

int slot_load_current()
{
  if(!frontend_settings.slots[gSlot].used)
    return -1;
  return slot_load(gSlot);
}

int slot_save_current()
{
  return slot_save(gSlot);
}

void reset_atari()
{
  clear_screen_twice();
  vcs_reset();
}
