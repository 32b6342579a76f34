#ifndef PNGWRITER_HPP
#define PNGWRITER_HPP

#include "bspf.hpp"

// Writes a frame of palette indexes (height rows of width bytes) as an RGB PNG through
// the palette (0x00RRGGBB), two pixels wide per TIA pixel. The file replaces an old one
// only when complete. False with a reason on failure.
bool writeFramePng(const string& path, const uInt8* frame, uInt32 width, uInt32 height,
                   const uInt32* palette, string& error);

#endif
