/*
 * Runs the cheat screen on the menu engine, together with a scrolling list from which a cheat line
 * can be imported. Changing a search value or taking a RAM snapshot reruns the scan, and the extra
 * hook draws the resulting matches and the table of cheat entries at each redraw. The acts work on
 * one selected entry and change the settings directly, so there is no working copy to apply on
 * leaving. Menu item, selected entry, search values and list position are process-wide and keep
 * their values between visits.
 */
#include "menu_cheat.hpp"

#include "browser.hpp"
#include "cheats.hpp"
#include "editor.hpp"
#include "frontend.hpp"
#include "gamefiles.hpp"
#include "input.hpp"
#include "menu.hpp"
#include "menu_keyboard.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int gItem = CM_LOAD;
int gEntry = 0;
CheatSearchValues gSearch = { 0x03, 0x03, 0x03 };

// The import list: the lines of "cheat.txt", read when first needed and again after the
// file was edited; its selected line and first visible line are kept for the run.
std::vector<std::string> gList;
bool gListRead = false;
int gListLine = 0;
int gListTop = 0;

// Declared early because the acts show messages over this screen, while the screen's table in turn
// names the acts.
MenuScreen cheat_screen();

uint16_t item_blue() { return map_color(128, 128, 255); }
uint16_t entry_red() { return map_color(255, 0, 128); }

void message(const char* text, uint16_t colour)
{
  menu_message(cheat_screen(), text, colour);
}

void scan()
{
  cheat_scan(gSearch.old_value, gSearch.new_value);
}

const CheatEntry& selected() { return frontend_settings.cheats[gEntry]; }

void select_entry(int step)
{
  // Going back adds CHEAT_COUNT - 1 rather than subtracting 1, so the sum stays non-negative: with
  // ten entries, back from 0 gives 9 % 10 = 9.
  gEntry = (gEntry + (step > 0 ? 1 : CHEAT_COUNT - 1)) % CHEAT_COUNT;
}

bool list_path(char* out, std::size_t size)
{
  return build_path(out, size, "%s/cheat.txt", frontend_settings.home_dir);
}

void read_list()
{
  char path[GAME_PATH_MAX];
  gList = read_cheat_list(list_path(path, sizeof(path)) ? path : nullptr);
  // Set even when the list came back empty, so the file is not read again at each use; an edit
  // reads it anew.
  gListRead = true;
}

// ---- items ----

void hex_value(char* text, int size, uint8_t v) { std::snprintf(text, std::size_t(size), "%02X", v); }
void old_value(char* text, int size) { hex_value(text, size, gSearch.old_value); }
void new_value(char* text, int size) { hex_value(text, size, gSearch.new_value); }
void poke_value(char* text, int size) { hex_value(text, size, gSearch.poke_value); }

MenuResult step_value(uint8_t& value, int step)
{
  // The cast wraps the value within a byte: FF + 1 becomes 00 and 00 - 1 becomes FF. X and B
  // arrive as step 0, which leaves the value alone and only rescans.
  value = uint8_t(value + step);
  scan();
  return MENU_STAY;
}

MenuResult old_act(int step) { return step_value(gSearch.old_value, step); }
MenuResult new_act(int step) { return step_value(gSearch.new_value, step); }
MenuResult poke_act(int step) { return step_value(gSearch.poke_value, step); }

MenuResult add_act(int)
{
  if(cheat_add_matches(gSearch.old_value, gSearch.new_value, gSearch.poke_value, gEntry) == 0)
    message("No address to add !", menu_yellow());
  return MENU_STAY;
}

MenuResult save_ram_act(int)
{
  cheat_snapshot();
  // The scan follows the snapshot so that the match list drawn under the message is up to date.
  scan();
  message("Ram saved !", menu_yellow());
  return MENU_STAY;
}

MenuResult enable_act(int step)
{
  // LEFT and RIGHT choose the entry, X and B act on it; the import and delete acts divide the
  // buttons the same way.
  if(step != 0)
    select_entry(step);
  else if(selected().state == CHEAT_EMPTY)
    message("Cheat is empty !", menu_yellow());
  else
    frontend_settings.cheats[gEntry].state = selected().state == CHEAT_ENABLED ? CHEAT_DISABLED : CHEAT_ENABLED;
  return MENU_STAY;
}

MenuResult all_act(int)
{
  if(!cheat_toggle_all())
    message("Cheats are empty !", menu_yellow());
  return MENU_STAY;
}

// B raises the selected entry's value, X lowers it; both come through value_buttons.
void change_value(int step)
{
  // An empty entry has no value to change. On a filled one the byte wraps, so raising FF gives 00.
  if(selected().state == CHEAT_EMPTY)
    message("Cheat is empty !", menu_yellow());
  else
    frontend_settings.cheats[gEntry].value = uint8_t(selected().value + step);
}

MenuResult value_act(int step)
{
  // The buttons hook takes a lone X or B on this item before the engine gets here, so the step is
  // +1 or -1.
  if(step != 0)
    select_entry(step);
  return MENU_STAY;
}

