#ifndef REGULARFILE_HPP
#define REGULARFILE_HPP

#include "bspf.hpp"

#include <cstdio>

// Opening files that come from outside (ROM images, state files, per-game and config
// files, pictures). The open never blocks: a FIFO or a device given as a file would
// otherwise wait for a writer for ever. Only regular files are accepted.
class RegularFile
{
  public:
    // The reason given for a FIFO, device, directory or other non-regular file.
    static const char* const kNotRegular;

    // A read-only descriptor of a regular file (blocking reads, close-on-exec), or -1
    // with the reason in *error ("not a regular file", or the system's text).
    static int open(const string& path, string* error = nullptr);
    // The same as a stdio stream for reading ("rb"); nullptr on failure.
    static std::FILE* openStream(const string& path, string* error = nullptr);
    // The first `limit` bytes of the file (all of it when shorter) into bytes; with
    // `whole`, a longer file is refused ("file too large") instead of cut.
    static bool read(const string& path, string& bytes, std::size_t limit, bool whole,
                     string* error = nullptr);
};

#endif
