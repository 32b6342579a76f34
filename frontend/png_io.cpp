/*
 * Moves pictures between SDL surfaces and PNG files, and builds slot thumbnails and numbered
 * screenshots on top of that. Writing unpacks each pixel to 8-bit RGB and passes the block to
 * PngWriter; reading decodes the whole file into a heap buffer first and then packs it into the
 * surface's own format. Both directions accept 16- and 32-bit surfaces and return 1 on success, 0
 * on failure. Files to be read are opened through RegularFile.
 */
#include "png_io.hpp"

#include "frontend.hpp"
#include "gamefiles.hpp"
#include "core_port.hpp"
#include "PngWriter.hpp"
#include "RegularFile.hpp"

#include <SDL_image.h>
#include <png.h>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <sys/stat.h>

namespace {

// Largest picture the reader decodes: the screen.
const png_uint_32 kMaxSide = 4096;

void png_error_quiet(png_structp png, png_const_charp)
{
  // libpng requires that an error handler never return; this jumps to the setjmp in decode, which
  // cleans up.
  png_longjmp(png, 1);
}

void png_warning_quiet(png_structp, png_const_charp) {}

// One pixel of a 16- or 32-bit surface as 8-bit red, green, blue (low bits zero).
void unpack_pixel(const SDL_PixelFormat* f, uint32_t p, uint8_t* rgb)
{
  // Rloss is the number of bits the format lacks below 8. In a 5-6-5 surface full red is 31, which
  // becomes 31 << 3 = 248, not 255.
  rgb[0] = uint8_t(((p & f->Rmask) >> f->Rshift) << f->Rloss);
  rgb[1] = uint8_t(((p & f->Gmask) >> f->Gshift) << f->Gloss);
  rgb[2] = uint8_t(((p & f->Bmask) >> f->Bshift) << f->Bloss);
}

uint32_t pack_pixel(const SDL_PixelFormat* f, uint8_t r, uint8_t g, uint8_t b)
{
  // The reverse of unpack_pixel: the low bits are dropped. For 5-6-5, red 255 becomes 31 and lands
  // at bit 11 as 0xF800.
  return ((uint32_t(r >> f->Rloss) << f->Rshift) & f->Rmask) |
         ((uint32_t(g >> f->Gloss) << f->Gshift) & f->Gmask) |
         ((uint32_t(b >> f->Bloss) << f->Bshift) & f->Bmask);
}

bool supported(const SDL_Surface* s)
{
  // get_pixel and put_pixel handle two pixel sizes only, so 8- and 24-bit surfaces are turned away
  // here.
  return s && s->format && (s->format->BytesPerPixel == 2 || s->format->BytesPerPixel == 4) &&
         s->w > 0 && s->h > 0;
}

uint32_t get_pixel(const SDL_Surface* s, int x, int y)
{
  // The pitch counts bytes and may include padding, so the row is found in bytes before the
  // pointer is cast to pixels.
  const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + std::size_t(y) * s->pitch;
  if(s->format->BytesPerPixel == 2)
    return reinterpret_cast<const uint16_t*>(row)[x];
  return reinterpret_cast<const uint32_t*>(row)[x];
}

void put_pixel(SDL_Surface* s, int x, int y, uint32_t p)
{
  uint8_t* row = static_cast<uint8_t*>(s->pixels) + std::size_t(y) * s->pitch;
  if(s->format->BytesPerPixel == 2)
    reinterpret_cast<uint16_t*>(row)[x] = uint16_t(p);
  else
    reinterpret_cast<uint32_t*>(row)[x] = p;
}

// Decodes a whole PNG from fp (signature already checked and consumed) into pixels as
// expanded 8-bit channels. Refuses, before decoding, pictures larger than max_w x max_h.
struct Decoded
{
  png_uint_32 width, height;
  int channels;      // 1 grey, 2 grey + alpha, 3 RGB (blue first), 4 RGB + alpha
  std::size_t rowbytes;
};

// On true the caller owns *pixels and must release it with std::free; on false it is null. The
// file stays open either way.
bool decode(FILE* fp, png_uint_32 max_w, png_uint_32 max_h, Decoded* out, unsigned char** pixels)
{
  *pixels = nullptr;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_error_quiet, png_warning_quiet);
  if(!png)
    return false;
  png_infop info = png_create_info_struct(png);
  if(!info)
  {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // Only plain pointers cross the setjmp; the buffer is freed on both paths.
  unsigned char* volatile buffer = nullptr;
  // Both pointers change after setjmp, so they are volatile: otherwise their values would be
  // indeterminate after the jump and the frees below could go wrong.
  png_bytep* volatile rows = nullptr;
  // Returns 0 at first and 1 when an error jumps back. A buffer not yet allocated is still null,
  // which std::free accepts.
  if(setjmp(png_jmpbuf(png)))
  {
    std::free(buffer);
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, fp);
  // The caller has read the 8 signature bytes already; without this, libpng would look for them in
  // the bytes that follow.
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if(w == 0 || h == 0 || w > max_w || h > max_h)
  {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // These conversions bring 16-bit, packed and palette pictures to 8-bit channels. They must be
  // requested before png_read_update_info, so that the channel count and row size read afterwards
  // describe the converted rows.
  png_set_strip_16(png);
  png_set_packing(png);
  png_set_expand(png);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  int channels = png_get_channels(png, info);
  std::size_t rowbytes = png_get_rowbytes(png, info);
  if(channels < 1 || channels > 4 || rowbytes < std::size_t(w) * channels)
  {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  buffer = static_cast<unsigned char*>(std::malloc(rowbytes * h));
  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
  // Joins the error path above, which frees whichever of the two allocations succeeded.
  if(!buffer || !rows)
    png_longjmp(png, 1);
  for(png_uint_32 y = 0; y < h; ++y)
    rows[y] = buffer + rowbytes * y;
  png_read_image(png, rows);
  // Reads on to the end of the PNG, so an error after the pixel data also fails the decode.
  png_read_end(png, nullptr);
  std::free(rows);
  png_destroy_read_struct(&png, &info, nullptr);
  out->width = w;
  out->height = h;
  out->channels = channels;
  out->rowbytes = rowbytes;
  *pixels = buffer;
  return true;
}

}  // namespace

int png_write_surface(SDL_Surface* surface, const char* path)
{
  if(!supported(surface) || !path)
    return 0;
  const int w = surface->w, h = surface->h;
  std::vector<uInt8> rgb(std::size_t(w) * h * 3);
  bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
  for(int y = 0; y < h; ++y)
  {
    uInt8* row = rgb.data() + std::size_t(y) * w * 3;
    for(int x = 0; x < w; ++x)
      unpack_pixel(surface->format, get_pixel(surface, x, y), row + 3 * x);
  }
  if(locked)
    SDL_UnlockSurface(surface);

  std::string error;
  return *path && PngWriter::writeRgb(path, rgb.data(), uInt32(w), uInt32(h), error) ? 1 : 0;
}

SDL_RWops* regular_file_stream(const char* path, std::string* error)
{
  std::FILE* fp = path ? RegularFile::openStream(path, error) : nullptr;
  if(!fp)
    return nullptr;
  // The 1 hands fp to the stream, which closes it when it is closed itself. If no stream is
  // created, fp still belongs to this function.
  SDL_RWops* rw = SDL_RWFromFP(fp, 1);
  if(!rw)
  {
    std::fclose(fp);
    if(error)
      *error = SDL_GetError();
  }
  return rw;
}

SDL_Surface* image_load(const char* path)
{
  SDL_RWops* rw = regular_file_stream(path, nullptr);
  // IMG_Load_RW closes the stream itself, even on failure. The caller frees the returned surface.
  return rw ? IMG_Load_RW(rw, 1) : nullptr;
}

int png_read_into_surface(SDL_Surface* surface, const char* path)
{
  if(!supported(surface) || !path)
    return 0;
  FILE* fp = RegularFile::openStream(path);
  if(!fp)
    return 0;
  unsigned char sig[8];
  if(std::fread(sig, 1, 8, fp) != 8 || png_sig_cmp(sig, 0, 8) != 0)
  {
    std::fclose(fp);
    return 0;
  }
  Decoded d;
  unsigned char* pixels = nullptr;
  bool ok = decode(fp, png_uint_32(surface->w), png_uint_32(surface->h), &d, &pixels);
  std::fclose(fp);
  if(!ok)
    return 0;

  // Only a completely decoded picture reaches the surface.
  bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
  // The picture goes to the top left corner at its own size; surface pixels beyond a smaller
  // picture keep their contents.
  for(png_uint_32 y = 0; y < d.height; ++y)
  {
    const unsigned char* row = pixels + d.rowbytes * y;
    for(png_uint_32 x = 0; x < d.width; ++x)
    {
      // Stepping by the channel count skips any alpha byte: alpha is ignored, not blended.
      const unsigned char* p = row + std::size_t(x) * d.channels;
      uint32_t value;
      if(d.channels >= 3)
        value = pack_pixel(surface->format, p[2], p[1], p[0]);  // bytes arrive blue, green, red
      else
        value = pack_pixel(surface->format, p[0], p[0], p[0]);
      put_pixel(surface, int(x), int(y), value);
    }
  }
  if(locked)
    SDL_UnlockSurface(surface);
  std::free(pixels);
  return 1;
}

int capture_thumbnail(SDL_Surface* surface, const char* path)
{
  SDL_Surface* back = backbuffer_surface();
  // The row copies below rely on this: equal pixel sizes and a surface no larger than the back
  // buffer keep every memcpy within both. The copy is a crop from the top left, not a scaled
  // picture.
  if(!supported(surface) || !back || surface->w > back->w || surface->h > back->h ||
     surface->format->BytesPerPixel != back->format->BytesPerPixel)
    return 0;
  core_port().render_to_surface();
  const std::size_t bytes = std::size_t(surface->w) * surface->format->BytesPerPixel;
  for(int y = 0; y < surface->h; ++y)
    std::memcpy(static_cast<uint8_t*>(surface->pixels) + std::size_t(y) * surface->pitch,
                static_cast<const uint8_t*>(back->pixels) + std::size_t(y) * back->pitch, bytes);
  return png_write_surface(surface, path);
}

int next_screenshot_number(int from)
{
  // Counting goes on past 9 when the first ten names are taken: a screenshot never
  // replaces an older one.
  int n = from < 0 ? 0 : from;
  char path[GAME_PATH_MAX];
  struct stat st;
  // With numbers 3 and 4 taken, a start at 3 gives 5. The INT32_MAX test keeps ++n from
  // overflowing, and a path that cannot be built also ends the search.
  while(n < INT32_MAX &&
        build_path(path, sizeof(path), "%s/scr/screenshot_%d.png", frontend_settings.home_dir, n) &&
        ::stat(path, &st) == 0)
    ++n;
  return n;
}

int take_screenshot()
{
  ensure_home_dirs();
  // A file may have appeared since the number was chosen (another run, the user).
  int n = next_screenshot_number(frontend_settings.screenshot_number);
  char path[GAME_PATH_MAX];
  if(!build_path(path, sizeof(path), "%s/scr/screenshot_%d.png", frontend_settings.home_dir, n))
    return 0;
  // A 32-bit screen holds 5-6-5 colours widened: the file gets the 5-6-5 values, the same
  // as from a 16-bit screen.
  SDL_Surface* screen = screen_surface();
  SDL_Surface* narrow = screen && screen->format->BytesPerPixel != 2 ? screen_copy_565() : nullptr;
  int ok = png_write_surface(narrow ? narrow : screen, path);
  if(narrow)
    SDL_FreeSurface(narrow);
  // After a success the search starts past the new file; after a failure it starts at n again, so
  // the number is not used up.
  frontend_settings.screenshot_number = next_screenshot_number(ok ? n + 1 : n);
  return ok;
}
