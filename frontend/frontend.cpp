#include "frontend.hpp"

#include <SDL_ttf.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "FrameBuffer.hpp"
#include "FrameBufferSoft.hpp"
#include "browser.hpp"
#include "cmdline.hpp"
#include "gamefiles.hpp"
#include "input.hpp"
#include "png_io.hpp"
#include "scaler.hpp"
#include "vkeyboard.hpp"
#include "vkeypad.hpp"
#include "window_watch.hpp"
#include "zipload.hpp"

FrontendSettings frontend_settings;
int frontend_volume = 50;
int screenshot_countdown = 0;
int cell_width = 8;
int cell_height = 8;

namespace {
const unsigned char bitmap_font_8x14[256 * 14] = {
#include "bitmap_font.inc"
};

// The 800 x 480 surface everything draws into, in the display's own pixel format: 5-6-5
// on a 16-bit display, the video's 32-bit format on a 24- or 32-bit one. At 800 x 480 it
// is the video surface itself (the handheld; a desktop window at scale 1); otherwise (a
// larger window, full screen, a 16-bit display of another layout) it is a separate
// surface that flip() scales into the video surface.
// Colours are 5-6-5 values whatever the format: a 32-bit screen shows each through
// video_lut, exactly as a 16-bit picture converted for the display would look, so both
// depths show the same picture and screenshots do not depend on the display.
SDL_Surface* screen = nullptr;
SDL_Surface* video = nullptr;
uint32_t* video_lut = nullptr;   // 5-6-5 pixel -> video pixel, when the video is not 5-6-5
int wanted_depth = 0;            // frontend_set_depth

// An account of the screen for showing a game's frames by the lines they change: the
// bounding box of what the primitives drew since the frame buffer last asked (it draws
// the picture again under it), the box drawn since the last flip (the next frame's flip
// sends it), and the rectangles the frame buffer wrote for the frame being shown.
struct Box
{
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;   // [x0, x1) x [y0, y1)
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  void add(int x, int y, int w, int h)
  {
    const int right = x + w, bottom = y + h;
    if(right <= x || bottom <= y)
      return;
    if(empty())
    {
      x0 = x, y0 = y, x1 = right, y1 = bottom;
      return;
    }
    x0 = std::min(x0, x), y0 = std::min(y0, y);
    x1 = std::max(x1, right), y1 = std::max(y1, bottom);
  }
};
Box drawn_over, unsent;
std::vector<SDL_Rect> picture_rects;
bool picture_reported = false;   // the frame buffer told what this frame's picture wrote

// The picture's place in the video surface: scale x scale video pixels per screen pixel,
// top-left corner at (view_x, view_y).
int view_scale = 1, view_x = 0, view_y = 0;
int window_scale = 1;            // the window's factor (VCSPLAY_SCALE, --scale)
int display_w = 0, display_h = 0;   // the desktop's size before any mode was set
bool full_screen = false;
bool grab_when_full = false;     // the handheld's full screen: the pointer is the stick
bool exit_requested = false;     // see frontend_request_exit
int exit_status = 0;
std::string launch_rom;          // the game named on the command line
bool launch_last = false;        // --last
int launch_scale = 0;
SDL_Surface* backbuffer = nullptr;
SDL_Surface* browser_thumb = nullptr;
TTF_Font* font = nullptr;

// The bitmap font in use.
const unsigned char* bitmap_glyphs = bitmap_font_8x14;
int bitmap_glyph_height = 14;
int bitmap_glyph_width = 8;

// Images, loaded on first use and kept (null when the file is missing).
bool menu_images_tried = false;
SDL_Surface* background_image = nullptr;
SDL_Surface* thumb_image = nullptr;
bool help_tried = false;
SDL_Surface* help_image = nullptr;
bool splash_tried = false;
SDL_Surface* splash_image = nullptr;
// The image last blitted as the full-screen menu background, or none.
SDL_Surface* current_background = nullptr;

uint32_t default_ticks()
{
  using namespace std::chrono;
  return uint32_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void default_sleep(uint32_t usec)
{
  struct timespec t;
  t.tv_sec = usec / 1000000u;
  t.tv_nsec = long(usec % 1000000u) * 1000;
  while(nanosleep(&t, &t) != 0) {}
}

uint32_t (*clock_ticks)() = default_ticks;
void (*clock_sleep)(uint32_t) = default_sleep;

// Loads a PNG and converts it to the screen's format (any PNG colour type; alpha is
// kept for images that have it, see convert_to_screen).
SDL_Surface* load_image(const char* path)
{
  return convert_to_screen(image_load(path));
}

bool is_565(const SDL_PixelFormat* f)
{
  return f->BitsPerPixel == 16 && f->Rmask == 0xF800 && f->Gmask == 0x07E0 && f->Bmask == 0x001F;
}

bool wide_screen()
{
  return screen && screen->format->BytesPerPixel == 4 && video_lut;
}

// A 5-6-5 colour as a pixel of the screen.
uint32_t screen_colour(uint16_t colour)
{
  return wide_screen() ? video_lut[colour] : colour;
}

// A pixel of a 32-bit screen back as 5-6-5: its channels' top bits, which are the 5-6-5
// values the table widened.
uint16_t narrow_pixel(uint32_t p)
{
  Uint8 r, g, b;
  SDL_GetRGB(p, screen->format, &r, &g, &b);
  return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

uint8_t* surface_row(SDL_Surface* s, int y)
{
  return static_cast<uint8_t*>(s->pixels) + std::size_t(y) * s->pitch;
}

// Something was drawn in the box w x h at (x, y) of the screen (clipped to it).
void note_drawn(int x, int y, int w, int h)
{
  if(!screen)
    return;
  const int x1 = std::min(x + w, screen->w), y1 = std::min(y + h, screen->h);
  x = std::max(x, 0);
  y = std::max(y, 0);
  drawn_over.add(x, y, x1 - x, y1 - y);
  unsent.add(x, y, x1 - x, y1 - y);
}

void note_drawn(const SDL_Rect& r)
{
  note_drawn(r.x, r.y, r.w, r.h);
}

void note_drawn_all()
{
  if(screen)
    note_drawn(0, 0, screen->w, screen->h);
}

// Copies w x h pixels of a 5-6-5 surface from (sx, sy) to a 32-bit screen at (dx, dy),
// each through video_lut. Both rectangles lie inside their surfaces.
void widen_rect(SDL_Surface* from, int sx, int sy, int w, int h, SDL_Surface* to, int dx, int dy)
{
  bool from_locked = SDL_MUSTLOCK(from) && SDL_LockSurface(from) == 0;
  bool to_locked = SDL_MUSTLOCK(to) && SDL_LockSurface(to) == 0;
  for(int y = 0; y < h; ++y)
  {
    const uint16_t* in = reinterpret_cast<const uint16_t*>(surface_row(from, sy + y)) + sx;
    uint32_t* out = reinterpret_cast<uint32_t*>(surface_row(to, dy + y)) + dx;
    for(int x = 0; x < w; ++x)
      out[x] = video_lut[in[x]];
  }
  if(to_locked)
    SDL_UnlockSurface(to);
  if(from_locked)
    SDL_UnlockSurface(from);
}

// A 5-6-5 picture (the thumbnails) drawn on a 32-bit screen: SDL's own blit would drop
// the low bits SDL_GetRGB fills in, and show other colours than the 16-bit screen.
bool is_565_picture(const SDL_Surface* image)
{
  return wide_screen() && is_565(image->format) && !(image->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA));
}

void blit_565(SDL_Surface* image, int x, int y)
{
  int sx = 0, sy = 0, w = image->w, h = image->h;
  if(x < 0) { sx = -x; w += x; x = 0; }
  if(y < 0) { sy = -y; h += y; y = 0; }
  if(w > screen->w - x) w = screen->w - x;
  if(h > screen->h - y) h = screen->h - y;
  if(w > 0 && h > 0)
  {
    widen_rect(image, sx, sy, w, h, screen, x, y);
    note_drawn(x, y, w, h);
  }
}

// The largest factor at which 800 x 480 fits w x h (at least 1).
int fitting_scale(int w, int h, int wanted)
{
  int s = wanted;
  while(s > 1 && (800 * s > w || 480 * s > h))
    --s;
  return s < 1 ? 1 : s;
}

bool same_layout(const SDL_PixelFormat* a, const SDL_PixelFormat* b)
{
  return a->BytesPerPixel == b->BytesPerPixel && a->Rmask == b->Rmask && a->Gmask == b->Gmask &&
         a->Bmask == b->Bmask;
}

// Opens the video mode (an 800 x 480 window times the window scale, or the whole display
// in full screen) and the drawing surface. What was drawn survives the change.
bool open_screen(bool full)
{
  std::vector<uint8_t> kept;
  SDL_PixelFormat kept_format = {};
  if(screen)
  {
    kept_format = *screen->format;
    const std::size_t row = 800 * std::size_t(kept_format.BytesPerPixel);
    kept.resize(row * 480);
    for(int y = 0; y < 480; ++y)
      std::memcpy(&kept[std::size_t(y) * row], surface_row(screen, y), row);
  }
  int w = 800 * window_scale, h = 480 * window_scale;
  if(full)
  {
    // The display's own size, the picture as large as fits and centred; a display
    // smaller than 800 x 480 gets the handheld's mode.
    w = display_w >= 800 && display_h >= 480 ? display_w : 800;
    h = display_w >= 800 && display_h >= 480 ? display_h : 480;
  }
  Uint32 flags = SDL_SWSURFACE | (full ? SDL_FULLSCREEN : 0);
  const SDL_VideoInfo* info = SDL_GetVideoInfo();
  int depth = wanted_depth ? wanted_depth : info && info->vfmt ? info->vfmt->BitsPerPixel : 16;
  if(depth != 32)
    depth = 16;   // 16 on the handheld; SDL converts for any other depth
  SDL_Surface* opened = SDL_SetVideoMode(w, h, depth, flags);
  if(!opened)
    return false;
  // SDL freed the old video surface; a separate drawing surface is kept.
  SDL_Surface* old_screen = screen != video ? screen : nullptr;
  video = opened;
  screen = nullptr;
  delete[] video_lut;
  video_lut = nullptr;

  view_scale = fitting_scale(video->w, video->h, full ? 4 : window_scale);
  view_x = (video->w - 800 * view_scale) / 2;
  view_y = (video->h - 480 * view_scale) / 2;
  if(view_x < 0) view_x = 0;
  if(view_y < 0) view_y = 0;
  SDL_PixelFormat* f = video->format;
  const bool wide = f->BytesPerPixel == 4;
  const bool native = is_565(f) || wide;
  if(native && view_scale == 1 && video->w == 800 && video->h == 480)
    screen = video;   // draw straight into the display
  else if(old_screen && (wide ? same_layout(old_screen->format, f) : is_565(old_screen->format)))
    screen = old_screen;
  else if(wide)
    screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 800, 480, 32, f->Rmask, f->Gmask, f->Bmask, 0);
  else
    screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 800, 480, 16, 0xF800, 0x07E0, 0x001F, 0);
  if(old_screen && screen != old_screen)
    SDL_FreeSurface(old_screen);
  if(!screen)
    return false;
  if(!is_565(f))
  {
    video_lut = new uint32_t[65536];
    FrameBufferSoft::fill565Table(f, video_lut);
  }
  if(screen != video)
    SDL_FillRect(video, nullptr, 0);   // the borders around a centred picture
  note_drawn_all();   // a new surface, or the old one in a new window
  if(!kept.empty() && same_layout(&kept_format, screen->format))
  {
    const std::size_t row = 800 * std::size_t(kept_format.BytesPerPixel);
    for(int y = 0; y < 480; ++y)
      std::memcpy(surface_row(screen, y), &kept[std::size_t(y) * row], row);
  }
  return true;
}

