/*
 * Turns palette frames or packed RGB pixels into PNG files. writeFrame expands the indexes into
 * RGB and passes them to writeRgb, which lets encode write into the stream of a FileReplacer and
 * then commits it. Errors inside libpng jump back into encode and leave it as a plain false.
 */
#include "PngWriter.hpp"

#include "FileReplacer.hpp"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// libpng requires that an error handler does not return, so this jumps to the setjmp in encode.
void quietError(png_structp png, png_const_charp)
{
  png_longjmp(png, 1);
}

void quietWarning(png_structp, png_const_charp) {}

// Encodes the rows into f; false on any libpng error. No C++ object with a destructor
// lives across the setjmp.
bool encode(std::FILE* f, png_uint_32 width, png_uint_32 height, png_bytep* rows)
{
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
  if(!png)
    return false;
  png_infop info = png_create_info_struct(png);
  if(!info)
  {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Returns 0 when first passed and nonzero when quietError jumps here. It has to come before the
  // writing calls below; png and info are not changed after it, so both can still be destroyed.
  if(setjmp(png_jmpbuf(png)))
  {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool PngWriter::writeRgb(const string& path, const uInt8* rgb, uInt32 width, uInt32 height,
                         string& error)
{
  if(width == 0 || height == 0)
  {
    error = "empty picture";
    return false;
  }
  std::vector<png_bytep> rows(height);
  // The offset is computed in size_t, so it does not wrap at 32 bits. The cast drops const just to
  // fit libpng's row type; writing an image only reads the rows.
  for(uInt32 y = 0; y < height; ++y)
    rows[y] = const_cast<png_bytep>(rgb + std::size_t(y) * width * 3);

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
  // commit is not reached when encoding failed, so a partial picture never replaces the target.
  if(!encode(f, width, height, rows.data()) || !file.commit())
  {
    error = "write failed";
    return false;  // the temporary file goes with `file`
  }
  return true;
}

bool PngWriter::writeFrame(const string& path, const uInt8* frame, uInt32 width, uInt32 height,
                           const uInt32* palette, string& error)
{
  if(width == 0 || height == 0)
  {
    error = "empty frame";
    return false;
  }
  const uInt32 outWidth = width * 2;
  std::vector<uInt8> pixels(std::size_t(outWidth) * height * 3);
  uInt8* out = pixels.data();
  for(uInt32 y = 0; y < height; ++y)
    for(uInt32 x = 0; x < width; ++x)
    {
      // The index is not range-checked: the palette needs an entry for every byte value that
      // occurs in the frame. An entry 0x00FF8040 becomes the bytes FF 80 40, written twice.
      const uInt32 rgb = palette[frame[std::size_t(y) * width + x]];
      for(int copy = 0; copy < 2; ++copy)
      {
        *out++ = uInt8(rgb >> 16);
        *out++ = uInt8(rgb >> 8);
        *out++ = uInt8(rgb);
      }
    }
  return writeRgb(path, pixels.data(), outWidth, height, error);
}
