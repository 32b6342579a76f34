/*
 * Drives a menu screen described by a MenuScreen: menu_run draws it, waits for the pad, and turns
 * the buttons into a MenuResult until one ends the loop. That result decides whether the screen's
 * apply and leave hooks run. The cursor sits behind the current pointer and so outlasts a run,
 * while the last pad state is local to it. The other functions step values, copy settings to and
 * from an editing copy, and show messages.
 */
#include "menu.hpp"

#include "browser.hpp"
#include "frontend.hpp"

#include <cstdio>
#include <string>

namespace {

// Auto-repeat: an unchanged button set acts again only after more than this long.
const uint32_t kRepeatDelay = 150000;
// Pause between two pad reads while waiting, so a menu does not spin the CPU.
const uint32_t kPollPause = 10000;

const char* label_of(const MenuScreen& s, int i)
{
  if(s.label)
    if(const char* l = s.label(i))
      return l;
  return s.items[i].label ? s.items[i].label : "";
}

void draw_game_line()
{
  // "Game: " and at most 23 characters of the name, ending two cells before the edge.
  std::string game = std::string("Game: ") + frontend_settings.game_name;
  if(game.size() > 29)
    game.resize(29);
  draw_text(800 - cell_width * (int(game.size()) + 2), 10, game.c_str(), map_color(255, 255, 255));
}

int count_of(const MenuScreen& s)
{
  // menu_draw and menu_run share this cap, so the cursor cannot wrap to a row that is not drawn.
  return s.count < MENU_MAX_ITEMS ? s.count : int(MENU_MAX_ITEMS);
}

}  // namespace

uint16_t menu_yellow() { return map_color(255, 255, 0); }
uint16_t menu_red() { return map_color(255, 0, 0); }

MenuScreen menu_screen(const MenuItem* items, int count, int* current, int message_x, int message_y)
{
  // Zeroed so that optional hooks stay null, which menu_draw and menu_run test before calling
  // them.
  MenuScreen s = {};
  s.items = items;
  s.count = count;
  s.current = current;
  s.message_x = message_x;
  s.message_y = message_y;
  s.background = show_help_image;
  return s;
}

void menu_clear_twice()
{
  for(int i = 0; i < 2; ++i)
  {
    screen_fill(0);
    flip();
  }
}

int32_t menu_clamp(int32_t v, int32_t lo, int32_t hi)
{
  return v < lo ? lo : v > hi ? hi : v;
}

int32_t menu_wrap(int32_t v, int step, int32_t lo, int32_t hi)
{
  const int32_t span = hi - lo + 1;
  const int32_t d = step > 0 ? 1 : -1;
  // Adding span before the second % keeps a step below lo positive: for 0..3, v 0 and step -1 give
  // -1 % 4 = -1, then 3. A step of 0, which X and B pass to act, counts down like -1.
  return lo + ((menu_clamp(v, lo, hi) - lo + d) % span + span) % span;
}

int32_t menu_limit(int32_t v, int step, int32_t lo, int32_t hi)
{
  return menu_clamp(menu_clamp(v, lo, hi) + (step > 0 ? 1 : -1), lo, hi);
}

void menu_yes_no(char* text, int size, int32_t v)
{
  std::snprintf(text, std::size_t(size), "%s", v ? "yes" : "no");
}

void menu_fill_copy(const MenuField* fields, int count, int32_t* copy)
{
  // Clamping here brings an out-of-range setting into its limits; menu_store_copy writes back
  // unchecked, so edits must stay within lo..hi.
  for(int i = 0; i < count; ++i)
    copy[i] = menu_clamp(frontend_settings.*(fields[i].field), fields[i].lo, fields[i].hi);
}

void menu_store_copy(const MenuField* fields, int count, const int32_t* copy)
{
  for(int i = 0; i < count; ++i)
    frontend_settings.*(fields[i].field) = copy[i];
}

MenuResult menu_load_file(const MenuScreen& s, int type, void (*loaded)())
{
  const int r = file_browser(type);
  if(r == 1)
  {
    // Runs before the message because menu_message redraws every label and value, which then show
    // the loaded state.
    if(loaded)
      loaded();
    menu_message(s, "File loaded !", menu_yellow());
  }
  else if(r == -1)
    menu_message(s, "Can't load file !", menu_red());
  return MENU_NO_REPEAT;
}

MenuResult menu_save_file(const MenuScreen& s, int (*save)())
{
  if(save() == 0)
    menu_message(s, "File saved !", menu_yellow());
  else
    menu_message(s, "Can't save file !", menu_red());
  return MENU_STAY;
}

