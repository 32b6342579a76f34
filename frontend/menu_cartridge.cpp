/*
 * Lets the player edit and save the record of the running game. On entry fill_copy loads that
 * record into gCopy and notes in gHave whether a game runs; the value functions print from the
 * copy and the editing acts change it. Nothing goes back to the core until save_act hands over the
 * whole record, and since no apply hook is set, leaving the screen drops unsaved edits. Without a
 * game the rows show "-" and the editing acts do nothing.
 */
#include "menu_cartridge.hpp"

#include "core_port.hpp"

#include <cstdio>
#include <cstring>

namespace {

// Starts on the scheme, because the MD5 row above it has no act.
int gItem = CM_TYPE;
GameRecord gCopy;      // the working copy, filled from the running game on entry
bool gHave = false;    // a game is running

const char* const kControllers[] = { "JOYSTICK", "PADDLES", "KEYBOARD", "DRIVING", "BOOSTER-GRIP" };
const char* const kFormats[] = { "NTSC", "PAL" };
constexpr int kMostSchemes = 64;

// The scheme names the core builds, asked once.
int schemes(const char** names)
{
  static const char* ourNames[kMostSchemes];
  static int ourCount = -1;
  // A count of 0 or less is not kept: the core is asked again at the next call, and step_text
  // leaves the text alone meanwhile.
  if(ourCount <= 0)
    ourCount = core_port().scheme_names(ourNames, kMostSchemes);
  for(int i = 0; i < ourCount; ++i)
    names[i] = ourNames[i];
  return ourCount;
}

// text one step on within names (wrapping); a text not in the list goes to the first.
void step_text(char* text, std::size_t size, const char* const* names, int count, int step)
{
  if(count <= 0)
    return;
  int at = -1;
  for(int i = 0; i < count; ++i)
    if(std::strcmp(text, names[i]) == 0)
      at = i;
  // X and B send step 0, which menu_wrap would count as -1, so it becomes +1 here: "PAL" is entry
  // 1 of kFormats, steps past the end and wraps to "NTSC".
  const int next = at < 0 ? 0 : menu_wrap(at, step == 0 ? 1 : step, 0, count - 1);
  std::snprintf(text, size, "%s", names[next]);
}

void fill_copy()
{
  gHave = core_port().game_record(&gCopy);
  if(!gHave)
    std::memset(&gCopy, 0, sizeof(gCopy));
}

void show_text(char* text, int size, const char* value)
{
  std::snprintf(text, std::size_t(size), "%s", gHave ? value : "-");
}
void show_number(char* text, int size, int value)
{
  if(gHave)
    std::snprintf(text, std::size_t(size), "%d", value);
  else
    std::snprintf(text, std::size_t(size), "-");
}

void md5_value(char* text, int size) { show_text(text, size, gCopy.md5); }
void type_value(char* text, int size) { show_text(text, size, gCopy.type); }
void left_value(char* text, int size) { show_text(text, size, gCopy.left); }
void right_value(char* text, int size) { show_text(text, size, gCopy.right); }
void format_value(char* text, int size) { show_text(text, size, gCopy.format); }
void xstart_value(char* text, int size) { show_number(text, size, gCopy.xstart); }
void width_value(char* text, int size) { show_number(text, size, gCopy.width); }
void ystart_value(char* text, int size) { show_number(text, size, gCopy.ystart); }
void height_value(char* text, int size) { show_number(text, size, gCopy.height); }

MenuResult type_act(int step)
{
  const char* names[kMostSchemes];
  // schemes fills names while the arguments are worked out; their order does not matter, since
  // step_text gets only the array's address and reads it afterwards.
  if(gHave)
    step_text(gCopy.type, sizeof(gCopy.type), names, schemes(names), step);
  return MENU_STAY;
}
MenuResult left_act(int step)
{
  if(gHave)
    step_text(gCopy.left, sizeof(gCopy.left), kControllers, 5, step);
  return MENU_STAY;
}
MenuResult right_act(int step)
{
  if(gHave)
    step_text(gCopy.right, sizeof(gCopy.right), kControllers, 5, step);
  return MENU_STAY;
}
MenuResult format_act(int step)
{
  if(gHave)
    step_text(gCopy.format, sizeof(gCopy.format), kFormats, 2, step);
  return MENU_STAY;
}
// The window: TIA pixels from the left, lines from the top.
MenuResult number_act(int* value, int step, int lo, int hi)
{
  // The record may hold a value outside the row's range, so it is clamped before the step: a width
  // of 0 becomes 8, and RIGHT makes it 9. X and B step down like LEFT.
  if(gHave)
    *value = menu_limit(menu_clamp(*value, lo, hi), step, lo, hi);
  return MENU_STAY;
}
MenuResult xstart_act(int step) { return number_act(&gCopy.xstart, step, 0, 159); }
MenuResult width_act(int step) { return number_act(&gCopy.width, step, 8, 160); }
MenuResult ystart_act(int step) { return number_act(&gCopy.ystart, step, 0, 100); }
MenuResult height_act(int step) { return number_act(&gCopy.height, step, 100, 300); }

MenuResult save_act(int)
{
  const MenuScreen screen = cartridge_menu_screen();
  if(!gHave)
  {
    menu_message(screen, "No game running !", menu_red());
    return MENU_NO_REPEAT;
  }
  const int result = core_port().save_game_record(&gCopy);
  if(result == 0)
    menu_message(screen, "Record saved, game restarted !", menu_yellow());
  else if(result == 2)
    menu_message(screen, "Record saved, can't restart !", menu_red());
  else
    menu_message(screen, "Can't save record !", menu_red());
  // Read again whatever the result, so the rows show what the core reports now instead of the
  // edits, and gHave follows if no game runs any more.
  fill_copy();
  return MENU_NO_REPEAT;
}

MenuResult back_act(int) { return MENU_LEAVE; }

// The rows must stand in the order of the CM_ enum, since gItem and cartridge_menu_set_item number
// them by it.
const MenuItem kItems[CM_ITEM_COUNT] = {
  { "MD5       :", md5_value, 32, nullptr, true },
  { "Scheme            :", type_value, 12, type_act, false },
  { "Left controller   :", left_value, 12, left_act, false },
  { "Right controller  :", right_value, 12, right_act, false },
  { "TV format         :", format_value, 12, format_act, true },
  { "Window X start    :", xstart_value, 4, xstart_act, false },
  { "Window width      :", width_value, 4, width_act, false },
  { "Window Y start    :", ystart_value, 4, ystart_act, false },
  { "Window height     :", height_value, 4, height_act, true },
  { "Save and restart", nullptr, 0, save_act, false },
  { "Back to Menu", nullptr, 0, back_act, false },
};

}  // namespace

MenuScreen cartridge_menu_screen()
{
  MenuScreen s = menu_screen(kItems, CM_ITEM_COUNT, &gItem, 300, 240);
  s.enter = fill_copy;
  s.leave = menu_clear_twice;
  return s;
}

int cartridge_menu()
{
  return menu_run(cartridge_menu_screen());
}

int cartridge_menu_item() { return gItem; }
void cartridge_menu_set_item(int item) { gItem = item >= 0 && item < CM_ITEM_COUNT ? item : CM_TYPE; }
