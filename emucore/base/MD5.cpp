/*
 * Computes MD5 digests over data fed in pieces of varying size. update gathers the bytes into
 * 64-byte blocks for transform, which folds each into the four state words; hexDigest sends the
 * padding through the same update and then prints the state. Between calls myBuffered stays below
 * 64, which the padding arithmetic relies on.
 */
#include "MD5.hpp"

#include <cstring>

namespace {

// c must lie in 1..31, as a shift by 32 is undefined; the shift table holds 4 to 23.
inline uInt32 rotl(uInt32 x, int c) { return (x << c) | (x >> (32 - c)); }

// Per-round shift amounts and the sine-derived constants T[i] = floor(2^32 * |sin(i+1)|).
const int ourShifts[64] = {
  7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
  5,  9, 14, 20, 5,  9, 14, 20, 5,  9, 14, 20, 5,  9, 14, 20,
  4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
  6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21
};

const uInt32 ourT[64] = {
  0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
  0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
  0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
  0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
  0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
  0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
  0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
  0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391
};

}  // namespace

MD5::MD5()
  : myState{ 0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476 },
    myLength(0),
    myBuffer{},
    myBuffered(0)
{
}

void MD5::transform(const uInt8 block[64])
{
  uInt32 x[16];
  for(int i = 0; i < 16; ++i)  // words are little-endian
    x[i] = uInt32(block[4 * i]) | (uInt32(block[4 * i + 1]) << 8) |
           (uInt32(block[4 * i + 2]) << 16) | (uInt32(block[4 * i + 3]) << 24);

  uInt32 a = myState[0], b = myState[1], c = myState[2], d = myState[3];
  for(int i = 0; i < 64; ++i)
  {
    uInt32 f;
    int g;
    // g picks the message word for the step. The mask keeps it in 0..15: step 16 takes (5 * 16 +
    // 1) & 15 = 1, step 17 takes 86 & 15 = 6.
    if(i < 16)      { f = (b & c) | (~b & d);  g = i; }
    else if(i < 32) { f = (b & d) | (c & ~d);  g = (5 * i + 1) & 15; }
    else if(i < 48) { f = b ^ c ^ d;           g = (3 * i + 5) & 15; }
    else            { f = c ^ (b | ~d);        g = (7 * i) & 15; }
    uInt32 tmp = d;
    d = c;
    c = b;
    b = b + rotl(a + f + ourT[i] + x[g], ourShifts[i]);
    a = tmp;
  }
  // The result is added to the state from before the block, so each digest depends on the order of
  // the blocks.
  myState[0] += a;
  myState[1] += b;
  myState[2] += c;
  myState[3] += d;
}

void MD5::update(const uInt8* data, std::size_t size)
{
  myLength += size;
  // A partial block from an earlier call must be completed first, or the bytes would be hashed out
  // of order.
  if(myBuffered > 0)
  {
    std::size_t take = 64 - myBuffered;
    if(take > size)
      take = size;
    std::memcpy(myBuffer + myBuffered, data, take);
    myBuffered += uInt32(take);
    data += take;
    size -= take;
    if(myBuffered < 64)
      return;
    transform(myBuffer);
    myBuffered = 0;
  }
  // Whole blocks are hashed straight from the caller's memory; just the remainder is copied.
  while(size >= 64)
  {
    transform(data);
    data += 64;
    size -= 64;
  }
  if(size > 0)
  {
    std::memcpy(myBuffer, data, size);
    myBuffered = uInt32(size);
  }
}

string MD5::hexDigest()
{
  // Padding: a 1 bit, zeros up to 56 mod 64 bytes, then the bit length (little-endian).
  const uInt64 bits = myLength * 8;
  uInt8 pad[72] = { 0x80 };
  // Leaves 8 bytes for the length at the end of a block. With 3 bytes buffered, 53 + 8 fill up one
  // block; with 56 buffered the length no longer fits, so 64 + 8 = 72 bytes, the full size of pad,
  // run through a second block.
  std::size_t padLen = (myBuffered < 56) ? (56 - myBuffered) : (120 - myBuffered);
  for(int i = 0; i < 8; ++i)
    pad[padLen + i] = uInt8(bits >> (8 * i));
  // The bit count had to be taken before this call, because update adds the padding to myLength
  // too.
  update(pad, padLen + 8);

  static const char hex[] = "0123456789abcdef";
  string out;
  out.reserve(32);
  // Each word is printed from its lowest byte up: 0x67452301 would give 01234567.
  for(uInt32 word : myState)
    for(int i = 0; i < 4; ++i)
    {
      uInt8 byte = uInt8(word >> (8 * i));
      out += hex[byte >> 4];
      out += hex[byte & 15];
    }
  return out;
}

string md5Hex(const uInt8* data, std::size_t size)
{
  MD5 md5;
  if(size > 0)
    md5.update(data, size);
  return md5.hexDigest();
}

string md5Hex(const string& bytes)
{
  return md5Hex(reinterpret_cast<const uInt8*>(bytes.data()), bytes.size());
}
