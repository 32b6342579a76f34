/*
 * Turns pad states into character codes for an on-screen keyboard and paints that keyboard from a
 * skin of images. vkbd_decode moves the cell and flips the two switches that pick the layout;
 * vkbd_draw paints from this same shared state and clears the redraw flag that decoding, a reset
 * or a skin reload sets. Nothing is painted until vkbd_init has given the target surface and a
 * skin has loaded. The skin list, the index into it and the loaded images are separate, so a skin
 * change can be taken back when its images fail to load.
 */
#include "vkeyboard.hpp"

#include "frontend.hpp"
#include "png_io.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

// The codes of every cell, in the order of the buttons Y, A, X, B. tools/make_assets.py
// reads this table to draw the skin images, so the pictures always show these codes.
const int32_t vkbd_layout[4][3][3][4] = {
  { // 0: lower-case letters
    { { ',', 'a', 'b', 'c' }, { '.', 'd', 'e', 'f' }, { '!', 'g', 'h', 'i' } },
    { { '-', 'j', 'k', 'l' }, { VK_DEL, 'm', ' ', 'n' }, { '|', 'o', 'p', 'q' } },
    { { '(', 'r', 's', 't' }, { ':', 'u', 'v', 'w' }, { ')', 'x', 'y', 'z' } },
  },
  { // 1: capitals
    { { '^', 'A', 'B', 'C' }, { '\\', 'D', 'E', 'F' }, { '*', 'G', 'H', 'I' } },
    { { '_', 'J', 'K', 'L' }, { VK_DEL, 'M', ' ', 'N' }, { '"', 'O', 'P', 'Q' } },
    { { '=', 'R', 'S', 'T' }, { ';', 'U', 'V', 'W' }, { '/', 'X', 'Y', 'Z' } },
  },
  { // 2: digits and special keys
    { { VK_LDB, 0, VK_LDA, '1' }, { 0, 0, VK_X27, '2' }, { VK_RDB, 0, VK_RDA, '3' } },
    { { VK_TAB, 0, 0, '4' }, { VK_DEL, VK_CLR, ' ', '5' }, { VK_NL, 0, VK_TOP, '6' } },
    { { VK_RST, 0, 0, '7' }, { VK_SEL, 0, 0, '8' }, { 0, 0, '0', '9' } },
  },
  { // 3: symbols
    { { ',', '(', '.', ')' }, { '"', '<', '\'', '>' }, { '-', '[', '_', ']' } },
    { { '!', '{', '?', '}' }, { VK_DEL, 0, ' ', 0 }, { '+', '\\', '=', '/' } },
    { { ':', '@', ';', '#' }, { '~', '$', '`', '%' }, { '*', '^', '|', '&' } },
  },
};

