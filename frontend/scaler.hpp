#ifndef SCALER_HPP
#define SCALER_HPP

// The picture's way from the 800 x 480 drawing surface to the video surface: each pixel
// becomes a scale x scale block (no blur). A 5-6-5 drawing surface (16-bit displays) is
// converted through a lookup table when the video surface has another format; a 32-bit
// one is already in the video's format. Used by flip() when the window is larger than
// 800 x 480, in full screen and on 16-bit displays of another layout.
#include <cstdint>

// Copies a width x height picture from `src` (rows src_pitch pixels apart) to `dst` (rows
// dst_pitch bytes apart, its top-left pixel at dst), each pixel scale x scale times.
// bytes_per_pixel is 2 or 4; lut maps a 5-6-5 pixel to the video pixel, or is null for a
// 16-bit video surface of the same format (a plain copy). scale is 1 to 4; other values
// and pixel sizes draw nothing.
void scale_picture(const uint16_t* src, int src_pitch, int width, int height, uint8_t* dst,
                   int dst_pitch, int bytes_per_pixel, int scale, const uint32_t* lut);
// The same for a 32-bit picture into a 32-bit video surface of its own format.
void scale_picture(const uint32_t* src, int src_pitch, int width, int height, uint8_t* dst,
                   int dst_pitch, int scale);

#endif