void menu_draw(const MenuScreen& s, bool background)
{
  if(background && s.background)
    s.background();
  MenuLayout layout = {};
  const int count = count_of(s);
  const int current = *s.current;
  int y = 5;
  for(int i = 0; i < count; ++i)
  {
    uint16_t colour = i == current ? map_color(0, 255, 255)
                      : s.colour ? s.colour(i)
                      : map_color(128, 128, 255);
    const MenuItem& item = s.items[i];
    layout.y[i] = y;
    layout.column[i] = draw_label(2 * cell_width, y, label_of(s, i), colour);
    if(item.value)
    {
      char text[MENU_VALUE_MAX + 1] = "";
      item.value(text, MENU_VALUE_MAX);
      // The upper bound keeps the padded text and its terminator inside the buffer; other widths
      // leave the value unpadded.
      if(item.width > 0 && item.width <= MENU_VALUE_MAX)
        pad_spaces(text, item.width);
      draw_text(layout.column[i], y, text, colour);
    }
    y += (1 + item.gap_after) * cell_height;
  }
  if(s.extra)
    s.extra(layout);
  draw_game_line();
  // The message of the moment shows in the menus too, where it shows over the game (a
  // play key pressed here, a game that would not load).
  const char* message = osd_current();
  if(*message)
    draw_bitmap_text(8, 480 - 14 - 6, message, map_color(255, 255, 0), map_color(0, 0, 0));
}

void menu_show_message(const MenuScreen& s, const char* text, uint16_t colour)
{
  menu_draw(s, true);
  draw_text(s.message_x, s.message_y, text, colour);
  flip();
}

void menu_message(const MenuScreen& s, const char* text, uint16_t colour)
{
  menu_show_message(s, text, colour);
  frontend_sleep(1000000);
}

void menu_pad_start(MenuPad& pad)
{
  pad.buttons = 0;
  pad.time = frontend_ticks();
}

void menu_pad_read(MenuPad& pad, PadState* out)
{
  uint32_t tapped;
  for(;;)
  {
    pad_poll(out);
    tapped = pad_take_presses();
    // An idle or held pad still returns after kRepeatDelay, so the screen is redrawn regularly.
    // The unsigned difference stays right when the microsecond counter wraps.
    if(tapped || out->buttons != pad.buttons || uint32_t(out->time - pad.time) > kRepeatDelay ||
       frontend_exit_requested())
      break;
    frontend_sleep(kPollPause);
  }
  // Stored before the taps are merged in: a tap that is already over leaves 0 here, so the next
  // read sees no change and waits instead of returning at once.
  pad.buttons = out->buttons;
  pad.time = out->time;
  // A button pressed and released again since the last read acts once, as if held.
  out->buttons |= tapped;
}

MenuResult menu_apply_act(int)
{
  return MENU_APPLY;
}

int menu_run(const MenuScreen& s)
{
  if(s.enter)
    s.enter();
  // Keeps the press that opened this screen from also acting in it.
  pad_wait_release();

  const int count = count_of(s);
  MenuPad reader;
  menu_pad_start(reader);
  bool background = true;
  for(;;)
  {
    // The program is ending: the screen goes without drawing or acting again.
    if(frontend_exit_requested())
      return 1;
    menu_draw(s, background);
    flip();
    background = true;

    PadState pad;
    menu_pad_read(reader, &pad);
    if(frontend_exit_requested())
      return 1;
    const uint32_t b = pad.buttons;

    MenuResult result = MENU_STAY;
    int& current = *s.current;
    if(current < 0 || current >= count)
      current = 0;
    const MenuItem& item = s.items[current];
    if(s.buttons && s.buttons(pad, &result))
    {
    }
    else if((b & PAD_RTRIGGER) && s.reset)
    {
      s.reset();
      // Goes through the same exit as SELECT, so the reset values are applied and the screen
      // closes.
      result = MENU_APPLY;
    }
    else if(b == PAD_RIGHT || b == PAD_LEFT || b == PAD_X || b == PAD_B)
    {
      // These four match only when pressed alone; RIGHT with UP falls through and moves the
      // cursor.
      if(item.act)
        result = item.act(b == PAD_RIGHT ? +1 : b == PAD_LEFT ? -1 : 0);
    }
    else if(b & PAD_UP)
    {
      current = current == 0 ? count - 1 : current - 1;
      // Only the highlight changes, so the rows are drawn over the old picture.
      background = false;
    }
    else if(b & PAD_DOWN)
    {
      current = current == count - 1 ? 0 : current + 1;
      background = false;
    }
    else if(b & PAD_A)
      result = MENU_LEAVE;
    else if(b & PAD_SELECT)
      result = MENU_APPLY;

    // A leaves with MENU_LEAVE and skips apply, dropping edits held in a copy; leave runs either
    // way.
    if(result == MENU_APPLY && s.apply)
      s.apply();
    if(result == MENU_APPLY || result == MENU_LEAVE)
    {
      pad_wait_release();
      if(s.leave)
        s.leave();
      return 1;
    }
    if(result == MENU_NO_REPEAT)
      menu_pad_no_repeat(reader);
  }
}