MenuResult import_act(int step)
{
  if(step != 0)
    select_entry(step);
  else
  {
    // The current selection is only where the search for a free slot starts from; the import may
    // fill another entry, and the selection does not move to it.
    cheat_import(cheat_first_empty(gEntry));
    return MENU_NO_REPEAT;
  }
  return MENU_STAY;
}

MenuResult edit_act(int)
{
  char path[GAME_PATH_MAX];
  if(list_path(path, sizeof(path)))
  {
    edit_text_file(path);
    // The list is the file as it is now, and the editor's idea of the game's comment
    // does not replace what the comment file says.
    read_list();
    rescan_comment_flag();
  }
  return MENU_NO_REPEAT;
}

MenuResult delete_act(int step)
{
  if(step != 0)
    select_entry(step);
  else if(selected().state == CHEAT_EMPTY)
    message("Cheat is empty !", menu_yellow());
  else
    cheat_clear(gEntry);
  return MENU_STAY;
}

// No refill callback is needed, since the screen reads the entries straight from the settings.
MenuResult load_act(int) { return menu_load_file(cheat_screen(), FILE_TYPE_CHT, nullptr); }
MenuResult save_act(int) { return menu_save_file(cheat_screen(), save_cheat_file); }

MenuResult reset_act(int)
{
  // The menu under the message still shows the old entries, as the clearing comes after the pause;
  // the next redraw shows them empty.
  menu_show_message(cheat_screen(), "Reset cheat !", menu_yellow());
  frontend_sleep(1000000);
  cheats_clear_all();
  return MENU_STAY;
}

MenuResult back_act(int) { return MENU_LEAVE; }

// Blank lines after Save RAM, Edit and Reset cheat; four after Delete, where the entry
// list goes on beside them.
const MenuItem kItems[CM_ITEM_COUNT] = {
  { "Scan Old   :", old_value, 4, old_act, 0 },
  { "Scan New   :", new_value, 4, new_act, 0 },
  { "Poke Value :", poke_value, 4, poke_act, 0 },
  { "Add Cheat  :", nullptr, 0, add_act, 0 },   // the match list: draw_lists
  { "Save RAM", nullptr, 0, save_ram_act, 1 },
  { "Enable : ", nullptr, 0, enable_act, 0 },
  { "All    : ", nullptr, 0, all_act, 0 },
  { "Value  : ", nullptr, 0, value_act, 0 },
  { "Import : ", nullptr, 0, import_act, 0 },
  { "Edit   : ", nullptr, 0, edit_act, 1 },
  { "Delete : ", nullptr, 0, delete_act, 4 },
  { "Load cheat", nullptr, 0, load_act, 0 },
  { "Save cheat", nullptr, 0, save_act, 0 },
  { "Reset cheat", nullptr, 0, reset_act, 1 },
  { "Back to Menu", nullptr, 0, back_act, 0 },
};

uint16_t item_colour(int item)
{
  return item == CM_DELETE ? menu_yellow() : item_blue();
}

uint16_t drawn_colour(int item)
{
  return item == gItem ? map_color(0, 255, 255) : item_colour(item);
}

void draw_padded(int x, int y, std::string text, int width, uint16_t colour)
{
  // Resizing both pads and cuts, so the drawn text has exactly this width whatever its length was.
  text.resize(std::size_t(width), ' ');
  draw_text(x, y, text.c_str(), colour);
}

// The matches beside "Add Cheat", five to a line on two lines.
void draw_matches(int x, int y)
{
  const CheatMatches& m = cheat_matches();
  std::string lines[2];
  if(m.kept == 0)
    lines[0] = "No match";
  for(int i = 0; i < m.kept; ++i)
  {
    char text[8];
    std::snprintf(text, sizeof(text), i == 0 ? "%04X" : ",%04X", unsigned(m.address[i]));
    // Matches 0 to 4 go on the first line and 5 to 9 on the second, so kept must not exceed ten.
    // Each match but the first brings its own comma, which is why the second line starts with one.
    lines[i / 5] += text;
  }
  if(m.total >= CHEAT_MATCHES_KEPT)
  {
    char text[24];
    std::snprintf(text, sizeof(text), " ... (%d)", m.total);
    lines[1] += text;
  }
  // The matches belong to "Add Cheat", so they light up with it when it is the current item.
  const uint16_t colour = drawn_colour(CM_ADD_CHEAT);
  draw_padded(x, y, lines[0], 38, colour);
  draw_padded(x, y + cell_height, lines[1], 38, colour);
}

// The ten entries on lines 6 to 15, in the column after "Back to Menu".
void draw_entries(int x)
{
  for(int k = 0; k < CHEAT_COUNT; ++k)
  {
    const CheatEntry& c = frontend_settings.cheats[k];
    char text[64];
    if(c.state == CHEAT_EMPTY)
      std::snprintf(text, sizeof(text), "[ ]     -   Empty");
    else
      std::snprintf(text, sizeof(text), "[%c] %04X-%02X %s", c.state == CHEAT_ENABLED ? 'X' : ' ',
                    unsigned(c.address), unsigned(c.value), c.comment);
    draw_padded(x, 5 + (6 + k) * cell_height, text, 36, k == gEntry ? entry_red() : item_blue());
  }
}

