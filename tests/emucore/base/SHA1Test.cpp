#include "SHA1.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

// FIPS 180 example messages, and lengths around the 56-byte padding boundary and the
// 64-byte block (where the length field spills into an extra block); digests from an
// independent implementation.
TEST(SHA1Test, KnownDigests)
{
  EXPECT_EQ(sha1Hex(string("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(sha1Hex(string("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(sha1Hex(string("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  const struct { std::size_t n; const char* digest; } cases[] = {
    { 55, "ddf57317ef34bfee3b6df83d359098930eb278bc" },
    { 56, "a0d492bb0fc889d0eca3bc137066ab6f4f74f369" },
    { 63, "c55856749bef509bdfe6bfebfc7bf4e793e82132" },
    { 64, "bede92be29c3874e1b54ddc77988d606fc857a8e" },
    { 65, "b05a80522b053d6dc7e0a517d0e70212c7dad11f" },
    { 119, "504e27376a6e0f0dba8295b85cb25dc4dfa17d23" },
    { 120, "82134b02fb3f702491be9bed581eeab59334acb2" },
    { 1000, "4231a8a50a10fa9758db8ec71fdef855b751048a" },
  };
  for(const auto& c : cases)
  {
    std::vector<uInt8> v(c.n);
    for(std::size_t i = 0; i < c.n; ++i)
      v[i] = uInt8(i * 7 + 3);
    EXPECT_EQ(sha1Hex(v.data(), v.size()), c.digest) << c.n << " bytes";
  }
}

}  // namespace
