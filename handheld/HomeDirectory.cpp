/*
 * Finds the data installed beside the running program, mirrors it into a home directory and makes
 * that the working directory. enter() drives the rest: installedData() decides whether there is
 * anything to do, then fill() makes the folders and copies the tree. The first failure stops the
 * walk and passes its reason up through `error` to enter(), which prints it; what was copied by
 * then stays, and the next start goes on from there.
 */
#include "HomeDirectory.hpp"

#include "FileReplacer.hpp"
#include "RegularFile.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// The null entry ends the list: the loop in fill() stops on it, so new names go before it.
const char* const HomeDirectory::kFolders[] = { "set", "joy", "kbd", "cht", "txt", "save", "scr", "roms", nullptr };

namespace {

// The program's largest file (the font) is a few hundred KiB.
constexpr std::size_t kMaxFile = 16u << 20;

bool makeDirectory(const std::string& dir, std::string& error)
{
  // EEXIST is also given for a plain file of that name, hence the stat. Only the last path
  // component is made, so parents must come first.
  if(::mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST)
  {
    struct stat st;
    if(::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      return true;
    error = dir + " is not a directory";
    return false;
  }
  error = "can't make " + dir + ": " + std::strerror(errno);
  return false;
}

// Copies `from` to `to` unless `to` is there and not older.
bool copyIfNewer(const std::string& from, const std::string& to, std::string& error)
{
  struct stat src, dst;
  if(::stat(from.c_str(), &src) != 0)
  {
    error = "can't read " + from + ": " + std::strerror(errno);
    return false;
  }
  // Equal times count as up to date: a source of time 100 is skipped for a target of 100 and
  // copied over one of 99. A target that cannot be examined is treated as absent.
  if(::stat(to.c_str(), &dst) == 0 && dst.st_mtime >= src.st_mtime)
    return true;
  std::string bytes, why;
  if(!RegularFile::read(from, bytes, kMaxFile, true, &why))
  {
    error = "can't read " + from + ": " + why;
    return false;
  }
  FileReplacer out;
  if(!out.open(to) || !out.write(bytes.data(), bytes.size()) || !out.commit())
  {
    error = "can't write " + to;
    return false;
  }
  return true;
}

bool copyTree(const std::string& from, const std::string& to, std::string& error)
{
  DIR* dir = ::opendir(from.c_str());
  if(!dir)
  {
    error = "can't read " + from + ": " + std::strerror(errno);
    return false;
  }
  // The names are gathered and the directory closed before any recursion, so a deep tree holds one
  // directory open at a time.
  std::vector<std::string> names;
  while(dirent* e = ::readdir(dir))
    if(std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.push_back(e->d_name);
  ::closedir(dir);
  for(const std::string& name : names)
  {
    const std::string source = from + "/" + name, target = to + "/" + name;
    struct stat st;
    if(::stat(source.c_str(), &st) != 0)
      continue;  // a dangling link: nothing to copy
    if(S_ISDIR(st.st_mode))
    {
      if(!makeDirectory(target, error) || !copyTree(source, target, error))
        return false;
    }
    else if(S_ISREG(st.st_mode) && !copyIfNewer(source, target, error))
      return false;
  }
  return true;
}

}  // namespace

std::string HomeDirectory::installedData(const std::string& executable)
{
  const std::string::size_type slash = executable.rfind('/');
  if(slash == std::string::npos)
    return "";
  // "/opt/bin/vcsplay" has its last slash at 8, which gives "/opt/bin/../share/vcsplay".
  const std::string data = executable.substr(0, slash) + "/../share/vcsplay";
  struct stat st;
  return ::stat((data + "/help.txt").c_str(), &st) == 0 ? data : "";
}

bool HomeDirectory::fill(const std::string& home, const std::string& data, std::string& error)
{
  if(!makeDirectory(home, error))
    return false;
  for(const char* const* f = kFolders; *f; ++f)
    if(!makeDirectory(home + "/" + *f, error))
      return false;
  return copyTree(data, home, error);
}

bool HomeDirectory::enter(std::initializer_list<std::string*> paths)
{
  char exe[4096];
  // readlink adds no terminator; the byte held back leaves room for it.
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if(n <= 0)
    return true;
  exe[n] = '\0';
  const std::string data = installedData(exe);
  if(data.empty())
    return true;

  std::string home;
  if(const char* h = std::getenv("VCSPLAY_HOME"))
    home = h;
  else if(const char* h = std::getenv("HOME"))
    home = std::string(h) + "/.vcsplay";
  if(home.empty())
  {
    std::fprintf(stderr, "ERROR: no home directory: set HOME or VCSPLAY_HOME\n");
    return false;
  }
  std::string error;
  if(!fill(home, data, error))
  {
    std::fprintf(stderr, "ERROR: home directory %s: %s\n", home.c_str(), error.c_str());
    return false;
  }
  // This must come before the chdir, after which getcwd would name the home. Started in /tmp,
  // "a.bin" becomes "/tmp/a.bin"; an empty path stays empty.
  char cwd[4096];
  if(::getcwd(cwd, sizeof(cwd)))
    for(std::string* path : paths)
      if(!path->empty() && (*path)[0] != '/')
        *path = std::string(cwd) + "/" + *path;
  if(::chdir(home.c_str()) != 0)
  {
    std::fprintf(stderr, "ERROR: can't enter %s: %s\n", home.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}