// The window's factor: --scale, else VCSPLAY_SCALE, else 1; cut to what the display holds.
int chosen_window_scale()
{
  int scale = launch_scale;
  const char* env = std::getenv("VCSPLAY_SCALE");
  if(!scale && env && *env && !parse_scale(env, scale))
  {
    std::fprintf(stderr, "WARNING: VCSPLAY_SCALE=%s is not 1 to 4; using 1\n", env);
    scale = 1;
  }
  if(!scale)
    scale = 1;
  if(display_w > 0 && display_h > 0)
  {
    int fits = fitting_scale(display_w, display_h, scale);
    if(fits != scale)
      std::fprintf(stderr, "WARNING: a %dx window does not fit the %dx%d display; using %dx\n", scale,
                   display_w, display_h, fits);
    scale = fits;
  }
  return scale;
}

SDL_Color to_color(uint16_t colour)
{
  SDL_Color c = { 0, 0, 0, 0 };
  if(screen)
    SDL_GetRGB(colour, FrameBufferSoft::format565(), &c.r, &c.g, &c.b);
  else
  {
    c.r = uint8_t(((colour >> 11) & 0x1F) << 3);
    c.g = uint8_t(((colour >> 5) & 0x3F) << 2);
    c.b = uint8_t((colour & 0x1F) << 3);
  }
  return c;
}

