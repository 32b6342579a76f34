/*
 * Runs two menus: one puts a controller in each port and sets the mouse sensitivity, the other
 * rebinds desktop keys. The first edits gCopy, filled from gChoice on entry and passed on by
 * apply_copy; a new choice enters gChoice only when the core accepts it, and both fall back to
 * Auto once the settings name another game. The keys menu has no working copy: a chosen key goes
 * straight to the key table and then to the file. Its rows depend on gGroup, so changing the group
 * leaves the menu and controller_keys_menu builds it again.
 */
#include "menu_controllers.hpp"

#include "core_port.hpp"
#include "frontend.hpp"
#include "gamefiles.hpp"
#include "controller_input.hpp"

#include <SDL.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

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
  "AtariVox", "Trak-Ball", "ST mouse", "Amiga mouse", "CompuMate",
};

// Choices and CK_ kinds are numbered differently (the joystick is choice 1 but kind 4 in kShown),
// so they are matched by name. port_value indexes kShown with the result, so each choice from 1 up
// needs an entry of the same spelling in controller_kind_names.
int kind_of_choice(int choice)
{
  for(int k = 0; k < CK_COUNT; ++k)
    if(std::strcmp(controller_kind_names[k], controller_choice_names[choice]) == 0)
      return k;
  return -1;
}

// A change of game is noticed only here, by comparing names, so fill_copy, controller_choice and
// set_controller_choice call this before they use gChoice. It resets the stored choices without
// touching the ports.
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
  // Only a port whose choice was changed is passed on, so leaving with the old choices does not
  // plug the same controllers in again.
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
  // Auto names the kind the core reports for the port; a number outside 0..CK_COUNT - 1 reads as
  // "none".
  const int kind = core_port().controller_type(port);
  std::snprintf(text, std::size_t(size), "Auto (%s)", kind >= 0 && kind < CK_COUNT ? kShown[kind] : "none");
}
void left_value(char* text, int size) { port_value(0, text, size); }
void right_value(char* text, int size) { port_value(1, text, size); }
void sensitivity_value(char* text, int size) { std::snprintf(text, std::size_t(size), "%d", gCopy[2]); }

// Auto takes part in the wrap: LEFT from 0 gives 11, the AtariVox, and RIGHT from there gives Auto
// again. X and B step like LEFT.
MenuResult left_act(int step) { gCopy[0] = menu_wrap(gCopy[0], step, 0, CTL_CHOICE_COUNT - 1); return MENU_STAY; }
MenuResult right_act(int step) { gCopy[1] = menu_wrap(gCopy[1], step, 0, CTL_CHOICE_COUNT - 1); return MENU_STAY; }
MenuResult sensitivity_act(int step) { gCopy[2] = menu_limit(gCopy[2], step, 1, 10); return MENU_STAY; }

// A key's name as the screens show it.
std::string key_name(int sym)
{
  const char* name = SDL_GetKeyName(SDLKey(sym));
  return name && *name ? name : "?";
}

// The names of the keys of rows first .. first + count - 1, one blank between them.
std::string key_names(int first, int count)
{
  std::string out;
  for(int row = first; row < first + count; ++row)
    out += (row == first ? "" : " ") + key_name(controller_key(row));
  return out;
}

// The keys as they are now, under the items.
void draw_keys(const MenuLayout& layout)
{
  const uint16_t colour = map_color(128, 128, 128);
  // Two lines below the top of the last item, which leaves one line blank.
  int y = layout.y[CTL_BACK] + 2 * cell_height;
  // Built at every draw, so a key changed on the keys screen shows on return. The offsets rely on
  // the row order: fire is the fifth row of player 2, and the extra buttons are two rows for the
  // left port, then two for the right.
  const std::string lines[] = {
    "Left keypad: " + key_names(CK_KEY_K0, 12) + "; START: keypad on screen",
    "Right keypad: " + key_names(CK_KEY_K1, 12),
    "Player 2: " + key_names(CK_KEY_P2, 4) + ", fire " + key_names(CK_KEY_P2 + 4, 1) +
      "; the second game pad",
    "Booster grip, Genesis C: " + key_names(CK_KEY_EXTRA, 2) + " (left), " +
      key_names(CK_KEY_EXTRA + 2, 2) + " (right); pad A B (left)",
    "Mouse: paddles, driving, trak-ball, mice; grabbed while one plays",
    "Paddles: d-pad (faster held), mouse, analog stick, pad axes",
  };
  for(const std::string& line : lines)
  {
    draw_text(2 * cell_width, y, line.c_str(), colour);
    y += cell_height;
  }
}

