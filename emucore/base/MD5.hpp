#ifndef MD5_HPP
#define MD5_HPP

#include "bspf.hpp"

#include <cstddef>

// MD5 message digest (RFC 1321) of exactly `size` bytes, as 32 lower-case hexadecimal
// digits, most significant nibble of each byte first, bytes in digest order.
string md5Hex(const uInt8* data, std::size_t size);
string md5Hex(const string& bytes);

// Incremental form for data that arrives in pieces.
class MD5
{
  public:
    MD5();
    void update(const uInt8* data, std::size_t size);
    // Finishes the digest; the object must not be updated afterwards.
    string hexDigest();

  private:
    void transform(const uInt8 block[64]);

    uInt32 myState[4];
    uInt64 myLength;      // bytes seen so far
    uInt8 myBuffer[64];   // partial block
    uInt32 myBuffered;    // bytes in myBuffer
};

#endif