namespace {
const char* const kSkinRoot = "./graphics/";
const uint32_t kDirections = PAD_UP | PAD_RIGHT | PAD_DOWN | PAD_LEFT;

// Per layout: plain image, overlay image, selection sheet.
const char* const kImageNames[12] = {
  "/keys.png", "/keys_t.png", "/keys_s.png",
  "/keys_c.png", "/keys_c_t.png", "/keys_s_c.png",
  "/nums.png", "/nums_t.png", "/nums_s.png",
  "/nums_c.png", "/nums_c_t.png", "/nums_s_c.png",
};

SDL_Surface* target = nullptr;
int pos_x = 0, pos_y = 0;
int cell_x = 1, cell_y = 1;
int switch_s = 0, switch_c = 0;
// Non-direction buttons held at the last decode; while this is not 0, no new press counts.
uint32_t previous_buttons = 0;
bool redraw = true;

std::vector<std::string> skins;
bool skins_read = false;
// -1 until choose_skin has picked an entry, which lets the preferred skin be looked up.
int skin_index = -1;
// Ordered as kImageNames: layout * 3 plus 0, 1 or 2, so images[7] is the overlay of layout 2.
SDL_Surface* images[12] = {};
bool images_loaded = false;

// Skin names end in "/" and image names begin with one; the doubled slash in the path counts as a
// single one.
std::string image_path(int skin, int image)
{
  return std::string(kSkinRoot) + skins[skin] + kImageNames[image];
}

void free_images(SDL_Surface* set[12])
{
  for(int i = 0; i < 12; ++i)
  {
    if(set[i])
      SDL_FreeSurface(set[i]);
    set[i] = nullptr;
  }
}

// Loads the twelve images of a skin; on failure frees what was loaded and tells which
// file failed.
bool load_images(int skin, SDL_Surface* set[12], std::string& failed)
{
  // The set must come in all null, as entries are overwritten without being freed and a failure
  // frees all twelve.
  for(int i = 0; i < 12; ++i)
  {
    std::string path = image_path(skin, i);
    SDL_Surface* loaded = image_load(path.c_str());
    if(!loaded)
    {
      free_images(set);
      failed = path;
      return false;
    }
    // In the screen's format when there is a screen, so drawing is a plain copy.
    set[i] = convert_to_screen(loaded);
  }
  return true;
}

void read_skin_list()
{
  skins.clear();
  if(DIR* dir = opendir(kSkinRoot))
  {
    while(dirent* entry = readdir(dir))
    {
      // Skips "." and ".." along with hidden entries.
      if(entry->d_name[0] == '.')
        continue;
      std::string path = std::string(kSkinRoot) + entry->d_name;
      struct stat st;
      if(stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        skins.push_back(std::string(entry->d_name) + "/");
    }
    closedir(dir);
  }
  // readdir gives no fixed order; sorting before the cut makes the indices repeatable and decides
  // which names are kept.
  std::sort(skins.begin(), skins.end());
  if(skins.size() > VKBD_MAX_SKINS)
    skins.resize(VKBD_MAX_SKINS);
  // Set even when the directory could not be opened: the list is not read again until
  // vkbd_free_skin.
  skins_read = true;
}

std::string preferred_skin;

void choose_skin()
{
  // An index still in range stays, so the one vkbd_step_skin has just set survives the reload.
  // Callers check first that the list is not empty.
  if(skin_index >= 0 && skin_index < int(skins.size()))
    return;
  skin_index = 0;
  for(size_t i = 0; i < skins.size(); ++i)
    if(strcasecmp(skins[i].c_str(), "default/") == 0)
      skin_index = int(i);
  // Runs last so that the preferred name wins over "default/", which wins over entry 0. This match
  // is case-sensitive, the one for "default/" is not.
  for(size_t i = 0; i < skins.size(); ++i)
    if(!preferred_skin.empty() && skins[i] == preferred_skin + "/")
      skin_index = int(i);
}
}

int vkbd_layout_in_use()
{
  // With both switches on this is 1 + 2 = 3, the symbols; switch_s alone gives 2, the digits.
  return (switch_c + 2 * switch_s) % 4;
}

void vkbd_cell(int* x, int* y)
{
  *x = cell_x;
  *y = cell_y;
}

void vkbd_position(int* x, int* y)
{
  *x = pos_x;
  *y = pos_y;
}

void vkbd_reset_state()
{
  cell_x = cell_y = 1;
  switch_s = switch_c = 0;
  previous_buttons = 0;
  redraw = true;
}

void vkbd_prime(const PadState& pad)
{
  previous_buttons = pad.buttons & ~kDirections;
}

int vkbd_decode(const PadState& pad)
{
  uint32_t b = pad.buttons;
  // Opposite directions held together cancel out: left with right gives column 1, as no direction
  // does.
  int x = (b & PAD_LEFT) && !(b & PAD_RIGHT) ? 0 : (b & PAD_RIGHT) && !(b & PAD_LEFT) ? 2 : 1;
  int y = (b & PAD_UP) && !(b & PAD_DOWN) ? 0 : (b & PAD_DOWN) && !(b & PAD_UP) ? 2 : 1;
  if(x != cell_x || y != cell_y)
  {
    cell_x = x;
    cell_y = y;
    redraw = true;
  }

  // One character per press: nothing until every non-direction button was released.
  uint32_t others = b & ~kDirections;
  bool held_before = previous_buttons != 0;
  // Stored before the early return, so the call that sees everything released clears it. Y down
  // gives a code, A added while Y is held gives none, and A counts again only after both were up.
  previous_buttons = others;
  if(held_before)
    return VK_NONE;

  // The cell was updated above, so a direction and a button arriving together pick from the new
  // cell. Empty entries are 0, the same as VK_NONE.
  const int32_t* codes = vkbd_layout[vkbd_layout_in_use()][cell_y][cell_x];
  if(b & PAD_Y) return codes[0];
  if(b & PAD_A) return codes[1];
  if(b & PAD_X) return codes[2];
  if(b & PAD_B) return codes[3];
  if(b & PAD_LTRIGGER)
  {
    switch_s ^= 1;
    redraw = true;
    return VK_NONE;
  }
  if(b & PAD_RTRIGGER)
  {
    switch_c ^= 1;
    redraw = true;
    return VK_NONE;
  }
  if(b & PAD_SELECT) return VK_SELECT;
  if(b & PAD_START) return VK_START;
  return VK_NONE;
}

void vkbd_place(int dx, int dy)
{
  // Without a target an 800 x 480 screen is assumed; zero offsets then give 650, 330.
  int w = target ? target->w : 800, h = target ? target->h : 480;
  pos_x = w - VKBD_SIZE + dx;
  pos_y = h - VKBD_SIZE + dy;
}

void vkbd_init(SDL_Surface* screen)
{
  target = screen;
  vkbd_place(0, 0);
}

void vkbd_draw(int full)
{
  redraw = false;
  if(!target || !images_loaded)
    return;
  int layout = vkbd_layout_in_use();
  SDL_Surface* plain = images[layout * 3];
  SDL_Surface* overlay = images[layout * 3 + 1];
  SDL_Surface* sheet = images[layout * 3 + 2];
  bool centre = cell_x == 1 && cell_y == 1;

  SDL_Rect dst = { Sint16(pos_x), Sint16(pos_y), 0, 0 };
  SDL_BlitSurface(full || !centre ? overlay : plain, nullptr, target, &dst);
  // SDL stores the clipped rectangle in dst during the blit, so only the area really painted is
  // reported.
  screen_drawn(dst.x, dst.y, dst.w, dst.h);
  if(!(centre && full))
  {
    // Tiles are 64 pixels wide but placed 43 apart, so neighbouring places overlap. Cell (2, 0) is
    // cut from x = 128 and drawn at pos_x + 86, ending at 86 + 64 = 150, the keyboard's right
    // edge.
    SDL_Rect src = { Sint16(VKBD_SELECT_SIZE * cell_x), Sint16(VKBD_SELECT_SIZE * cell_y),
                     VKBD_SELECT_SIZE, VKBD_SELECT_SIZE };
    SDL_Rect at = { Sint16(pos_x + VKBD_CELL_PITCH * cell_x), Sint16(pos_y + VKBD_CELL_PITCH * cell_y), 0, 0 };
    SDL_BlitSurface(sheet, &src, target, &at);
    screen_drawn(at.x, at.y, at.w, at.h);
  }
}

bool vkbd_needs_redraw()
{
  return redraw;
}

bool vkbd_load_skin()
{
  if(images_loaded)
    return true;
  if(!skins_read)
    read_skin_list();
  if(skins.empty())
  {
    std::printf("no keyboard skin in %s directory !\n", kSkinRoot);
    std::fflush(stdout);
    return false;
  }
  choose_skin();
  std::string failed;
  // Loads straight into images, which are all null while images_loaded is false; a failure leaves
  // them null, so a later call can try again.
  if(!load_images(skin_index, images, failed))
  {
    std::printf("can't load image %s\n", failed.c_str());
    std::fflush(stdout);
    return false;
  }
  images_loaded = true;
  return true;
}

int vkbd_reload_skin()
{
  if(!skins_read)
    read_skin_list();
  if(skins.empty())
    return 1;
  choose_skin();
  // The new images are loaded beside the old ones, which are dropped only when all
  // twelve loaded: a broken skin directory never leaves the keyboard without images.
  SDL_Surface* fresh[12] = {};
  std::string failed;
  if(!load_images(skin_index, fresh, failed))
  {
    std::printf("can't load image %s\n", failed.c_str());
    std::fflush(stdout);
    return 1;
  }
  free_images(images);
  // Only the pointers are copied: images owns the surfaces from here on and fresh must not be
  // freed.
  std::copy(fresh, fresh + 12, images);
  images_loaded = true;
  redraw = true;
  return 0;
}

void vkbd_free_skin()
{
  free_images(images);
  images_loaded = false;
  skins.clear();
  skins_read = false;
  // preferred_skin is kept, so the next load chooses by that name and not by the skin last stepped
  // to.
  skin_index = -1;
}

int vkbd_skin_count()
{
  return int(skins.size());
}

const char* vkbd_skin_name(int index)
{
  if(index < 0 || index >= int(skins.size()))
    return "";
  // The pointer is good only until the skin list is changed or cleared.
  return skins[index].c_str();
}

int vkbd_skin_index()
{
  return skin_index;
}

void vkbd_prefer_skin(const char* name)
{
  preferred_skin = name ? name : "";
}

int vkbd_step_skin(int step)
{
  int count = int(skins.size());
  if(count == 0)
    return 1;
  int old = skin_index;
  // The remainder of a negative number is negative in C++, hence the added count: with 5 skins,
  // index 0 and step -1 give -1, then 4.
  skin_index = ((skin_index + step) % count + count) % count;
  if(skin_index == old)
    return 0;
  if(vkbd_reload_skin() != 0)
  {
    skin_index = old;   // the old images are still loaded
    return 1;
  }
  return 0;
}

int vkbd_key_code(int typed)
{
  // The raw codes collide with the table's: a tab is 9, which is VK_DEL here, so unmapped it would
  // delete.
  switch(typed)
  {
    case 8:  return VK_DEL;
    case 13: return VK_NL;
    case 9:  return VK_TAB;
    default: return typed;
  }
}