MenuResult keys_act(int)
{
  controller_keys_menu();
  return MENU_NO_REPEAT;
}

int apply_and_save()
{
  // The copy is private to this unit, so it has to be applied before the save can see it. The
  // choices stay applied even when the save fails.
  apply_copy();
  return save_settings_file();
}

MenuResult save_act(int) { return menu_save_file(controllers_menu_screen(), apply_and_save); }

const MenuItem kItems[CTL_ITEM_COUNT] = {
  { "Left controller   :", left_value, 22, left_act, false },
  { "Right controller  :", right_value, 22, right_act, false },
  { "Mouse sensitivity :", sensitivity_value, 4, sensitivity_act, true },
  { "Change keys", nullptr, 0, keys_act, false },
  { "Save for this game", nullptr, 0, save_act, false },
  { "Back to Menu", nullptr, 0, menu_apply_act, false },
};

}  // namespace

MenuScreen controllers_menu_screen()
{
  MenuScreen s = menu_screen(kItems, CTL_ITEM_COUNT, &gItem, 360, 200);
  s.enter = fill_copy;
  s.apply = apply_copy;
  s.extra = draw_keys;
  s.leave = menu_clear_twice;
  return s;
}

namespace {

// ---- the keys screen ----

struct KeyGroup
{
  const char* name;
  // The group's rows are consecutive, from first to first + count - 1.
  int first, count;
};
const KeyGroup kGroups[] = {
  { "Left keypad", CK_KEY_K0, 12 },
  { "Right keypad", CK_KEY_K1, 12 },
  { "Player 2", CK_KEY_P2, 5 },
  { "Extra buttons", CK_KEY_EXTRA, 4 },
};
const int kGroupCount = int(sizeof(kGroups) / sizeof(kGroups[0]));
// At least the largest count in kGroups. With the three other items that makes 15, within
// MENU_MAX_ITEMS.
enum { KEYS_MAX_ROWS = 12 };

int gGroup = 0;
int gKeyItem = 0;
// Tells controller_keys_menu that the screen was left only to be built again.
bool gGroupChanged = false;
// Items: the group, its rows, "Default keys", "Back to Controllers".
MenuItem gKeyItems[KEYS_MAX_ROWS + 3];

void group_value(char* text, int size) { std::snprintf(text, std::size_t(size), "%s", kGroups[gGroup].name); }

// Runs only with item 0 current, so gKeyItem stays valid when the next group is shorter, such as 7
// items after 15.
MenuResult group_act(int step)
{
  gGroup = menu_wrap(gGroup, step, 0, kGroupCount - 1);
  gGroupChanged = true;
  return MENU_LEAVE;   // the screen is built again with the group's rows
}

// Item 0 is the group, so item 1 is the group's first row: item 5 of "Player 2" is CK_KEY_P2 + 4,
// its fire key.
int row_of_item(int item) { return kGroups[gGroup].first + item - 1; }

const char* key_label(int item)
{
  if(item >= 1 && item <= kGroups[gGroup].count)
  {
    // The row's name and its key (drawn at once, before the next row asks).
    static char text[64];
    const int row = row_of_item(item);
    std::snprintf(text, sizeof(text), "%-18s: %s", controller_key_label(row), key_name(controller_key(row)).c_str());
    return text;
  }
  // The group item and the last two have fixed labels in gKeyItems.
  return nullptr;
}

// The next key pressed (its symbol), or 0 for Escape, the pad's SELECT or the end of
// the program. Read from SDL directly: every key here is a candidate, not a command.
int wait_for_key()
{
  // The button that chose the row must be up before a key is waited for.
  pad_wait_release();
  for(;;)
  {
    if(frontend_exit_requested())
      return 0;
    frontend_ticks();   // the clock moves on (and a test's script with it)
    SDL_Event event;
    while(SDL_PollEvent(&event))
    {
      if(event.type == SDL_QUIT)
      {
        // The quit event has been taken off the queue here, so it must be passed on or the request
        // would be lost.
        frontend_request_exit(0);
        return 0;
      }
      if(event.type != SDL_KEYDOWN)
        continue;
      const SDL_keysym& key = event.key.keysym;
      // These keys cancel, so none of them can be assigned from this screen.
      if(key.sym == SDLK_ESCAPE || key.sym == SDLK_LCTRL || key.scancode == pad_scan_codes[BTN_SELECT])
        return 0;
      // A key unknown to SDL has the symbol 0 (SDLK_UNKNOWN) and so also keeps the old key.
      return key.sym;
    }
    frontend_sleep(10000);
  }
}

MenuResult row_act(int)
{
  const int row = row_of_item(gKeyItem);
  char text[96];
  std::snprintf(text, sizeof(text), "Press the key for %s (Escape: keep it)", controller_key_label(row));
  // Shown without menu_message's one second, since the wait for the key holds it on screen.
  menu_show_message(controller_keys_menu_screen(), text, menu_yellow());
  const int sym = wait_for_key();
  if(sym == 0)
    return MENU_NO_REPEAT;
  // A negative result means the key was refused; one below CK_KEY_COUNT is another row, whose
  // present key is then reported.
  const int other = controller_set_key(row, sym);
  if(other < 0)
  {
    std::snprintf(text, sizeof(text), "%s is the frontend's own key", key_name(sym).c_str());
    menu_message(controller_keys_menu_screen(), text, menu_red());
    return MENU_NO_REPEAT;
  }
  // Kept in the game's key-map file at once.
  if(save_keyboard_file() != 0)
    menu_message(controller_keys_menu_screen(), "Can't save the key map !", menu_red());
  else if(other < CK_KEY_COUNT)
  {
    std::snprintf(text, sizeof(text), "%s now has %s", controller_key_label(other),
                  key_name(controller_key(other)).c_str());
    menu_message(controller_keys_menu_screen(), text, menu_yellow());
  }
  // The key just pressed may also be a pad button, and after MENU_NO_REPEAT the menu would act on
  // it at once if it were still held.
  pad_wait_release();
  return MENU_NO_REPEAT;
}

MenuResult defaults_act(int)
{
  controller_keys_defaults();
  menu_message(controller_keys_menu_screen(), save_keyboard_file() == 0 ? "Default keys !" : "Can't save the key map !",
               menu_yellow());
  return MENU_NO_REPEAT;
}

}  // namespace

