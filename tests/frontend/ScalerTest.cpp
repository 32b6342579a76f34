// The picture's scaler: every destination pixel of a scale x scale block is its source
// pixel (converted through the table for other formats, copied from a 32-bit picture),
// rows land at the destination pitch, and nothing is written outside the picture.
#include "scaler.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(Scaler, EveryBlockCopiesItsPixelAtFactorsOneToFour)
{
  const int w = 13, h = 7, src_pitch = 16;   // a pitch wider than the picture
  std::vector<uint16_t> src(std::size_t(src_pitch) * h, 0xDEAD);
  for(int y = 0; y < h; ++y)
    for(int x = 0; x < w; ++x)
      src[std::size_t(y) * src_pitch + x] = uint16_t(y * 977 + x * 131 + 1);
  std::vector<uint32_t> lut(65536);
  for(uint32_t p = 0; p < 65536; ++p)
    lut[p] = 0xFF000000u | (p * 2654435761u >> 8);

  // A 32-bit picture holding the table's pixels must come out as the 16-bit one through
  // the table.
  std::vector<uint32_t> wide(src.size());
  for(std::size_t i = 0; i < src.size(); ++i)
    wide[i] = lut[src[i]];

  struct Case { int bpp; bool table; bool wide_source; };
  const Case cases[] = { { 4, true, false }, { 2, false, false }, { 2, true, false }, { 4, true, true } };
  for(const Case& c : cases)
  {
    // The margin puts rows on every 4-byte alignment (the 32-bit rows that start on a
    // 16-byte boundary are written four source pixels at a time, the others one by one).
    for(int s = 1; s <= 4; ++s)
      for(int margin : { 4, 8, 16 })
      {
        SCOPED_TRACE(testing::Message() << c.bpp << " bytes, table " << c.table << ", 32-bit source "
                                        << c.wide_source << ", scale " << s << ", margin " << margin);
        // Room around the picture: one row above and below, bytes left and right.
        const int dst_pitch = (w * s + 5) * c.bpp + 2 * margin;
        std::vector<uint8_t> buffer(std::size_t(dst_pitch) * (h * s + 2), 0x5A);
        uint8_t* dst = buffer.data() + dst_pitch + margin;
        if(c.wide_source)
          scale_picture(wide.data(), src_pitch, w, h, dst, dst_pitch, s);
        else
          scale_picture(src.data(), src_pitch, w, h, dst, dst_pitch, c.bpp, s, c.table ? lut.data() : nullptr);

        int wrong = 0;
        for(int y = 0; y < h * s; ++y)
          for(int x = 0; x < w * s; ++x)
          {
            const uint16_t in = src[std::size_t(y / s) * src_pitch + x / s];
            const uint8_t* at = dst + std::size_t(y) * dst_pitch + std::size_t(x) * c.bpp;
            uint32_t got = 0, want = c.table ? lut[in] : in;
            if(c.bpp == 4)
              std::memcpy(&got, at, 4);
            else
            {
              uint16_t v;
              std::memcpy(&v, at, 2);
              got = v;
              want &= 0xFFFF;
            }
            wrong += got != want;
          }
        EXPECT_EQ(wrong, 0);
        // Outside the picture every byte is as it was.
        int touched = 0;
        for(std::size_t i = 0; i < buffer.size(); ++i)
        {
          const long off = long(i) - long(dst - buffer.data());
          const long row = off >= 0 ? off / dst_pitch : -1;
          const long col = off >= 0 ? off % dst_pitch : -1;
          const bool inside = off >= 0 && row < h * s && col < long(w) * s * c.bpp;
          if(!inside)
            touched += buffer[i] != 0x5A;
        }
        EXPECT_EQ(touched, 0);
      }
  }
}

TEST(Scaler, UnknownFactorsAndPixelSizesDrawNothing)
{
  std::vector<uint16_t> src(4 * 4, 0x1234);
  std::vector<uint8_t> dst(64 * 64, 0);
  for(int s : { 0, 5 })
    scale_picture(src.data(), 4, 4, 4, dst.data(), 64 * 4, 4, s, nullptr);
  scale_picture(src.data(), 4, 4, 4, dst.data(), 64 * 3, 3, 2, nullptr);
  scale_picture(src.data(), 4, 4, 4, dst.data(), 64 * 4, 4, 2, nullptr);   // 32-bit needs a table
  std::vector<uint32_t> wide(4 * 4, 0x123456);
  for(int s : { 0, 5 })
    scale_picture(wide.data(), 4, 4, 4, dst.data(), 64 * 4, s);
  for(uint8_t b : dst)
    ASSERT_EQ(b, 0);
}

}  // namespace
