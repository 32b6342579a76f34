#ifndef SHA1_HPP
#define SHA1_HPP

#include "bspf.hpp"

#include <cstddef>

// SHA-1 digest (FIPS 180-4) of exactly `size` bytes, as 40 lower-case hexadecimal
// digits. Games the built-in table knows only from a catalogue keyed by SHA-1 are found
// by it; the MD5 stays the game's identity everywhere else.
string sha1Hex(const uInt8* data, std::size_t size);
string sha1Hex(const string& bytes);

#endif