// The inclusive box x..x+w, y..y+h clipped to the surface; false when nothing is left.
bool clip_box(SDL_Surface* s, int x, int y, int w, int h, SDL_Rect& r)
{
  if(!s || w < 0 || h < 0)
    return false;
  long x0 = x, y0 = y, x1 = long(x) + w, y1 = long(y) + h;
  if(x0 < 0) x0 = 0;
  if(y0 < 0) y0 = 0;
  if(x1 > s->w - 1) x1 = s->w - 1;
  if(y1 > s->h - 1) y1 = s->h - 1;
  if(x0 > x1 || y0 > y1)
    return false;
  r.x = Sint16(x0);
  r.y = Sint16(y0);
  r.w = Uint16(x1 - x0 + 1);
  r.h = Uint16(y1 - y0 + 1);
  return true;
}

void blit_surface(SDL_Surface* image, int x, int y)
{
  if(!screen || !image)
    return;
  if(is_565_picture(image))
  {
    blit_565(image, x, y);
    return;
  }
  SDL_Rect dst = { Sint16(x), Sint16(y), 0, 0 };
  SDL_BlitSurface(image, nullptr, screen, &dst);
  note_drawn(dst);   // as the blit clipped it
}

// The surface for one text string in the solid (non-blended) mode, glyph background
// transparent.
SDL_Surface* render_text(const char* text, uint16_t colour)
{
  if(!font || !text || !*text)
    return nullptr;
  return TTF_RenderText_Solid(font, text, to_color(colour));
}

void show_frame();

// The frame driver's view of the frontend.
class FrontendFrameHost : public FrameBuffer::Host, public FrameBufferSoft::ScreenTracker
{
  public:
    // Once the program is ending no more input is read and nothing more is shown.
    void inputFrame() override
    {
      if(!frontend_exit_requested())
        input_frame();
    }
    SDL_Surface* screen() override { return screen_surface(); }
    uInt32 ticks() override { return frontend_ticks(); }
    void sleep(uInt32 usec) override { frontend_sleep(usec); }
    Int32 renderMode() override { return frontend_settings.atari_render_mode; }
    Int32 flickerMode() override { return frontend_settings.atari_flicker_mode; }
    Int32 speedLimiter() override { return frontend_settings.atari_speed_limiter; }
    Int32 skipMaxFrame() override { return frontend_settings.psp_skip_max_frame; }
    Int32 viewFps() override { return frontend_settings.atari_view_fps; }
    Int32& skipCountdown() override { return frontend_settings.skip_countdown; }
    void setMeasuredFps(Int32 fps) override { frontend_settings.measured_fps = fps; }
    Int32& screenshotCountdown() override { return screenshot_countdown; }
    bool keyboardShown() override { return vkbd_shown(); }
    void drawKeyboard() override
    {
      if(vkeypad_shown())
      {
        vkeypad_draw();
        return;
      }
      vkbd_place(-10, -65);
      vkbd_draw(1);
    }
    void drawFrameRate(Int32) override
    {
      char text[16];
      std::snprintf(text, sizeof(text), "%3d", int(frontend_settings.measured_fps));
      draw_bitmap_text(0, 0, text, map_color(255, 255, 255), map_color(0, 0, 0));
    }
    void flip() override
    {
      if(!frontend_exit_requested())
        show_frame();
    }
    void takeScreenshot() override
    {
      if(!frontend_exit_requested() && take_screenshot())
        osd_message("Screenshot saved");
    }
    PlayControl playControl() override
    {
      PlayState keys;
      play_controls(keys);
      PlayControl p;
      p.paused = keys.paused;
      p.advance = keys.advance;
      p.rewind = keys.rewind;
      if(keys.fast && !keys.rewind)
      {
        p.speed = frontend_settings.ffwd_speed;
        p.unlimited = frontend_settings.ffwd_speed == 0;
      }
      p.runAhead = frontend_settings.run_ahead;
      return p;
    }
    // The state of play (paused, rewinding, fast) bottom left, the latest message beside
    // it, in the bitmap font over the picture.
    void drawOverlay() override
    {
      PlayState keys = play_state();
      std::string line;
      if(keys.rewind)
        line = "<< Rewind";
      else if(keys.paused)
        line = "|| Paused";
      else if(keys.fast)
        line = frontend_settings.ffwd_speed ? ">> x" + std::to_string(frontend_settings.ffwd_speed) : ">> max";
      const char* message = osd_current();
      if(*message)
        line += (line.empty() ? "" : "   ") + std::string(message);
      if(!line.empty())
        draw_bitmap_text(8, 480 - 14 - 6, line.c_str(), map_color(255, 255, 0), map_color(0, 0, 0));
    }

