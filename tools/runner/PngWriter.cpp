/*
 * Turns a frame of palette indices into an 8-bit RGB PNG, with each pixel written twice across.
 * The pixels are expanded in memory first, then libpng writes them to a temporary stream; commit()
 * is reached only after writeRows succeeds, so a failed encoding never gets as far as the rename.
 */
#include "PngWriter.hpp"

#include "FileReplacer.hpp"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool writeRows(std::FILE* f, const std::vector<png_byte>& pixels, uInt32 outWidth,
               uInt32 height, string& error)
{
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if(!png)
  {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if(!info)
  {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  std::vector<png_bytep> rows(height);
  // libpng reports errors by jumping back here. rows is built before this point so that the jump
  // does not skip its destructor, and png and info are not reassigned after it, so both can still
  // be freed.
  if(setjmp(png_jmpbuf(png)))
  {
    png_destroy_write_struct(&png, &info);
    error = "write failed";
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, outWidth, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Row pointers refer into pixels, three bytes per pixel: at outWidth 320, row 2 starts at byte
  // 1920.
  for(uInt32 y = 0; y < height; ++y)
    rows[y] = const_cast<png_bytep>(pixels.data() + std::size_t(y) * outWidth * 3);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writeFramePng(const string& path, const uInt8* frame, uInt32 width, uInt32 height,
                   const uInt32* palette, string& error)
{
  if(width == 0 || height == 0)
  {
    error = "empty frame";
    return false;
  }
  const uInt32 outWidth = width * 2;
  std::vector<png_byte> pixels(std::size_t(outWidth) * height * 3);
  png_byte* out = pixels.data();
  for(uInt32 y = 0; y < height; ++y)
    for(uInt32 x = 0; x < width; ++x)
    {
      // Entries are read as $RRGGBB; the casts keep the low byte, so $123456 gives $12, $34, $56.
      uInt32 rgb = palette[frame[std::size_t(y) * width + x]];
      for(int copy = 0; copy < 2; ++copy)
      {
        *out++ = png_byte(rgb >> 16);
        *out++ = png_byte(rgb >> 8);
        *out++ = png_byte(rgb);
      }
    }

  // A new temporary file beside the target, renamed over it only when complete.
  FileReplacer file;
  if(!file.open(path))
  {
    error = std::strerror(errno);
    return false;
  }
  std::FILE* f = file.stream();
  if(!f)
  {
    error = std::strerror(errno);
    return false;
  }
  if(!writeRows(f, pixels, outWidth, height, error))
    return false;  // the temporary file goes with `file`
  if(!file.commit())
  {
    error = "write failed";
    return false;
  }
  return true;
}
