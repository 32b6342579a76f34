/*
 * Computes a SHA-1 digest in one call, with no state kept between calls. Full 64-byte blocks are
 * hashed straight from the caller's memory; the remainder is padded in a local buffer and hashed
 * last. The five chaining words are then printed as hex.
 */
#include "SHA1.hpp"

#include <cstring>

namespace {

// n must be 1 to 31: a shift by 32 would be undefined.
inline uInt32 rotl(uInt32 x, int n) { return (x << n) | (x >> (32 - n)); }

void transform(uInt32 h[5], const uInt8 block[64])
{
  uInt32 w[80];
  for(int i = 0; i < 16; ++i)
    w[i] = uInt32(block[4 * i]) << 24 | uInt32(block[4 * i + 1]) << 16 |
           uInt32(block[4 * i + 2]) << 8 | uInt32(block[4 * i + 3]);
  // Each word depends on earlier ones, so the schedule must be filled in ascending order.
  for(int i = 16; i < 80; ++i)
    w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uInt32 a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  for(int i = 0; i < 80; ++i)
  {
    uInt32 f, k;
    if(i < 20)      { f = (b & c) | (~b & d);           k = 0x5A827999; }
    else if(i < 40) { f = b ^ c ^ d;                    k = 0x6ED9EBA1; }
    else if(i < 60) { f = (b & c) | (b & d) | (c & d);  k = 0x8F1BBCDC; }
    else            { f = b ^ c ^ d;                    k = 0xCA62C1D6; }
    const uInt32 t = rotl(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = rotl(b, 30);
    b = a;
    a = t;
  }
  h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e;
}

}  // namespace

string sha1Hex(const uInt8* data, std::size_t size)
{
  uInt32 h[5] = { 0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0 };
  std::size_t done = 0;
  for(; size - done >= 64; done += 64)
    transform(h, data + done);
  // The last block(s): the rest, a 1 bit, zeros, and the length in bits (big-endian).
  uInt8 tail[128] = {};
  const std::size_t rest = size - done;
  // With nothing left over, memcpy is skipped, so empty input may come with a null pointer.
  if(rest > 0)
    std::memcpy(tail, data + done, rest);
  tail[rest] = 0x80;
  // The 0x80 byte and 8 length bytes must fit: 55 + 1 + 8 = 64 fills one block, while a rest of 56
  // needs two.
  const std::size_t tailSize = rest < 56 ? 64 : 128;
  const uInt64 bits = uInt64(size) * 8;
  for(int i = 0; i < 8; ++i)
    tail[tailSize - 1 - i] = uInt8(bits >> (8 * i));
  for(std::size_t b = 0; b < tailSize; b += 64)
    transform(h, tail + b);

  static const char digits[] = "0123456789abcdef";
  string hex(40, '0');
  for(int i = 0; i < 20; ++i)
  {
    // Takes the words high byte first: i = 5 reads h[1] >> 16.
    const uInt8 byte = uInt8(h[i / 4] >> (24 - 8 * (i % 4)));
    hex[2 * i] = digits[byte >> 4];
    hex[2 * i + 1] = digits[byte & 15];
  }
  return hex;
}

string sha1Hex(const string& bytes)
{
  return sha1Hex(reinterpret_cast<const uInt8*>(bytes.data()), bytes.size());
}