    bool takeDrawnOver(FrameBuffer::Rect& box) override
    {
      if(drawn_over.empty())
        return false;
      box = { Int16(drawn_over.x0), Int16(drawn_over.y0), uInt16(drawn_over.x1 - drawn_over.x0),
              uInt16(drawn_over.y1 - drawn_over.y0) };
      drawn_over = Box();
      return true;
    }
    void pictureDrawn(const FrameBuffer::Rect* rects, uInt32 count) override
    {
      picture_reported = true;
      for(uInt32 i = 0; i < count; ++i)
        picture_rects.push_back({ rects[i].x, rects[i].y, rects[i].w, rects[i].h });
    }
};

FrontendFrameHost frame_host;

// The on-screen message and when it goes.
std::string osd_text;
uint32_t osd_since = 0;
const uint32_t kOsdShown = 2000000;   // microseconds
std::string title_text = "vcsplay";

// Sets the grab to match the mode: only the handheld's full screen (VCSPLAY_FULLSCREEN
// at start) turns the pointer into the analog stick.
void apply_pointer_grab()
{
  bool grab = full_screen && grab_when_full;
  SDL_WM_GrabInput(grab ? SDL_GRAB_ON : SDL_GRAB_OFF);
  input_set_pointer_stick(grab);
}

bool fullscreen_wanted()
{
  const char* v = std::getenv("VCSPLAY_FULLSCREEN");
  return v && std::strcmp(v, "1") == 0;
}
}

void osd_message(const char* text)
{
  osd_text = text ? text : "";
  osd_since = frontend_ticks();
}

const char* osd_current()
{
  if(!osd_text.empty() && uint32_t(frontend_ticks() - osd_since) > kOsdShown)
    osd_text.clear();
  return osd_text.c_str();
}

void update_window_title()
{
  const std::string game = frontend_settings.game_name;
  title_text = game.empty() || game == "default" ? "vcsplay" : "vcsplay - " + game;
  if(video)
    SDL_WM_SetCaption(title_text.c_str(), "vcsplay");
}

const char* window_title()
{
  return title_text.c_str();
}

FrameBuffer::Host& frontend_frame_host()
{
  return frame_host;
}

FrameBufferSoft::ScreenTracker& frontend_screen_tracker()
{
  return frame_host;
}

void screen_drawn(int x, int y, int w, int h)
{
  note_drawn(x, y, w, h);
}

// ---- images ----

SDL_Surface* convert_to_screen(SDL_Surface* image)
{
  if(!image || !screen)
    return image;
  SDL_Surface* converted = nullptr;
  if(image->format->Amask && video)
    converted = SDL_DisplayFormatAlpha(image);
  else if(!wide_screen())
    converted = SDL_ConvertSurface(image, screen->format, SDL_SWSURFACE);
  else if(SDL_Surface* narrow = SDL_ConvertSurface(image, FrameBufferSoft::format565(), SDL_SWSURFACE))
  {
    // To 5-6-5 first, as on a 16-bit screen, then widened like every colour drawn.
    const SDL_PixelFormat* f = screen->format;
    converted = SDL_CreateRGBSurface(SDL_SWSURFACE, narrow->w, narrow->h, 32, f->Rmask, f->Gmask, f->Bmask, 0);
    if(converted)
    {
      widen_rect(narrow, 0, 0, narrow->w, narrow->h, converted, 0, 0);
      if(narrow->flags & SDL_SRCCOLORKEY)
        SDL_SetColorKey(converted, SDL_SRCCOLORKEY, video_lut[narrow->format->colorkey & 0xFFFF]);
    }
    SDL_FreeSurface(narrow);
  }
  if(!converted)
    return image;
  SDL_FreeSurface(image);
  return converted;
}

// ---- clock ----

uint32_t frontend_ticks()
{
  return clock_ticks();
}

void frontend_sleep(uint32_t usec)
{
  clock_sleep(usec);
}

void frontend_set_clock(uint32_t (*ticks)(), void (*sleep)(uint32_t))
{
  clock_ticks = ticks ? ticks : default_ticks;
  clock_sleep = sleep ? sleep : default_sleep;
}

// ---- settings ----

void frontend_sound_level(bool& enabled, int& volume)
{
  enabled = frontend_settings.atari_snd_enable != 0;
  volume = frontend_volume;
}

bool copy_field(char* dest, const char* src, int size)
{
  if(size <= 0)
    return false;
  size_t n = std::strlen(src);
  bool fits = n < size_t(size);
  if(!fits)
    n = size_t(size) - 1;
  std::memcpy(dest, src, n);
  dest[n] = 0;
  return fits;
}

void joystick_defaults()
{
  FrontendSettings& s = frontend_settings;
  s.active_player = 0;
  s.atari_paddle_enable = 1;
  s.atari_paddle_speed = 2;
  s.atari_auto_fire_period = 10;
  s.auto_fire_mode = 0;
  s.auto_fire_pressed = 0;
  s.psp_reverse_analog = 0;
}

