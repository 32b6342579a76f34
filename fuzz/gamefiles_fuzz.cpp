// libFuzzer target: any bytes as one of the frontend's per-game files (settings,
// joystick, keyboard map, cheats) or "global.cfg". Whatever is read, the values written
// back are read again unchanged: format -> load -> format is a fixed point, so no input
// can leave a value that the program cannot store.
//
// Input: byte 0 picks the file kind, the rest is its content. With VCS_FUZZ_SEEDS=<dir>
// in the environment the target writes every kind's file as the program writes it
// (defaults and a changed value or two) there, its seed corpus, and exits.
#include "FuzzSupport.hpp"

#include "frontend.hpp"
#include "gamefiles.hpp"
#include "input.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

struct Kind
{
  int (*load)(const char* path);
  std::string (*format)();
};

int loadGlobal(const char*) { return read_global_config(); }

const Kind kKinds[] = {
  { load_settings_file, format_settings_file },
  { load_joystick_file, format_joystick_file },
  { load_keyboard_file, format_keyboard_file },
  { load_cheat_file, format_cheat_file },
  { loadGlobal, format_global_config },
};

void writeSeeds(const char* dir)
{
  const std::size_t kinds = sizeof(kKinds) / sizeof(kKinds[0]);
  for(int variant = 0; variant < 2; ++variant)
    for(std::size_t k = 0; k < kinds; ++k)
    {
      frontend_defaults();
      global_defaults();
      key_map_defaults();
      if(variant == 1)
      {
        frontend_settings.atari_speed_limiter = 25;
        frontend_settings.psp_skip_max_frame = 3;
        frontend_settings.cheats[0].state = 1;
        frontend_settings.cheats[0].address = 0x80;
        frontend_settings.cheats[0].value = 0x2A;
        copy_field(frontend_settings.cheats[0].comment, "lives", int(sizeof(frontend_settings.cheats[0].comment)));
        copy_field(frontend_settings.rom_directory, "/roms/atari");
      }
      std::string bytes(1, char(k));
      bytes += kKinds[k].format();
      char name[64];
      std::snprintf(name, sizeof(name), "%s/kind%zu-%d", dir, k, variant);
      fuzz::writeFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  if(const char* dir = std::getenv("VCS_FUZZ_SEEDS"))
  {
    writeSeeds(dir);
    std::exit(0);
  }
  // global.cfg is read from the current directory: the scratch directory.
  if(chdir(fuzz::scratchDir().c_str()) != 0)
    fuzz::fail("cannot enter the scratch directory");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if(size < 1)
    return 0;
  const Kind& kind = kKinds[data[0] % (sizeof(kKinds) / sizeof(kKinds[0]))];
  frontend_defaults();
  global_defaults();
  key_map_defaults();
  copy_field(frontend_settings.home_dir, fuzz::scratchDir().c_str());
  copy_field(frontend_settings.game_name, "fuzz");

  const bool global = kind.load == loadGlobal;
  const std::string path = global ? std::string("global.cfg") : fuzz::scratchPath("game.cfg");
  fuzz::writeFile(path, data + 1, size - 1);
  kind.load(path.c_str());

  const std::string first = kind.format();
  fuzz::writeFile(path, reinterpret_cast<const uint8_t*>(first.data()), first.size());
  fuzz::check(kind.load(path.c_str()) == 0, "a written file cannot be read back");
  const std::string second = kind.format();
  if(second != first)
  {
    std::fprintf(stderr, "written:\n%s\nread back:\n%s\n", first.c_str(), second.c_str());
    fuzz::fail("reading a written file changed a value");
  }
  return 0;
}