MenuScreen controller_keys_menu_screen()
{
  // The table is shared and rewritten at every call, also by row_act and defaults_act while the
  // menu runs on it. That works because gGroup has not changed then, so the contents come out the
  // same.
  const int rows = kGroups[gGroup].count;
  gKeyItems[0] = MenuItem{ "Keys of           :", group_value, 14, group_act, true };
  for(int i = 1; i <= rows; ++i)
    gKeyItems[i] = MenuItem{ "", nullptr, 0, row_act, false };
  // Items count from 1 here, so this is the last key row.
  gKeyItems[rows].gap_after = true;
  gKeyItems[rows + 1] = MenuItem{ "Default keys", nullptr, 0, defaults_act, false };
  gKeyItems[rows + 2] = MenuItem{ "Back to Controllers", nullptr, 0, menu_apply_act, false };
  MenuScreen s = menu_screen(gKeyItems, rows + 3, &gKeyItem, 2 * cell_width, 440);
  s.label = key_label;
  s.leave = menu_clear_twice;
  return s;
}

namespace {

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
  // Kept only when the port took it: before a game runs there is nothing to plug into,
  // and the screen must not name a controller the port does not hold.
  if(core_port().set_controller(port & 1, controller_choice_names[choice]))
    gChoice[port & 1] = choice;
}

int controller_choice_for_name(const char* name)
{
  if(!name)
    return -1;
  // Auto is matched by this word, so the search below starts at 1.
  if(strcasecmp(name, "AUTO") == 0)
    return 0;
  for(int choice = 1; choice < CTL_CHOICE_COUNT; ++choice)
    if(strcasecmp(name, controller_choice_names[choice]) == 0)
      return choice;
  return -1;
}

int controllers_menu()
{
  return menu_run(controllers_menu_screen());
}

int controller_keys_menu()
{
  do
  {
    // Cleared before each run, so only a group_act of that run repeats the loop; the exit test
    // keeps the screen from opening again when the program is ending.
    gGroupChanged = false;
    menu_run(controller_keys_menu_screen());
  }
  while(gGroupChanged && !frontend_exit_requested());
  return 1;
}

void controllers_menu_set_item(int item)
{
  gItem = item >= 0 && item < CTL_ITEM_COUNT ? item : CTL_LEFT;
}

void controller_keys_menu_set_item(int group, int item)
{
  // The group comes first because the item's upper end depends on it: "Player 2" has 5 rows, so
  // its items run from 0 to 7.
  gGroup = group >= 0 && group < kGroupCount ? group : 0;
  gKeyItem = item >= 0 && item <= kGroups[gGroup].count + 2 ? item : 0;
}