void frontend_defaults()
{
  // The slot thumbnails belong to the record for the program's life: keep them.
  SDL_Surface* thumbs[5];
  for(int i = 0; i < 5; ++i)
    thumbs[i] = frontend_settings.slots[i].thumbnail;
  std::memset(&frontend_settings, 0, sizeof(frontend_settings));
  for(int i = 0; i < 5; ++i)
    frontend_settings.slots[i].thumbnail = thumbs[i];

  copy_field(frontend_settings.home_dir, ".");
  copy_field(frontend_settings.game_name, "default");
  frontend_settings.atari_speed_limiter = 60;
  frontend_settings.atari_snd_enable = 1;
  frontend_settings.ffwd_speed = 4;
  frontend_settings.run_ahead = 0;
  osd_text.clear();
  joystick_defaults();
  frontend_volume = 50;
  exit_requested = false;
  exit_status = 0;
}

void global_defaults()
{
  // The ROM directory is the working directory's "roms/". A working directory too long
  // for the 256-byte field is refused (not cut, which would name another directory):
  // the relative "./roms/" names the same place.
  char cwd[4096];
  std::string dir = getcwd(cwd, sizeof(cwd)) ? std::string(cwd) + "/roms/" : std::string("./roms/");
  if(!copy_field(frontend_settings.rom_directory, dir.c_str()))
    copy_field(frontend_settings.rom_directory, "./roms/");
  copy_field(frontend_settings.font_filename, "font.ttf");
  frontend_settings.font_size = 16;
}

int frontend_init()
{
  frontend_defaults();
  key_map_defaults();

  if(!screen_init())
    return 0;


  // A missing per-game directory is made now; writers make them again if removed later.
  if(!ensure_home_dirs())
    std::fprintf(stderr, "WARNING: Couldn't create the directories under %s\n", frontend_settings.home_dir);
  // Screenshots of earlier runs stay: the next one takes the first free number.
  frontend_settings.screenshot_number = next_screenshot_number(0);
  derive_game_name("");
  load_game_files();
  // The game pad's buttons, when the home directory says otherwise than the defaults.
  PadConfig pad = pad_config_defaults();
  std::string pad_file = std::string(frontend_settings.home_dir) + "/pad.cfg";
  read_pad_config(pad_file.c_str(), pad);
  set_pad_config(pad);
  return 1;
}

int screen_init()
{
  global_defaults();
  read_global_config();
  // The last game played, when asked for and no game was named (before the splash,
  // which does not wait for a game to start).
  if(launch_rom.empty() && (launch_last || frontend_settings.start_last))
  {
    if(!recent_games().empty())
      frontend_set_launch(recent_games().front().c_str(), launch_scale);
    else if(launch_last)
      std::fprintf(stderr, "WARNING: no game was played before; --last starts the bundled game\n");
  }

  if(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0)
  {
    std::fprintf(stderr, "ERROR: Couldn't initialise SDL: %s\n", SDL_GetError());
    return 0;
  }
  SDL_JoystickEventState(SDL_ENABLE);
  // Typed characters as the keyboard layout gives them (the menus run before a console).
  SDL_EnableUNICODE(1);
  if(SDL_NumJoysticks() > 0)
    SDL_JoystickOpen(0);
  if(SDL_InitSubSystem(SDL_INIT_VIDEO) < 0)
  {
    std::fprintf(stderr, "ERROR: Couldn't initialise SDL video: %s\n", SDL_GetError());
    return 0;
  }

  // The handheld runs full screen (VCSPLAY_FULLSCREEN=1, the pointer grabbed so that
  // its relative motion is the analog stick); a desktop gets an 800 x 480 window, or a
  // larger one at VCSPLAY_SCALE / --scale.
  if(!video)
  {
    // The desktop's size, known only before the first mode is set.
    const SDL_VideoInfo* desktop = SDL_GetVideoInfo();
    display_w = desktop ? desktop->current_w : 0;
    display_h = desktop ? desktop->current_h : 0;
  }
  full_screen = grab_when_full = fullscreen_wanted();
  window_scale = chosen_window_scale();
  SDL_WM_SetCaption(title_text.c_str(), "vcsplay");
  if(!open_screen(full_screen))
  {
    std::fprintf(stderr, "ERROR: Couldn't set the %dx%d video mode: %s\n", 800 * window_scale,
                 480 * window_scale, SDL_GetError());
    return 0;
  }
  apply_pointer_grab();
  watch_window_destruction();

  if(!TTF_WasInit() && TTF_Init() < 0)
  {
    std::fprintf(stderr, "ERROR: Couldn't initialise the TrueType library: %s\n", TTF_GetError());
    return 0;
  }
  if(font)
    TTF_CloseFont(font);
  // Through a regular-file stream: TTF_OpenFont would wait for ever on a FIFO.
  std::string why;
  SDL_RWops* font_file = regular_file_stream(frontend_settings.font_filename, &why);
  font = font_file ? TTF_OpenFontRW(font_file, 1, frontend_settings.font_size) : nullptr;
  if(!font)
  {
    std::fprintf(stderr, "ERROR: Couldn't open font '%s': %s\n", frontend_settings.font_filename,
                 font_file ? TTF_GetError() : why.c_str());
    return 0;
  }
  int w = 8, h = 8;
  if(TTF_SizeText(font, "W", &w, &h) == 0)
  {
    cell_width = w;
    cell_height = h;
  }

  bitmap_glyphs = bitmap_font_8x14;
  bitmap_glyph_height = 14;
  bitmap_glyph_width = 8;

  if(!backbuffer)
    backbuffer = create_surface_565(320, 300);
  SDL_ShowCursor(SDL_DISABLE);

  // Splash: at most about a second, cut short by X or START.
  show_splash_image();
  char version[32];
  std::snprintf(version, sizeof(version), "v%s", FRONTEND_VERSION);
  draw_text(790 - cell_width * int(std::strlen(version)), 470 - cell_height, version,
            map_color(160, 160, 160));
  flip();
  // A game named on the command line starts at once.
  for(int i = 0; i < 10 && launch_rom.empty(); ++i)
  {
    PadState pad;
    pad_poll(&pad);
    if((pad.buttons & (PAD_X | PAD_START)) || exit_requested)
      break;
    frontend_sleep(100000);
  }

  vkbd_init(screen);
  if(!vkbd_load_skin())
    return 0;

  for(int i = 0; i < 5; ++i)
    if(!frontend_settings.slots[i].thumbnail)
      frontend_settings.slots[i].thumbnail = create_surface_565(280, 200);
  if(!browser_thumb)
    browser_thumb = create_surface_565(280, 200);
  return 1;
}

