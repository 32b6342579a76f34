#include "scaler.hpp"

#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Each output row is written from the source row itself: no row is built once and then
// copied (a copy reads back what was just written, twice the memory traffic on a
// window-sized surface). Pixels of a 32-bit surface go out with streaming stores where
// the processor has them: the window's pixels are read next by the display server, not
// by this program, so fetching their old contents into the cache first (what a plain
// store does) only costs.

template<class Pixel>
inline void put(Pixel* at, Pixel v)
{
  *at = v;
}

#if defined(__SSE2__)
template<>
inline void put<uint32_t>(uint32_t* at, uint32_t v)
{
  _mm_stream_si32(reinterpret_cast<int*>(at), int(v));
}

inline void stream(uint32_t* at, __m128i v)
{
  _mm_stream_si128(reinterpret_cast<__m128i*>(at), v);
}

// Source pixels x .. x + 3 as video pixels.
template<class Source, bool Lut>
inline __m128i four(const Source* in, int x, const uint32_t* lut)
{
  if constexpr(Lut)
    return _mm_setr_epi32(int(lut[in[x]]), int(lut[in[x + 1]]), int(lut[in[x + 2]]), int(lut[in[x + 3]]));
  else
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
}

// One output row of a 32-bit surface starting 16-byte aligned, four source pixels (4 S
// output pixels, S 16-byte stores) a step; the rest of the row one pixel at a time.
// Returns the first source pixel not written.
template<class Source, int S, bool Lut>
inline int stream_row(const Source* in, int width, uint32_t* out, const uint32_t* lut)
{
  int x = 0;
  for(; x + 4 <= width; x += 4, out += 4 * S)
  {
    const __m128i v = four<Source, Lut>(in, x, lut);
    if constexpr(S == 1)
      stream(out, v);
    else if constexpr(S == 2)
    {
      stream(out, _mm_shuffle_epi32(v, 0x50));       // a a b b
      stream(out + 4, _mm_shuffle_epi32(v, 0xFA));   // c c d d
    }
    else if constexpr(S == 3)
    {
      stream(out, _mm_shuffle_epi32(v, 0x40));       // a a a b
      stream(out + 4, _mm_shuffle_epi32(v, 0xA5));   // b b c c
      stream(out + 8, _mm_shuffle_epi32(v, 0xFE));   // c d d d
    }
    else
    {
      stream(out, _mm_shuffle_epi32(v, 0x00));
      stream(out + 4, _mm_shuffle_epi32(v, 0x55));
      stream(out + 8, _mm_shuffle_epi32(v, 0xAA));
      stream(out + 12, _mm_shuffle_epi32(v, 0xFF));
    }
  }
  return x;
}
#endif

template<class Source, class Pixel, int S, bool Lut>
void scale_rows(const Source* src, int src_pitch, int width, int height, uint8_t* dst,
                int dst_pitch, const uint32_t* lut)
{
  for(int y = 0; y < height; ++y)
  {
    const Source* in = src + std::size_t(y) * src_pitch;
    for(int m = 0; m < S; ++m)
    {
      Pixel* out = reinterpret_cast<Pixel*>(dst + (std::size_t(y) * S + m) * dst_pitch);
      int x = 0;
#if defined(__SSE2__)
      if constexpr(sizeof(Pixel) == 4)
        if(reinterpret_cast<uintptr_t>(out) % 16 == 0)
          x = stream_row<Source, S, Lut>(in, width, reinterpret_cast<uint32_t*>(out), lut);
#endif
      for(Pixel* o = out + std::size_t(x) * S; x < width; ++x, o += S)
      {
        const Pixel v = Pixel(Lut ? lut[in[x]] : in[x]);
        for(int k = 0; k < S; ++k)
          put(o + k, v);
      }
    }
  }
#if defined(__SSE2__)
  if constexpr(sizeof(Pixel) == 4)
    _mm_sfence();   // the streamed pixels are in memory before the display is told
#endif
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