void draw_lists(const MenuLayout& layout)
{
  draw_matches(layout.column[CM_ADD_CHEAT], layout.y[CM_ADD_CHEAT]);
  draw_entries(layout.column[CM_BACK]);
}

// The triggers, and X / B on "Value", which change the value in opposite directions.
bool cheat_buttons(const PadState& pad, MenuResult* result)
{
  // Runs before the engine's own handling, and the screen sets no reset hook, so RTRIGGER clears
  // the cheats and stays here, whereas LTRIGGER leaves this menu once the keyboard menu closes.
  const uint32_t b = pad.buttons;
  if(b & PAD_LTRIGGER)
  {
    keyboard_menu();
    *result = MENU_LEAVE;
  }
  else if(b & PAD_RTRIGGER)
    *result = reset_act(0);
  else if(gItem == CM_VALUE && (b == PAD_B || b == PAD_X))
  {
    change_value(b == PAD_B ? +1 : -1);
    *result = MENU_STAY;
  }
  else
    return false;
  return true;
}

void enter_menu()
{
  // A snapshot that already exists is kept, so a search can go on over several visits until "Save
  // RAM" replaces it.
  if(!cheat_snapshot_taken())
    cheat_snapshot();
  scan();
}

MenuScreen cheat_screen()
{
  MenuScreen s = menu_screen(kItems, CM_ITEM_COUNT, &gItem, 300, 360);
  s.colour = item_colour;
  s.extra = draw_lists;
  s.buttons = cheat_buttons;
  s.enter = enter_menu;
  s.leave = menu_clear_twice;
  return s;
}

// ---- the import list ----

void draw_list(int page, int width)
{
  show_help_image();
  for(int k = 0; k < page; ++k)
  {
    const int line = gListTop + k;
    // Rows past the end of the list are drawn as blanks.
    std::string text = line < int(gList.size()) ? gList[std::size_t(line)] : std::string();
    draw_padded(15, 5 + k * cell_height, text, width, line == gListLine ? entry_red() : item_blue());
  }
}

}  // namespace

int cheat_menu()
{
  return menu_run(cheat_screen());
}

int cheat_import(int entry)
{
  pad_wait_release();
  if(!gListRead)
    read_list();
  // The fallback of 1 avoids a division by zero and keeps paging moving. A cell height of 20 would
  // give 440 / 20 = 22 lines a page.
  const int page = cell_height > 0 ? 440 / cell_height : 1;
  const int width = cell_width > 0 ? 760 / cell_width : 1;
  const int last = gList.empty() ? 0 : int(gList.size()) - 1;
  // The selection outlives the list it was made in, which may have become shorter after an edit.
  if(gListLine > last)
    gListLine = last;

  MenuPad reader;
  menu_pad_start(reader);
  int filled = 0;
  for(bool done = false; !done;)
  {
    // The first visible line follows the selection so that it stays on the page.
    if(gListLine < gListTop)
      gListTop = gListLine;
    else if(gListLine >= gListTop + page)
      gListTop = gListLine - page + 1;
    draw_list(page, width);
    flip();

    PadState pad;
    menu_pad_read(reader, &pad);
    const uint32_t b = pad.buttons;
    if((b & PAD_SELECT) || frontend_exit_requested())
      done = true;
    else if(b & (PAD_X | PAD_B))
    {
      unsigned address, value;
      std::string comment;
      // The bounds test comes first because an empty list still has selection 0. A line that does
      // not parse, or that cheat_set refuses, leaves the list open for another choice.
      if(gListLine < int(gList.size()) &&
         parse_cheat_list_line(gList[std::size_t(gListLine)].c_str(), address, value, comment) &&
         cheat_set(entry, CHEAT_ENABLED, address, value, comment.c_str()))
      {
        filled = 1;
        done = true;
      }
    }
    else if(b & PAD_UP)
      gListLine = gListLine > 0 ? gListLine - 1 : 0;
    else if(b & PAD_DOWN)
      gListLine = gListLine < last ? gListLine + 1 : last;
    else if(b & PAD_LEFT)
      gListLine = gListLine > page ? gListLine - page : 0;
    else if(b & PAD_RIGHT)
      gListLine = gListLine + page < last ? gListLine + page : last;
  }
  // The cheat menu reads the pad next and would otherwise act on the button that closed the list.
  pad_wait_release();
  return filled;
}

int cheat_menu_item() { return gItem; }
void cheat_menu_set_item(int item) { gItem = item >= 0 && item < CM_ITEM_COUNT ? item : CM_LOAD; }
int cheat_menu_entry() { return gEntry; }
void cheat_menu_set_entry(int entry) { gEntry = entry >= 0 && entry < CHEAT_COUNT ? entry : 0; }
// Hands out the live values, not a copy; writing through the reference does not rescan by itself.
CheatSearchValues& cheat_search_values() { return gSearch; }

int cheat_list_size()
{
  if(!gListRead)
    read_list();
  return int(gList.size());
}