void frontend_request_exit(int status)
{
  if(exit_requested)
    return;
  exit_requested = true;
  exit_status = status;
}

bool frontend_exit_requested()
{
  return exit_requested;
}

int frontend_exit_status()
{
  return exit_status;
}

int frontend_exit(int status)
{
  // A read-only or full home: the settings are lost, which must not pass for success.
  if(write_global_config() != 0)
  {
    std::fprintf(stderr, "ERROR: Couldn't write global.cfg: the settings were not saved\n");
    if(status == 0)
      status = 1;
  }
  if(font)
  {
    TTF_CloseFont(font);
    TTF_Quit();
    font = nullptr;
  }
  // The sound output went with the core's shutdown.
  SDL_Quit();
  screen = video = nullptr;
  return status;
}

// ---- surfaces ----

SDL_Surface* screen_surface()
{
  return screen;
}

SDL_Surface* backbuffer_surface()
{
  return backbuffer;
}

SDL_Surface* browser_thumbnail()
{
  return browser_thumb;
}

SDL_Surface* empty_thumb_image()
{
  return thumb_image;
}

uint16_t* screen_pixel(int x, int y)
{
  if(!screen || screen->format->BytesPerPixel != 2)
    return nullptr;
  return reinterpret_cast<uint16_t*>(surface_row(screen, y)) + x;
}

uint16_t screen_colour_at(int x, int y)
{
  if(!screen || x < 0 || y < 0 || x >= screen->w || y >= screen->h)
    return 0;
  if(screen->format->BytesPerPixel == 2)
    return *screen_pixel(x, y);
  return narrow_pixel(reinterpret_cast<const uint32_t*>(surface_row(screen, y))[x]);
}

SDL_Surface* create_surface_565(int w, int h)
{
  return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
}

SDL_Surface* screen_copy_565()
{
  if(!screen)
    return nullptr;
  SDL_Surface* copy = create_surface_565(screen->w, screen->h);
  if(!copy)
    return nullptr;
  for(int y = 0; y < screen->h; ++y)
  {
    uint16_t* out = reinterpret_cast<uint16_t*>(surface_row(copy, y));
    for(int x = 0; x < screen->w; ++x)
      out[x] = screen_colour_at(x, y);
  }
  return copy;
}

uint16_t* backbuffer_pixel(int x, int y)
{
  if(!backbuffer)
    return nullptr;
  return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(backbuffer->pixels) + y * backbuffer->pitch) + x;
}

int backbuffer_pitch()
{
  return 320;
}

