#include "FileReplacer.hpp"

#include <cerrno>
#include <ctime>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kKeptNameBytes = 200;
constexpr std::size_t kRandomChars = 8;
const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

void splitPath(const string& path, string& dir, string& name)
{
  const string::size_type slash = path.rfind('/');
  if(slash == string::npos)
  {
    dir = ".";
    name = path;
  }
  else
  {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

string tempPrefix(const string& targetName)
{
  return ".#" + targetName.substr(0, kKeptNameBytes) + ".";
}

void randomChars(char* out, std::size_t n)
{
  unsigned char raw[kRandomChars];
  if(::getrandom(raw, n, GRND_NONBLOCK) != ssize_t(n))
  {
    // No entropy yet (very early boot): a counter, the clock and the pid still make
    // names that O_EXCL checks for uniqueness.
    static unsigned counter = 0;
    unsigned long long mix = (unsigned long long)(::getpid()) * 2654435761u ^
                             (unsigned long long)(++counter) << 20 ^
                             (unsigned long long)(::time(nullptr));
    for(std::size_t i = 0; i < n; ++i, mix = mix * 6364136223846793005ull + 1442695040888963407ull)
      raw[i] = (unsigned char)(mix >> 33);
  }
  for(std::size_t i = 0; i < n; ++i)
    out[i] = kAlphabet[raw[i] % (sizeof(kAlphabet) - 1)];
}

void syncDirectory(const string& dir)
{
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if(fd >= 0)
  {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

bool FileReplacer::open(const string& target)
{
  abandon();
  if(target.empty() || target.back() == '/')
    return false;
  string dir, name;
  splitPath(target, dir, name);
  const string prefix = (dir == "/" ? "/" : dir + "/") + tempPrefix(name);
  for(int attempt = 0; attempt < 100; ++attempt)
  {
    char suffix[kRandomChars];
    randomChars(suffix, kRandomChars);
    const string temp = prefix + string(suffix, kRandomChars);
    // O_EXCL: never an existing file, never through a symlink; the umask applies.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if(fd < 0)
    {
      if(errno == EEXIST || errno == EINTR)
        continue;
      return false;
    }
    ::flock(fd, LOCK_EX | LOCK_NB);  // marks the file as being written (see removeStaleTemps)
    myTarget = target;
    myTemp = temp;
    myFd = fd;
    myFailed = false;
    return true;
  }
  return false;
}

bool FileReplacer::write(const void* data, std::size_t size)
{
  if(myFd < 0 || myFailed)
    return false;
  if(myStream && std::fflush(myStream) != 0)
    myFailed = true;
  const char* p = static_cast<const char*>(data);
  while(size > 0 && !myFailed)
  {
    const ssize_t put = ::write(myFd, p, size);
    if(put < 0 && errno == EINTR)
      continue;
    if(put <= 0)
      myFailed = true;
    else
    {
      p += put;
      size -= std::size_t(put);
    }
  }
  return !myFailed;
}

std::FILE* FileReplacer::stream()
{
  if(myFd < 0)
    return nullptr;
  if(!myStream)
  {
    // The stream shares the descriptor; commit and abandon close it through the stream.
    myStream = ::fdopen(myFd, "wb");
  }
  return myStream;
}

bool FileReplacer::commit()
{
  if(myFd < 0)
    return false;
  bool ok = !myFailed;
  if(myStream)
    ok = std::fflush(myStream) == 0 && !std::ferror(myStream) && ok;
  ok = ::fsync(myFd) == 0 && ok;
  // Renamed while still open and locked, so no other writer's clean-up can take it.
  if(ok)
    ok = std::rename(myTemp.c_str(), myTarget.c_str()) == 0;
  if(!ok)
  {
    abandon();
    return false;
  }
  if(myStream)
    std::fclose(myStream);
  else
    ::close(myFd);
  myStream = nullptr;
  myFd = -1;
  myTemp.clear();
  string dir, name;
  splitPath(myTarget, dir, name);
  syncDirectory(dir);
  removeStaleTemps();
  return true;
}

void FileReplacer::abandon()
{
  if(myStream)
    std::fclose(myStream);
  else if(myFd >= 0)
    ::close(myFd);
  myStream = nullptr;
  myFd = -1;
  if(!myTemp.empty())
    ::unlink(myTemp.c_str());
  myTemp.clear();
}

bool FileReplacer::writeFile(const string& target, const string& bytes)
{
  FileReplacer file;
  if(!file.open(target))
    return false;
  if(!file.write(bytes.data(), bytes.size()))
  {
    file.abandon();
    return false;
  }
  return file.commit();
}

bool FileReplacer::isTempNameFor(const string& name, const string& targetName)
{
  const string prefix = tempPrefix(targetName);
  if(name.size() != prefix.size() + kRandomChars || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  for(std::size_t i = prefix.size(); i < name.size(); ++i)
    if(!std::strchr(kAlphabet, name[i]) || name[i] == '\0')
      return false;
  return true;
}

// A temporary file of a save still running is locked by its writer; one that can be
// locked here was left by a save that died (or by one that finished, which leaves none).
void FileReplacer::removeStaleTemps() const
{
  string dir, name;
  splitPath(myTarget, dir, name);
  DIR* d = ::opendir(dir.c_str());
  if(!d)
    return;
  const uid_t me = ::geteuid();
  while(const dirent* e = ::readdir(d))
  {
    const string entry = e->d_name;
    if(!isTempNameFor(entry, name))
      continue;
    const string path = (dir == "/" ? "/" : dir + "/") + entry;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if(fd < 0)
      continue;
    struct stat st;
    if(::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me &&
       ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(d);
}
