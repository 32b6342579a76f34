// Offsets past 2 GB on 32-bit hosts too: a film of hours is several gigabytes.
#define _FILE_OFFSET_BITS 64

#include "MvcStream.hpp"

#include "RegularFile.hpp"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

MvcStream::~MvcStream()
{
  closeFile();
}

void MvcStream::closeFile()
{
  if(myFd >= 0)
    ::close(myFd);
  myFd = -1;
}

void MvcStream::useBytes(const uInt8* data, uInt32 size)
{
  closeFile();
  // Null data gives an empty range whatever the size says, so the movie then has length 0.
  myBytes.assign(data, data + (data ? size : 0));
  mySize = myBytes.size();
}

bool MvcStream::useFile(const string& path, string& error)
{
  const int fd = RegularFile::open(path, &error);
  if(fd < 0)
    return false;
  struct stat st;
  if(::fstat(fd, &st) != 0)
  {
    // The reason is taken before close, which may overwrite errno.
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  // The old source is dropped only once the new file is open and measured.
  closeFile();
  myBytes.clear();
  myBytes.shrink_to_fit();
  myFd = fd;
  mySize = uInt64(st.st_size);
  return true;
}

bool MvcStream::read(uInt64 offset, uInt8* out, uInt32 n) const
{
  // Testing the offset first keeps the subtraction from wrapping. With 100 bytes, offset 90 and n
  // 20, 20 exceeds the 10 left and the read fails.
  if(offset > mySize || n > mySize - offset)
    return false;
  if(myFd < 0)
  {
    std::memcpy(out, myBytes.data() + offset, n);
    return true;
  }
  uInt32 done = 0;
  while(done < n)
  {
    const ssize_t got = ::pread(myFd, out + done, n - done, off_t(offset + done));
    if(got < 0 && errno == EINTR)
      continue;
    // Zero means the file ends before n bytes were read.
    if(got <= 0)
      return false;
    done += uInt32(got);
  }
  return true;
}
