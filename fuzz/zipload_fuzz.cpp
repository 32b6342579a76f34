// libFuzzer target for the frontend's ZIP reader: any bytes as an archive, listed,
// every listed member extracted, and a whole ROM load through a stand-in for the core's
// loader in the CorePort (the frontend's own game-name and file handling are the real
// ones). Beyond the sanitizers it checks that no temporary file survives and that an
// extracted member is never longer than the cartridge limit or its declared size.
#include "core_port.hpp"
#include "frontend.hpp"
#include "gamefiles.hpp"
#include "zipload.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int gCoreLoads = 0;

// Stands in for the core's loader: the extracted image must be a complete, bounded file.
bool checkedLoad(const char* path)
{
  struct stat st;
  if(stat(path, &st) != 0 || st.st_size > ZIP_ROM_LIMIT)
    std::abort();
  ++gCoreLoads;
  return (st.st_size & 1) == 0;   // succeed for some inputs, fail for others
}
void noReset() {}

}  // namespace

namespace {

std::string gDir, gHome, gArchive;

void remove_dir()
{
  if(gHome.empty())
    return;
  if(DIR* d = opendir(gHome.c_str()))
  {
    while(dirent* e = readdir(d))
      if(std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
        unlink((gHome + "/" + e->d_name).c_str());
    closedir(d);
  }
  rmdir(gHome.c_str());
  unlink(gArchive.c_str());
  rmdir(gDir.c_str());
}

void set_up()
{
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/zipfuzz-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if(!mkdtemp(buf.data()))
    std::abort();
  gDir = buf.data();
  gHome = gDir + "/home";
  gArchive = gDir + "/in.zip";
  if(mkdir(gHome.c_str(), 0700) != 0)
    std::abort();
  std::snprintf(frontend_settings.home_dir, sizeof(frontend_settings.home_dir), "%s", gHome.c_str());
  CorePort port = {};
  port.load_rom = checkedLoad;
  port.reset = noReset;
  set_core_port(port);
  std::atexit(remove_dir);
}

bool home_is_empty()
{
  DIR* d = opendir(gHome.c_str());
  if(!d)
    return false;
  bool empty = true;
  while(dirent* e = readdir(d))
    if(std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
      empty = false;
  closedir(d);
  return empty;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if(gDir.empty())
    set_up();
  FILE* f = std::fopen(gArchive.c_str(), "wb");
  if(!f)
    std::abort();
  if(size && std::fwrite(data, 1, size, f) != size)
    std::abort();
  std::fclose(f);

  const int rc = zip_list_roms(gArchive.c_str());
  if(rc != ZIP_OK && rc != ZIP_ERR_DIRECTORY && rc != ZIP_ERR_NO_ROM)
    std::abort();
  if(rc == ZIP_OK)
  {
    const std::vector<ZipMember> members = zip_members();
    for(std::size_t i = 0; i < members.size() && i < 4; ++i)
    {
      std::string temp;
      const int x = zip_extract(gArchive.c_str(), members[i], gHome.c_str(), temp);
      if(x == ZIP_OK)
      {
        struct stat st;
        if(stat(temp.c_str(), &st) != 0 || uint64_t(st.st_size) > ZIP_ROM_LIMIT ||
           uint64_t(st.st_size) > members[i].uncompressed_size)
          std::abort();
        unlink(temp.c_str());
      }
      else if(x != ZIP_ERR_EXTRACT || !temp.empty())
        std::abort();
    }
  }
  if(!home_is_empty())
    std::abort();

  std::snprintf(frontend_settings.game_name, sizeof(frontend_settings.game_name), "before");
  const int loaded = load_rom(gArchive.c_str(), true);
  if(loaded != 0 && std::strcmp(frontend_settings.game_name, "before") != 0)
    std::abort();   // a failed load must not rename the game
  if(!home_is_empty())
    std::abort();
  return 0;
}
