/*
 * Checks MD5 digests computed in one call and in pieces. Short texts go through the string form of
 * md5Hex, while pattern() builds longer inputs for the pointer and length form. The piecewise test
 * uses a one-shot digest as its reference, so it shows agreement between the two ways, not
 * correctness by itself.
 */
#include "MD5.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The test suite of RFC 1321, appendix A.5.
TEST(MD5Test, Rfc1321Suite)
{
  const struct { const char* text; const char* digest; } cases[] = {
    { "", "d41d8cd98f00b204e9800998ecf8427e" },
    { "a", "0cc175b9c0f1b6a831c399e269772661" },
    { "abc", "900150983cd24fb0d6963f7d28e17f72" },
    { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
    { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
    { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
      "d174ab98d277d9f5a5611c2c9f419d9f" },
    { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
      "57edf4a22be3c955ac49da2e2107b67a" },
  };
  for(const auto& c : cases)
    EXPECT_EQ(md5Hex(string(c.text)), c.digest) << '"' << c.text << '"';
}

// Byte i is (i * 7 + 3) modulo 256: byte 36 is 255 and byte 37 wraps to 6. The digests below hold
// only for this formula.
std::vector<uInt8> pattern(std::size_t n)
{
  std::vector<uInt8> v(n);
  for(std::size_t i = 0; i < n; ++i)
    v[i] = uInt8(i * 7 + 3);
  return v;
}

// Lengths around the 56-byte padding boundary and the 64-byte block size, where the
// length field spills into an extra block; digests from an independent implementation.
TEST(MD5Test, PaddingBoundariesAndLongInput)
{
  // 55 bytes, the 0x80 marker and the 8-byte length exactly fill one block; 56 bytes need a
  // second. 119 and 120 repeat this one block later.
  const struct { std::size_t n; const char* digest; } cases[] = {
    { 55, "52c0e574e1198de5fe3f8f11440dcb1b" },
    { 56, "46c9907fc908ee68b1e7b8e71286a518" },
    { 63, "a62f6d59e837867693f042f5b8f5a236" },
    { 64, "7160b8fb5e9e4023d549c3971fbaeead" },
    { 65, "70bd662e7aefbda85a0f7244167b7897" },
    { 119, "e84905d4214f4d1ca56c2cdcc152b143" },
    { 120, "e3eb5a6c8669ea01a8c185b8abc8a5dc" },
    { 1000000, "4e8560dbecc9d8178fccd03632c646cb" },
  };
  for(const auto& c : cases)
  {
    std::vector<uInt8> data = pattern(c.n);
    EXPECT_EQ(md5Hex(data.data(), data.size()), c.digest) << c.n << " bytes";
  }
}

TEST(MD5Test, PiecewiseUpdatesMatchOneShot)
{
  std::vector<uInt8> data = pattern(1000);
  const string whole = md5Hex(data.data(), data.size());
  for(std::size_t piece : { 1u, 3u, 55u, 64u, 65u, 999u })
  {
    MD5 md5;
    // The last piece is cut to what remains: pieces of 64 end with 40 bytes, pieces of 999 with
    // one.
    for(std::size_t at = 0; at < data.size(); at += piece)
      md5.update(data.data() + at, std::min(piece, data.size() - at));
    EXPECT_EQ(md5.hexDigest(), whole) << "pieces of " << piece;
  }
}

TEST(MD5Test, EmptyImageWithNullPointer)
{
  EXPECT_EQ(md5Hex(nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
