#ifndef MVCSTREAM_HPP
#define MVCSTREAM_HPP

#include "bspf.hpp"

#include <vector>

// Random access to the bytes of a Moviecart movie: read from the open file as the
// movie plays (a film of hours is never held in memory), or from a copy of bytes given
// (a movie taken from a ZIP archive, tests).
class MvcStream
{
  public:
    MvcStream() = default;
    ~MvcStream();
    MvcStream(const MvcStream&) = delete;
    MvcStream& operator=(const MvcStream&) = delete;

    // Reads from now on from a copy of these bytes (and closes any file).
    void useBytes(const uInt8* data, uInt32 size);
    // Reads from now on from the regular file at `path`, kept open. False (nothing
    // changed) when it cannot be opened, with the reason in `error`.
    bool useFile(const string& path, string& error);

    // The length of the movie in bytes (of the file when it was opened).
    uInt64 size() const { return mySize; }
    // n bytes from `offset` into `out`; false when they are not all there (past the end,
    // a file cut short since, a read error).
    bool read(uInt64 offset, uInt8* out, uInt32 n) const;

  private:
    void closeFile();

    int myFd = -1;
    uInt64 mySize = 0;
    std::vector<uInt8> myBytes;
};

#endif
