/*
 * Enlarges a picture by a whole factor by repeating pixels and rows, optionally translating each
 * pixel through a table. The public overloads reject null pointers and empty sizes, then choose
 * the pixel type and whether the table is used. scale_by turns the run-time factor into a template
 * argument, and scale_rows does the writing. No state is kept between calls.
 */
#include "scaler.hpp"

#include <cstring>

namespace {

// One row: each source pixel S times; the further S - 1 rows are copies of the first.
// S is a template argument so the inner loop writes a fixed run of pixels.
template<class Source, class Pixel, int S, bool Lut>
void scale_rows(const Source* src, int src_pitch, int width, int height, uint8_t* dst,
                int dst_pitch, const uint32_t* lut)
{
  // Only the bytes of real pixels are copied, so padding up to dst_pitch is untouched: 100 pixels
  // at scale 3 and 4 bytes make 1200.
  const std::size_t row_bytes = std::size_t(width) * S * sizeof(Pixel);
  for(int y = 0; y < height; ++y)
  {
    // src_pitch counts pixels and dst_pitch counts bytes, so the destination stays a byte pointer
    // until its row is found.
    const Source* in = src + std::size_t(y) * src_pitch;
    uint8_t* first = dst + std::size_t(y) * S * dst_pitch;
    Pixel* out = reinterpret_cast<Pixel*>(first);
    for(int x = 0; x < width; ++x, out += S)
    {
      // Lut is fixed at compile time, so a null table is never read when it is false.
      const Pixel v = Pixel(Lut ? lut[in[x]] : in[x]);
      for(int k = 0; k < S; ++k)
        out[k] = v;
    }
    // At scale 1 this loop does nothing; above that, copying the finished row saves repeating the
    // lookups.
    for(int m = 1; m < S; ++m)
      std::memcpy(first + std::size_t(m) * dst_pitch, first, row_bytes);
  }
}

// Source comes last so that it is deduced from src while callers name only Pixel and Lut.
template<class Pixel, bool Lut, class Source>
void scale_by(int scale, const Source* src, int src_pitch, int width, int height, uint8_t* dst,
              int dst_pitch, const uint32_t* lut)
{
  switch(scale)
  {
    case 1: scale_rows<Source, Pixel, 1, Lut>(src, src_pitch, width, height, dst, dst_pitch, lut); break;
    case 2: scale_rows<Source, Pixel, 2, Lut>(src, src_pitch, width, height, dst, dst_pitch, lut); break;
    case 3: scale_rows<Source, Pixel, 3, Lut>(src, src_pitch, width, height, dst, dst_pitch, lut); break;
    case 4: scale_rows<Source, Pixel, 4, Lut>(src, src_pitch, width, height, dst, dst_pitch, lut); break;
    default: break;
  }
}

}  // namespace

void scale_picture(const uint16_t* src, int src_pitch, int width, int height, uint8_t* dst,
                   int dst_pitch, int bytes_per_pixel, int scale, const uint32_t* lut)
{
  if(!src || !dst || width <= 0 || height <= 0)
    return;
  if(bytes_per_pixel == 4)
  {
    // 5-6-5 values mean nothing as 32-bit pixels, so without a table nothing is drawn.
    if(lut)
      scale_by<uint32_t, true>(scale, src, src_pitch, width, height, dst, dst_pitch, lut);
  }
  else if(bytes_per_pixel == 2)
  {
    if(lut)
      scale_by<uint16_t, true>(scale, src, src_pitch, width, height, dst, dst_pitch, lut);
    else
      scale_by<uint16_t, false>(scale, src, src_pitch, width, height, dst, dst_pitch, lut);
  }
}

void scale_picture(const uint32_t* src, int src_pitch, int width, int height, uint8_t* dst,
                   int dst_pitch, int scale)
{
  if(!src || !dst || width <= 0 || height <= 0)
    return;
  scale_by<uint32_t, false>(scale, src, src_pitch, width, height, dst, dst_pitch, nullptr);
}