uint16_t map_color(uint8_t r, uint8_t g, uint8_t b)
{
  return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// ---- drawing ----

namespace {
// When the video surface is another one than the screen, scales the screen's rectangles
// (all inside it) into it and makes them the video's rectangles they became.
void scale_rects(SDL_Rect* rects, int count)
{
  if(screen != video && video)
  {
    if(SDL_MUSTLOCK(video) && SDL_LockSurface(video) < 0)
      return;
    const int bpp = video->format->BytesPerPixel, sbpp = screen->format->BytesPerPixel;
    for(int i = 0; i < count; ++i)
    {
      SDL_Rect& r = rects[i];
      const uint8_t* src = surface_row(screen, r.y) + r.x * sbpp;
      uint8_t* dst = static_cast<uint8_t*>(video->pixels) + (view_y + r.y * view_scale) * video->pitch +
                     (view_x + r.x * view_scale) * bpp;
      if(sbpp == 2)
        scale_picture(reinterpret_cast<const uint16_t*>(src), screen->pitch / 2, r.w, r.h, dst, video->pitch,
                      bpp, view_scale, video_lut);
      else
        scale_picture(reinterpret_cast<const uint32_t*>(src), screen->pitch / 4, r.w, r.h, dst, video->pitch,
                      view_scale);
      r = { Sint16(view_x + r.x * view_scale), Sint16(view_y + r.y * view_scale), Uint16(r.w * view_scale),
            Uint16(r.h * view_scale) };
    }
    if(SDL_MUSTLOCK(video))
      SDL_UnlockSurface(video);
  }
}

// A frame of the game: its picture's changed lines and what else was drawn since the
// last flip; nothing when neither changed (the window shows it all already). Without the
// frame buffer's account of the picture the whole screen.
void show_frame()
{
  if(!screen)
    return;
  if(!picture_reported)
  {
    flip();
    return;
  }
  // What was drawn over the picture since the last flip is shown with it.
  if(!unsent.empty())
    picture_rects.push_back({ Sint16(unsent.x0), Sint16(unsent.y0), Uint16(unsent.x1 - unsent.x0),
                              Uint16(unsent.y1 - unsent.y0) });
  if(!picture_rects.empty())
  {
    // Only the changed rectangles are scaled; beyond a few of them one around them all
    // costs less to send.
    scale_rects(picture_rects.data(), int(picture_rects.size()));
    const std::size_t kMostRects = 32;
    if(picture_rects.size() > kMostRects)
    {
      Box around;
      for(const SDL_Rect& r : picture_rects)
        around.add(r.x, r.y, r.w, r.h);
      picture_rects.assign(1, { Sint16(around.x0), Sint16(around.y0), Uint16(around.x1 - around.x0),
                                Uint16(around.y1 - around.y0) });
    }
    SDL_UpdateRects(video ? video : screen, int(picture_rects.size()), picture_rects.data());
  }
  picture_rects.clear();
  picture_reported = false;
  unsent = Box();
}
}

void flip()
{
  if(!screen)
    return;
  // Whatever drew this screen, the next frame's picture is drawn whole over it.
  note_drawn_all();
  unsent = Box();
  picture_rects.clear();
  picture_reported = false;
  SDL_Rect all = { 0, 0, Uint16(screen->w), Uint16(screen->h) };
  scale_rects(&all, 1);
  SDL_Flip(video ? video : screen);   // the borders around a scaled picture too
}

int toggle_full_screen()
{
  if(!video)
    return 1;
  const bool was = full_screen;
  const bool switched = open_screen(!was);
  if(!switched)
  {
    std::fprintf(stderr, "WARNING: Couldn't switch %s full screen: %s\n", was ? "off" : "to",
                 SDL_GetError());
    if(!open_screen(was))
    {
      std::fprintf(stderr, "ERROR: Couldn't set the video mode again: %s\n", SDL_GetError());
      // The old mode's surface went with the failed change: nothing is drawn any more.
      if(screen == video)
        screen = nullptr;
      video = nullptr;
      frontend_request_exit(1);
    }
  }
  // The drawing surface may be another one now (the window itself at scale 1).
  vkbd_init(screen);
  if(!switched)
    return 1;
  full_screen = !was;
  apply_pointer_grab();
  flip();
  return 0;
}

bool screen_is_full()
{
  return full_screen;
}

int screen_scale()
{
  return view_scale;
}

SDL_Surface* video_surface()
{
  return video;
}

void frontend_set_depth(int bits)
{
  wanted_depth = bits == 16 || bits == 32 ? bits : 0;
}

void frontend_set_launch_last(bool on)
{
  launch_last = on;
}

void frontend_set_launch(const char* rom, int scale)
{
  launch_rom = rom ? rom : "";
  launch_scale = scale;
  input_set_first_menu(launch_rom.empty());
}

// A ROM named by a path (the command line): a ".zip" is unpacked, anything else loaded as
// it is; on success the ROM directory becomes the file's directory. 0 or 1 as load_rom.
static int load_rom_file(const char* path)
{
  if(!path || !*path)
    return 1;
  if(load_rom(path, file_type(path) == FILE_TYPE_ZIP) != 0)
    return 1;
  // The browser starts where this game lies next time (the field must hold it whole).
  if(char* full = ::realpath(path, nullptr))
  {
    std::string dir(full);
    std::free(full);
    dir.erase(dir.rfind('/') + 1);
    if(dir.size() < FRONTEND_PATH_MAX)
      copy_field(frontend_settings.rom_directory, dir.c_str());
  }
  return 0;
}

bool frontend_load_launch_rom()
{
  if(launch_rom.empty())
    return false;
  // The core's own messages are gathered and told in one line with the way out.
  std::ostringstream told;
  std::streambuf* old = std::cerr.rdbuf(told.rdbuf());
  const int rc = load_rom_file(launch_rom.c_str());
  std::cerr.rdbuf(old);
  std::string text = told.str();
  if(rc == 0)
  {
    std::cerr << text;   // what the start of the game had to say (a missing sound card)
    return true;
  }
  const std::string reason = load_failure_reason(text);
  std::fprintf(stderr, "ERROR: Couldn't load %s (%s); playing the bundled game instead\n",
               launch_rom.c_str(), reason.c_str());
  // As without a game named: the bundled one behind the main menu.
  input_set_first_menu(true);
  return false;
}

void screen_fill(uint16_t colour)
{
  if(screen)
    SDL_FillRect(screen, nullptr, screen_colour(colour));
  note_drawn_all();
}

void backbuffer_fill(uint16_t colour)
{
  if(backbuffer)
    SDL_FillRect(backbuffer, nullptr, colour);
}

void clear_screen_twice()
{
  screen_fill(0);
  flip();
  screen_fill(0);
  flip();
}

void draw_text(int x, int y, const char* text, uint16_t colour)
{
  SDL_Surface* s = render_text(text, colour);
  if(!s)
    return;
  blit_surface(s, x, y);
  SDL_FreeSurface(s);
}

void draw_char_cursor(int x, int y, uint16_t fg, uint16_t bg, int ch, int cursor)
{
  if(!font)
    return;
  SDL_Surface* s;
  if(ch > 0xFF)
  {
    // A UTF-8 pair packed into one code, first byte high.
    char utf8[3] = { char((ch >> 8) & 0xFF), char(ch & 0xFF), 0 };
    s = TTF_RenderUTF8_Solid(font, utf8, to_color(cursor ? bg : fg));
  }
  else
  {
    char text[2] = { char(ch), 0 };
    if(!text[0])
      return;
    s = TTF_RenderText_Solid(font, text, to_color(cursor ? bg : fg));
  }
  if(!s)
    return;
  if(cursor)
    invert_box(x, y, s->w, s->h, bg);
  blit_surface(s, x, y);
  SDL_FreeSurface(s);
}

int draw_label(int x, int y, const char* label, uint16_t colour)
{
  const char* colon = std::strchr(label, ':');
  if(!colon)
  {
    draw_text(x, y, label, colour);
    return x + cell_width * int(std::strlen(label));
  }
  int before = int(colon - label);
  std::string head(label, size_t(before));
  draw_text(x, y, head.c_str(), colour);
  draw_text(x + cell_width * before, y, colon, colour);
  return x + cell_width * before + cell_width + cell_width * int(std::strlen(colon));
}

void pad_spaces(char* text, int n)
{
  int len = int(std::strlen(text));
  for(int i = len; i < n; ++i)
    text[i] = ' ';
  text[n] = 0;
}

void blit(int x, int y, SDL_Surface* surface)
{
  blit_surface(surface, x, y);
}

void draw_background()
{
  if(!menu_images_tried)
  {
    menu_images_tried = true;
    background_image = load_image("./background.png");
    thumb_image = load_image("./thumb.png");
  }
  current_background = background_image;
  if(background_image)
    blit_surface(background_image, 0, 0);
  else
    screen_fill(0);
}

void show_help_image()
{
  if(!help_tried)
  {
    help_tried = true;
    help_image = load_image("./help.png");
  }
  current_background = help_image;
  if(help_image)
    blit_surface(help_image, 0, 0);
}

void show_splash_image()
{
  if(!splash_tried)
  {
    splash_tried = true;
    splash_image = load_image("./splash.png");
  }
  if(splash_image)
    blit_surface(splash_image, 0, 0);
}

void frontend_forget_images()
{
  SDL_Surface** images[] = { &background_image, &thumb_image, &help_image, &splash_image };
  for(SDL_Surface** image : images)
  {
    if(*image)
      SDL_FreeSurface(*image);
    *image = nullptr;
  }
  menu_images_tried = help_tried = splash_tried = false;
  current_background = nullptr;
}

void restore_background_box(int x, int y, int w, int h)
{
  SDL_Rect r;
  if(!clip_box(screen, x, y, w, h, r))
    return;
  note_drawn(r);
  if(!current_background)
  {
    SDL_FillRect(screen, &r, 0);
    return;
  }
  // The background is kept in the screen's format (converted at load), so repainting
  // is a plain copy of the same rectangle; parts outside the image become black.
  SDL_FillRect(screen, &r, 0);
  SDL_Rect src = r;
  SDL_Rect dst = r;
  SDL_BlitSurface(current_background, &src, screen, &dst);
}

void fill_box(int x, int y, int w, int h, uint16_t colour)
{
  SDL_Rect r;
  if(!clip_box(screen, x, y, w, h, r))
    return;
  SDL_FillRect(screen, &r, screen_colour(colour));
  note_drawn(r);
}

void invert_box(int x, int y, int w, int h, uint16_t colour)
{
  SDL_Rect r;
  const int bpp = screen ? screen->format->BytesPerPixel : 0;
  if((bpp != 2 && !wide_screen()) || !clip_box(screen, x, y, w, h, r))
    return;
  if(SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) < 0)
    return;
  note_drawn(r);
  long right = long(x) + w, bottom = long(y) + h;
  for(int py = r.y; py < r.y + r.h; ++py)
  {
    uint8_t* row = surface_row(screen, py);
    for(int px = r.x; px < r.x + r.w; ++px)
    {
      // The four corners of the (unclipped) box stay as they are.
      bool corner = (px == x || px == right) && (py == y || py == bottom);
      if(corner)
        continue;
      // In 5-6-5 on either screen, so the inverted colours are the same.
      if(bpp == 2)
        reinterpret_cast<uint16_t*>(row)[px] ^= colour;
      else
      {
        uint32_t& p = reinterpret_cast<uint32_t*>(row)[px];
        p = video_lut[narrow_pixel(p) ^ colour];
      }
    }
  }
  if(SDL_MUSTLOCK(screen))
    SDL_UnlockSurface(screen);
}

