/*
 * Lets the user walk the directory tree by pad or keyboard and pick a file, then hands it to the
 * loader for its type. file_browser runs one Browser through browse, loads the choice and
 * remembers its directory for that type. Browser::run lists a directory, then repeats preview,
 * draw, read input, act and keep_in_range until a file is chosen or the session is left. The
 * selection and scroll position are globals that outlive a session, so they must pass through
 * keep_in_range before a list is drawn.
 */
#include "browser.hpp"

#include "frontend.hpp"
#include "gamefiles.hpp"
#include "input.hpp"
#include "menu.hpp"
#include "vkeyboard.hpp"
#include "zipload.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int kNameColumns = 28;

struct Entry
{
  std::string name;   // directories end in "/"; a recent game: its full path
  bool dir;
  std::string label;  // shown instead of the name when set (a recent game's file name)
};

// Selection shared by every browsed type, kept for the run.
int gSelected = 0;
int gTop = 0;

// Start directories of the non-ROM types ("" until first used); ROMs use rom_directory.
std::string gStartKbd, gStartJoy, gStartSet, gStartCht;

bool is_lead_byte(unsigned char c)
{
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF);
}

unsigned char upper_ascii(unsigned char c)
{
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// Byte order with "a".."z" as capitals; a two-byte character compares unchanged.
bool name_less(const std::string& a, const std::string& b)
{
  std::size_t i = 0, n = std::min(a.size(), b.size());
  while(i < n)
  {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // The second byte of a pair may have the value of a small letter, so pairs are compared raw,
    // without upper_ascii: first bytes, then second ones.
    if(is_lead_byte(x) || is_lead_byte(y))
    {
      if(x != y)
        return x < y;
      if(i + 1 < n && a[i + 1] != b[i + 1])
        return static_cast<unsigned char>(a[i + 1]) < static_cast<unsigned char>(b[i + 1]);
      i += 2;
      continue;
    }
    x = upper_ascii(x);
    y = upper_ascii(y);
    if(x != y)
      return x < y;
    ++i;
  }
  return a.size() < b.size();
}

bool entry_less(const Entry& a, const Entry& b)
{
  if(a.dir != b.dir)
    return a.dir;
  return name_less(a.name, b.name);
}

bool is_directory(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Absolute form of a directory, ending in "/": the browser's "parent" needs every
// component spelled out.
std::string absolute_dir(const std::string& dir)
{
  std::string d = dir.empty() ? std::string(".") : dir;
  char resolved[PATH_MAX];
  // realpath also resolves links and "..", but fails for a directory that does not exist. A
  // relative one is then put after the working directory: with "/x" as that, "./set/" becomes
  // "/x/./set/".
  if(realpath(d.c_str(), resolved))
    d = resolved;
  else if(d[0] != '/')
  {
    char cwd[PATH_MAX];
    if(getcwd(cwd, sizeof(cwd)))
      d = std::string(cwd) + "/" + d;
  }
  if(d.empty() || d.back() != '/')
    d += '/';
  return d;
}

// The directory above path ("/a/b/" -> "/a/"), and the name left ("b/").
std::string parent_of(const std::string& path, std::string* left)
{
  if(path.size() <= 1)
    return path;
  // Starting at size - 2 skips the final "/". For "/a/b/", size 5, the search starts at index 3
  // and finds the "/" at 2, which gives "/a/" and "b/".
  std::size_t slash = path.rfind('/', path.size() - 2);
  if(slash == std::string::npos)
    return path;
  if(left)
    *left = path.substr(slash + 1);
  return path.substr(0, slash + 1);
}

// A ZIP file is listed for each type but keyboard and joystick files, though file_browser loads
// one only when browsing for ROMs.
bool listed_type(int fileType, int browsed)
{
  if(fileType == FILE_TYPE_NONE)
    return false;
  return fileType == browsed ||
         (fileType == FILE_TYPE_ZIP && browsed != FILE_TYPE_KBD && browsed != FILE_TYPE_JOY);
}

std::string rom_folder()
{
  return absolute_dir(std::string(frontend_settings.home_dir) + "/roms/");
}

// Names starting with "." are hidden, except a directory on the way to the home
// directory (~/.vcsplay) or the ROM directory, so that going up never loses the way back.
bool shown_dot_directory(const std::string& full)
{
  // Both sides end in "/" and so match only in whole components: "/u/.vc/" is not taken for the
  // start of "/u/.vcsplay/".
  const std::string dir = absolute_dir(full);
  for(const std::string& target : { absolute_dir(frontend_settings.home_dir),
                                    absolute_dir(frontend_settings.rom_directory) })
    if(target.compare(0, dir.size(), dir) == 0)
      return true;
  return false;
}

// The path must end in "/", as names are appended to it directly. If it cannot be opened, the list
// still holds "..", so the user can go back up.
std::vector<Entry> list_entries(const std::string& path, int type)
{
  std::vector<Entry> list;
  if(path != "/")
    list.push_back(Entry{ "..", true, "" });

  DIR* d = opendir(path.c_str());
  if(!d)
    return list;
  while(list.size() < BROWSER_MAX_ENTRIES)
  {
    struct dirent* e = readdir(d);
    if(!e)
      break;
    std::string name = e->d_name;
    if(name.empty() || name == "." || name == "..")
      continue;
    if(name[0] == '.' && !(is_directory(path + name) && shown_dot_directory(path + name)))
      continue;
    if(is_directory(path + name))
      list.push_back(Entry{ name + "/", true, "" });
    else if(listed_type(file_type(name.c_str()), type))
      list.push_back(Entry{ name, false, "" });
  }
  closedir(d);
  // ".." stays out of the sort, as a name such as "!a/" would otherwise come before it.
  std::size_t first = path != "/" ? 1 : 0;
  std::sort(list.begin() + first, list.end(), entry_less);
  return list;
}

std::string& start_dir_ref(int type)
{
  switch(type)
  {
    case FILE_TYPE_KBD: return gStartKbd;
    case FILE_TYPE_JOY: return gStartJoy;
    case FILE_TYPE_CHT: return gStartCht;
    default: return gStartSet;
  }
}

const char* start_sub_dir(int type)
{
  switch(type)
  {
    case FILE_TYPE_KBD: return "kbd";
    case FILE_TYPE_JOY: return "joy";
    case FILE_TYPE_CHT: return "cht";
    default: return "set";
  }
}

// One browsing session.
class Browser
{
  public:
    Browser(const std::string& start, int type) : myPath(absolute_dir(start)), myType(type) {}

    int run(std::string& chosenPath, std::string& chosenDir);

  private:
    // Rebuilds the list and drops the preview, which is remembered by index only: the same index
    // may now be another file. A changed list needs its selection set again.
    void relist()
    {
      myEntries = myRecent ? recent_entries() : list_entries(myPath, myType);
      myPreviewFor = -1;
    }
    // The last games loaded, latest first, by their file names.
    static std::vector<Entry> recent_entries()
    {
      std::vector<Entry> list;
      for(const std::string& game : recent_games())
        list.push_back(Entry{ game, false, game.substr(game.rfind('/') + 1) });
      return list;
    }
    std::string full_path(const Entry& e) const { return myRecent ? e.name : myPath + e.name; }
    int count() const { return int(myEntries.size()); }
    void keep_in_range();
    void update_preview();
    void draw();
    void go_parent();
    void jump(int code);
    void delete_selected();

    std::string myPath;
    int myType;
    std::vector<Entry> myEntries;
    bool myKeyboard = false;
    int myPreviewFor = -1;
    bool myHasPicture = false;
    std::string myComment;
    int myJumpCode = -1;   // character of the previous action when it was a jump
    bool myRecent = false; // the list of recent games instead of a directory
};

// Clamps the selection to the list, then moves the window of visible lines around it. With an
// empty list both end at 0, so gSelected is a usable index only while count() is above 0.
void Browser::keep_in_range()
{
  if(gSelected >= count())
    gSelected = count() - 1;
  if(gSelected < 0)
    gSelected = 0;
  const int page = std::max(1, 440 / std::max(1, cell_height));
  if(gTop > gSelected)
    gTop = gSelected;
  // Scrolls down just far enough: with 27 lines to a page, gTop 0 and selection 30, gTop becomes 4
  // and entry 30 is the last one shown.
  if(gSelected >= gTop + page)
    gTop = gSelected - page + 1;
  if(gTop > count() - page)
    gTop = count() - page;
  if(gTop < 0)
    gTop = 0;
}

void Browser::update_preview()
{
  if(myPreviewFor == gSelected)
    return;
  myPreviewFor = gSelected;
  myHasPicture = false;
  myComment.clear();
  if(gSelected < 0 || gSelected >= count() || myEntries[gSelected].dir)
    return;
  std::string full = full_path(myEntries[gSelected]);
  myHasPicture = saved_picture_for(full.c_str());
  comment_first_line(full.c_str(), myComment);
}

void Browser::draw()
{
  show_help_image();
  const int H = std::max(1, cell_height), W = std::max(1, cell_width);
  const int page = std::max(1, 440 / H);
  for(int k = 0; k < page && gTop + k < count(); ++k)
  {
    const int i = gTop + k;
    const Entry& e = myEntries[i];
    std::string text = (e.label.empty() ? e.name : e.label).substr(0, kNameColumns);
    text.resize(kNameColumns, ' ');
    draw_text(15, 15 + k * H, text.c_str(),
              i == gSelected ? map_color(0, 255, 255) : map_color(128, 128, 255));
  }
  restore_background_box(0, 460, 800, 20);
  if(!myComment.empty())
  {
    std::string line = " " + myComment + " ";
    // A cell width of 8 gives 97 - 1 = 96 characters. The max keeps a very wide cell from giving a
    // negative count, which would become a huge size_t.
    std::size_t limit = std::size_t(std::max(0, 780 / W - 1));
    if(line.size() > limit)
      line.resize(limit);
    draw_text(10, 460, line.c_str(), map_color(255, 255, 0));
  }
  if(myHasPicture && browser_thumbnail())
    blit(500, 230, browser_thumbnail());
  else
    restore_background_box(500, 230, 280, 200);
  if(myKeyboard)
  {
    vkbd_place(-10, -290);
    vkbd_draw(0);
  }
  flip();
}

void Browser::go_parent()
{
  if(myPath == "/")
    return;
  std::string left;
  myPath = parent_of(myPath, &left);
  relist();
  gSelected = 0;
  for(int i = 0; i < count(); ++i)
    if(myEntries[i].dir && myEntries[i].name == left)
    {
      gSelected = i;
      break;
    }
  // Leaves up to three lines above the selection: selection 10 gives gTop 7.
  gTop = std::max(0, gSelected - 3);
}

// Selects an entry by its first character, in either case. The same character again steps to the
// next entry if that begins with it too, otherwise back to the first match. With "..", "abc.bin",
// "ant.bin" and "bee.bin", typing A three times selects 1, 2 and 1 again.
void Browser::jump(int code)
{
  const unsigned c = upper_ascii(static_cast<unsigned char>(code & 0xFF));
  if(code > 0xFF)
    return;
  auto begins = [&](int i) {
    const std::string& n = myEntries[i].name;
    return !n.empty() && upper_ascii(static_cast<unsigned char>(n[0])) == c;
  };
  if(myJumpCode == int(c) && gSelected + 1 < count() && begins(gSelected + 1))
  {
    ++gSelected;
    return;
  }
  for(int i = 0; i < count(); ++i)
    if(begins(i))
    {
      gSelected = i;
      return;
    }
}

// The caller makes sure that a file is selected in a directory listing: the path is built from
// myPath, and std::remove would also remove an empty directory.
void Browser::delete_selected()
{
  draw();
  draw_text(420, 140, "Delete a file", map_color(255, 0, 0));
  draw_text(400, 160, "press X to confirm !", map_color(255, 0, 0));
  flip();
  // The trigger that led here must be released first, or it would count as the answer.
  pad_wait_release();
  PadState pad;
  pad_wait_any(&pad);
  if(pad.buttons & PAD_X)
  {
    std::string full = myPath + myEntries[gSelected].name;
    if(std::remove(full.c_str()) == 0)
    {
      // The selection keeps its index and so falls on the next entry, or is clamped by run after
      // the last one. The preview goes by index and must be dropped here.
      myEntries.erase(myEntries.begin() + gSelected);
      myPreviewFor = -1;
    }
    else
    {
      draw();
      draw_text(400, 180, "Can't delete file !", map_color(255, 0, 0));
      flip();
      frontend_sleep(1000000);
    }
  }
  pad_wait_release();
}

int Browser::run(std::string& chosenPath, std::string& chosenDir)
{
  relist();
  build_comment_list();
  build_saved_picture_list();
  // The selection may come from a longer list browsed before; it then starts at the top, not at
  // the last line.
  if(gSelected >= count())
    gSelected = 0;
  keep_in_range();

  MenuPad reader;
  menu_pad_start(reader);
  for(;;)
  {
    update_preview();
    draw();

    PadState pad;
    menu_pad_read(reader, &pad);
    if(frontend_exit_requested())
      return 0;
    const uint32_t b = pad.buttons;

    int code = vkbd_key_code(text_queue_pop());
    const bool keyboard = myKeyboard;
    if(keyboard)
      code = vkbd_decode(pad);

    // While the keyboard is shown its codes stand for the pad buttons.
    uint32_t buttons = keyboard ? 0 : b;
    bool jumped = false;
    if(code == VK_SELECT || code == VK_START)
    {
      myKeyboard = false;
      pad_wait_release();
      buttons = 0;
    }
    else if(code > 32)
    {
      jump(code);
      jumped = true;
    }
    else if(code == 32)
      buttons = PAD_X;

    // Taken after the jump, so a button pressed in the same pass acts on the new selection. It
    // points into myEntries, so relist and erase make it invalid: each branch reads it before
    // them.
    const Entry* e = count() > 0 ? &myEntries[gSelected] : nullptr;
    if(buttons & PAD_START)
      myKeyboard = true;
    else if(buttons & (PAD_X | PAD_B))
    {
      if(e && !e->dir)
      {
        // The directory comes from the path itself, as a recent game may lie outside myPath.
        chosenPath = full_path(*e);
        chosenDir = chosenPath.substr(0, chosenPath.rfind('/') + 1);
        return 1;
      }
      if(e && e->name == "..")
        go_parent();
      else if(e)
      {
        myPath += e->name;
        relist();
        gSelected = 0;
        gTop = 0;
      }
    }
    else if((buttons & PAD_Y) && myRecent)
    {
      myRecent = false;
      relist();
      gSelected = gTop = 0;
    }
    else if(buttons & PAD_Y)
      go_parent();
    else if((buttons & PAD_LTRIGGER) && is_directory(rom_folder()))
    {
      // The home directory's ROM folder from wherever the browsing went; there, the
      // last games loaded (ROMs only), and from them the ROM folder again.
      const bool recent = !myRecent && myType == FILE_TYPE_ROM && myPath == rom_folder() &&
                          !recent_games().empty();
      myRecent = recent;
      // Set only after the comparison above, which needs the path browsed until now.
      myPath = rom_folder();
      relist();
      gSelected = gTop = 0;
    }
    else if(buttons & (PAD_A | PAD_SELECT))
      return 0;
    else if(buttons & PAD_UP)
      --gSelected;
    else if(buttons & PAD_DOWN)
      ++gSelected;
    else if(buttons == PAD_LEFT)
      gSelected -= 10;
    else if(buttons == PAD_RIGHT)
      gSelected += 10;
    else if((buttons & PAD_RTRIGGER) && e && !e->dir && !myRecent)
      delete_selected();

    // Any other navigation ends a chain of letter jumps.
    if(jumped)
      myJumpCode = int(upper_ascii(static_cast<unsigned char>(code & 0xFF)));
    else if(buttons != 0)
      myJumpCode = -1;
    // The moves above may pass either end of the list, as -10 from entry 3 does; the next pass
    // indexes with the selection, so it is clamped here.
    keep_in_range();
  }
}

}  // namespace

// Goes by the text after the last ".", so "a.b.ZIP" is a ZIP file. A null name, no "." or nothing
// after it gives FILE_TYPE_NONE.
int file_type(const char* name)
{
  const char* dot = name ? std::strrchr(name, '.') : nullptr;
  if(!dot)
    return FILE_TYPE_NONE;
  const char* ext = dot + 1;
  // A Moviecart movie (.mvc) loads like a game.
  if(!strcasecmp(ext, "rom") || !strcasecmp(ext, "a26") || !strcasecmp(ext, "bin") ||
     !strcasecmp(ext, "mvc"))
    return FILE_TYPE_ROM;
  if(!strcasecmp(ext, "kbd")) return FILE_TYPE_KBD;
  if(!strcasecmp(ext, "joy")) return FILE_TYPE_JOY;
  if(!strcasecmp(ext, "cht")) return FILE_TYPE_CHT;
  if(!strcasecmp(ext, "zip")) return FILE_TYPE_ZIP;
  if(!strcasecmp(ext, "set")) return FILE_TYPE_SET;
  return FILE_TYPE_NONE;
}

std::string browser_start_dir(int type)
{
  if(type == FILE_TYPE_ROM)
    return absolute_dir(frontend_settings.rom_directory);
  std::string& dir = start_dir_ref(type);
  if(dir.empty())
    dir = absolute_dir(std::string("./") + start_sub_dir(type) + "/");
  return dir;
}

int browse(const char* start_dir, int type, std::string& chosen_path, std::string& chosen_dir)
{
  Browser b(start_dir ? start_dir : ".", type);
  return b.run(chosen_path, chosen_dir);
}

int file_browser(int type)
{
  pad_wait_release();
  std::string path, dir;
  if(!browse(browser_start_dir(type).c_str(), type, path, dir))
  {
    // The A or SELECT that cancelled must not also act on the screen below.
    pad_wait_release();
    return 0;
  }

  // Stays -1 if the file cannot be examined; rc starts at 1, so that a file no loader takes counts
  // as failed.
  int result = -1;
  struct stat st;
  if(stat(path.c_str(), &st) == 0)
  {
    const int chosen = file_type(path.c_str());
    int rc = 1;
    if(type == FILE_TYPE_ROM && chosen == FILE_TYPE_ROM)
      rc = load_rom(path.c_str(), false);
    else if(type == FILE_TYPE_ROM && chosen == FILE_TYPE_ZIP)
      rc = load_rom(path.c_str(), true);
    else if(chosen == FILE_TYPE_KBD)
      rc = load_keyboard_file(path.c_str());
    else if(chosen == FILE_TYPE_JOY)
      rc = load_joystick_file(path.c_str());
    else if(chosen == FILE_TYPE_CHT)
      rc = load_cheat_file(path.c_str());
    else if(chosen == FILE_TYPE_SET)
      rc = load_settings_file(path.c_str());
    // Anything else (a ZIP file outside the ROM browser) loads nothing: not a success.
    result = rc == 0 ? 1 : -1;
  }

  // The next browse of this type starts where this file was chosen. The ROM directory
  // is written to "global.cfg", whose field it must fit whole.
  if(type == FILE_TYPE_ROM)
  {
    // A directory too long for the field, terminator included, leaves the setting as it was
    // instead of being cut to a wrong path.
    if(dir.size() < FRONTEND_PATH_MAX)
      copy_field(frontend_settings.rom_directory, dir.c_str());
  }
  else
    start_dir_ref(type) = dir;
  pad_wait_release();
  return result;
}

std::vector<std::string> browser_listing(const char* dir, int type)
{
  std::vector<std::string> names;
  for(const Entry& e : list_entries(absolute_dir(dir ? dir : "."), type))
    names.push_back(e.name);
  return names;
}

int browser_selection() { return gSelected; }
// There is no upper limit here, as the list is not known yet: run sends an index beyond its end to
// 0.
void browser_set_selection(int index) { gSelected = index < 0 ? 0 : index; gTop = 0; }

// The limit is applied before sorting. A null path, an unreadable one or a limit of 0 or less
// gives an empty list.
std::vector<std::string> list_directories(const char* path, int max_count)
{
  std::vector<std::string> names;
  int limit = std::min(max_count, int(BROWSER_MAX_ENTRIES));
  DIR* d = path ? opendir(path) : nullptr;
  if(!d)
    return names;
  std::string base = path;
  if(!base.empty() && base.back() != '/')
    base += '/';
  while(int(names.size()) < limit)
  {
    struct dirent* e = readdir(d);
    if(!e)
      break;
    std::string name = e->d_name;
    if(name.empty() || name[0] == '.' || !is_directory(base + name))
      continue;
    names.push_back(name + "/");
  }
  closedir(d);
  std::sort(names.begin(), names.end(), name_less);
  return names;
}
