// libFuzzer target: any bytes as a PNG read into a surface (the slot thumbnails and the
// browser's picture). A picture that is refused leaves the surface untouched.
#include "FuzzSupport.hpp"

#include "png_io.hpp"

#include <SDL.h>

#include <cstring>
#include <vector>

namespace {

SDL_Surface* gSurfaces[2] = { nullptr, nullptr };

std::vector<uint8_t> pixels(SDL_Surface* s)
{
  const uint8_t* p = static_cast<const uint8_t*>(s->pixels);
  return std::vector<uint8_t>(p, p + std::size_t(s->pitch) * s->h);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  gSurfaces[0] = SDL_CreateRGBSurface(SDL_SWSURFACE, THUMB_WIDTH, THUMB_HEIGHT, 16,
                                      0xF800, 0x07E0, 0x001F, 0);
  gSurfaces[1] = SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 8, 16, 0xF800, 0x07E0, 0x001F, 0);
  fuzz::check(gSurfaces[0] && gSurfaces[1], "no surface");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = fuzz::scratchPath("picture.png");
  fuzz::writeFile(path, data, size);
  for(SDL_Surface* s : gSurfaces)
  {
    std::memset(s->pixels, 0x5A, std::size_t(s->pitch) * s->h);
    const std::vector<uint8_t> before = pixels(s);
    if(png_read_into_surface(s, path.c_str()) == 0)
      fuzz::check(pixels(s) == before, "a refused picture changed the surface");
  }
  return 0;
}
