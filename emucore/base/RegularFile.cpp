/*
 * Opens a path and checks the resulting descriptor, not the path, so what was checked is what gets
 * read. openStream() and read() both go through open(), and each failure path closes the
 * descriptor it holds. The error pointer may be null throughout.
 */
#include "RegularFile.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const RegularFile::kNotRegular = "not a regular file";

namespace {

bool fail(string* error, const char* reason)
{
  if(error)
    *error = reason;
  return false;
}

}  // namespace

int RegularFile::open(const string& path, string* error)
{
  // O_NONBLOCK only for the open itself: on a FIFO without a writer it returns at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if(fd < 0)
  {
    fail(error, std::strerror(errno));
    return -1;
  }
  struct stat st;
  // A failing fstat() is reported with the same text as a non-regular file.
  if(::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
  {
    ::close(fd);
    fail(error, kNotRegular);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if(flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
  {
    // The reason is taken before close(), which may change errno.
    fail(error, std::strerror(errno));
    ::close(fd);
    return -1;
  }
  return fd;
}

std::FILE* RegularFile::openStream(const string& path, string* error)
{
  const int fd = open(path, error);
  if(fd < 0)
    return nullptr;
  std::FILE* f = ::fdopen(fd, "rb");
  if(!f)
  {
    fail(error, std::strerror(errno));
    ::close(fd);
  }
  return f;
}

bool RegularFile::read(const string& path, string& bytes, std::size_t limit, bool whole,
                       string* error)
{
  // Cleared first and filled only by the final swap, so a failed read leaves it empty.
  bytes.clear();
  const int fd = open(path, error);
  if(fd < 0)
    return false;
  string data;
  char buffer[65536];
  bool ok = true;
  for(;;)
  {
    const ssize_t got = ::read(fd, buffer, sizeof(buffer));
    if(got < 0 && errno == EINTR)
      continue;
    if(got < 0)
    {
      ok = fail(error, std::strerror(errno));
      break;
    }
    if(got == 0)
      break;
    // Cannot underflow, as data never exceeds limit. With limit 100000, a first read of 65536
    // leaves room for 34464; a file of exactly limit bytes ends at got == 0 and is not refused.
    const std::size_t room = limit - data.size();
    if(std::size_t(got) > room)
    {
      data.append(buffer, room);
      if(whole)
        ok = fail(error, "file too large");
      break;
    }
    data.append(buffer, std::size_t(got));
  }
  ::close(fd);
  if(ok)
    bytes.swap(data);
  return ok;
}
