#ifndef PNG_IO_HPP
#define PNG_IO_HPP

// PNG screenshots and slot thumbnails through libpng; pictures and fonts read through
// SDL_image and SDL_ttf.
#include <SDL.h>
#include <string>

enum { THUMB_WIDTH = 280, THUMB_HEIGHT = 200 };

// Writes the surface as an 8-bit RGB PNG (through a temporary file renamed into place).
// 1 on success, 0 when the file cannot be written or libpng fails (old file kept).
int png_write_surface(SDL_Surface* surface, const char* path);
// Reads a PNG into the surface's top-left corner. 1 on success; 0 when the file is not a
// readable PNG or is larger than the surface, and the surface is then left unchanged.
int png_read_into_surface(SDL_Surface* surface, const char* path);
// A picture SDL_image reads (PNG, ...), opened as every file from outside is
// (RegularFile): a FIFO or device is refused at once instead of waited on for ever.
// nullptr on failure.
SDL_Surface* image_load(const char* path);
// A stream on the regular file `path` for SDL_ttf and SDL_image (closed with the
// stream); nullptr, with the reason in *error, when it is not one or cannot be opened.
SDL_RWops* regular_file_stream(const char* path, std::string* error);
// Draws the current emulated frame into the back buffer, copies its top-left 280 x 200
// pixels into `surface` and writes that: the result of png_write_surface.
int capture_thumbnail(SDL_Surface* surface, const char* path);
// Writes the whole screen to "<home>/scr/screenshot_<n>.png", n the first number from
// screenshot_number on whose file does not exist, and leaves screenshot_number at the
// next free one (the number the menu shows). 1 on success, 0 on failure.
int take_screenshot();
// The first number from `from` on with no "<home>/scr/screenshot_<n>.png".
int next_screenshot_number(int from);

#endif
