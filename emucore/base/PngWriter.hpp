#ifndef PNGWRITER_HPP
#define PNGWRITER_HPP

#include "bspf.hpp"

// The one PNG encoder (libpng, 8-bit RGB, default compression) for screenshots, slot
// thumbnails and the runner's pictures. A file replaces an old one only when complete
// (FileReplacer: a new temporary file beside it, synced and renamed into place).
class PngWriter
{
  public:
    // `height` rows of `width` pixels, three bytes each (red, green, blue), rows packed.
    // False on failure, the reason in `error` ("write failed", or the system's reason
    // when the file cannot be created); the old file is kept then.
    static bool writeRgb(const string& path, const uInt8* rgb, uInt32 width, uInt32 height,
                         string& error);
    // A frame of palette indexes (height rows of width bytes) through the palette
    // (0x00RRGGBB), two pixels wide per TIA pixel, as the screen shows it.
    static bool writeFrame(const string& path, const uInt8* frame, uInt32 width, uInt32 height,
                           const uInt32* palette, string& error);
};

#endif