namespace {
// Returns the column after the last glyph.
template<class Pixel>
int bitmap_text(int x, int y, const char* text, Pixel fg, Pixel bg)
{
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  int gx = x;
  while(*p)
  {
    unsigned glyph = *p++;
    // Two-byte UTF-8 sequences of the Latin-1 range become one glyph.
    if(glyph == 0xC2 && *p)
      glyph = *p++;
    else if(glyph == 0xC3 && *p)
      glyph = *p++ | 0x40;
    const unsigned char* rows = bitmap_glyphs + glyph * unsigned(bitmap_glyph_height);
    for(int r = 0; r < bitmap_glyph_height; ++r)
    {
      int py = y + r;
      if(py < 0 || py >= screen->h)
        continue;
      Pixel* line = reinterpret_cast<Pixel*>(surface_row(screen, py));
      for(int c = 0; c < bitmap_glyph_width; ++c)
      {
        int px = gx + c;
        if(px >= 0 && px < screen->w)
          line[px] = (rows[r] & (0x80 >> c)) ? fg : bg;
      }
    }
    gx += bitmap_glyph_width;
  }
  return gx;
}
}

void draw_bitmap_text(int x, int y, const char* text, uint16_t fg, uint16_t bg)
{
  const int bpp = screen ? screen->format->BytesPerPixel : 0;
  if((bpp != 2 && !wide_screen()) || !text)
    return;
  if(SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) < 0)
    return;
  const int end = bpp == 2 ? bitmap_text<uint16_t>(x, y, text, fg, bg)
                           : bitmap_text<uint32_t>(x, y, text, screen_colour(fg), screen_colour(bg));
  note_drawn(x, y, end - x, bitmap_glyph_height);
  if(SDL_MUSTLOCK(screen))
    SDL_UnlockSurface(screen);
}
