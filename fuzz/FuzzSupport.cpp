/*
 * Keeps a fuzz process's files under one temporary directory, created when a path is first
 * requested and deleted by an exit handler. Failed checks end in fail(), which aborts.
 */
#include "FuzzSupport.hpp"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fuzz {

namespace {

std::string gScratch;

void removeTree(const std::string& path)
{
  if(DIR* d = opendir(path.c_str()))
  {
    while(dirent* e = readdir(d))
    {
      const std::string name = e->d_name;
      if(name == "." || name == "..")
        continue;
      const std::string full = path + "/" + name;
      struct stat st;
      // lstat does not follow links, so a symlink to a directory is unlinked and its target is
      // left alone.
      if(lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        removeTree(full);
      else
        unlink(full.c_str());
    }
    closedir(d);
  }
  // rmdir needs an empty directory, hence the entries go first.
  rmdir(path.c_str());
}

void removeScratch()
{
  if(!gScratch.empty())
    removeTree(gScratch);
}

}  // namespace

const std::string& scratchDir()
{
  if(gScratch.empty())
  {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/vcsfuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if(!mkdtemp(buf.data()))
      fail("cannot make the scratch directory");
    gScratch = buf.data();
    std::atexit(removeScratch);
  }
  return gScratch;
}

std::string scratchPath(const std::string& name)
{
  return scratchDir() + "/" + name;
}

void writeFile(const std::string& path, const uint8_t* data, std::size_t size)
{
  std::FILE* f = std::fopen(path.c_str(), "wb");
  check(f != nullptr, "cannot write the input file");
  // Empty input skips fwrite, but fopen has already left a zero-length file.
  if(size)
    check(std::fwrite(data, 1, size, f) == size, "short write of the input file");
  check(std::fclose(f) == 0, "cannot close the input file");
}

std::string readFile(const std::string& path)
{
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t entryCount(const std::string& dir)
{
  // Stays 0 if the directory cannot be opened.
  std::size_t n = 0;
  if(DIR* d = opendir(dir.c_str()))
  {
    while(dirent* e = readdir(d))
      if(std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        ++n;
    closedir(d);
  }
  return n;
}

void fail(const char* what)
{
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
  // abort() skips atexit handlers, so the scratch directory remains after a failure.
  std::abort();
}

}  // namespace fuzz
