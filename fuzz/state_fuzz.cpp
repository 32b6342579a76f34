// libFuzzer target: any bytes as a state file loaded into a running console. A refused
// file must leave the machine exactly as it was; an accepted one must save again to a
// state that loads back to itself, and the console must keep running.
//
// Input: byte 0 picks the console (scheme and CPU, see kConsoles), the rest is the file,
// read through Deserializer's file path. With VCS_FUZZ_SEEDS=<dir> in the environment
// the target writes a valid state of every console there (its seed corpus) and exits.
#include "FuzzConsole.hpp"
#include "FuzzSupport.hpp"

#include "Cartridge.hpp"
#include "Console.hpp"
#include "Deserializer.hpp"
#include "MediaSource.hpp"
#include "RandomSource.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

namespace {

struct Machine
{
  std::unique_ptr<hostfixture::Host> host;
  string md5;
  string good;   // a state saved by this console, loaded before every input
};

std::vector<Machine> gMachines;

void buildMachines()
{
  const string dir = fuzz::scratchDir();
  // Image sizes each scheme accepts; every scheme the factory builds must be here.
  const struct { const char* type; uInt32 size; } kTypes[] = {
    { "2K", 2048 },    { "3E", 8192 },    { "3F", 8192 },    { "4K", 4096 },
    { "AR", 8448 },    { "DPC", 10240 },  { "E0", 8192 },    { "E7", 16384 },
    { "F4", 32768 },   { "F4SC", 32768 }, { "F6", 16384 },   { "F6SC", 16384 },
    { "F8", 8192 },    { "F8SC", 8192 },  { "FASC", 12288 }, { "FE", 8192 },
    { "MC", 32768 },   { "MB", 65536 },   { "CV", 2048 },    { "UA", 8192 },
    { "EF", 65536 },   { "EFSC", 65536 }, { "DF", 131072 },  { "DFSC", 131072 },
    { "BF", 262144 },  { "BFSC", 262144 }, { "DPC+", 32768 }, { "SB", 65536 },
    { "3E+", 65536 },  { "CDFJ", 32768 }, { "X07", 65536 },  { "WD", 8192 },
    { "0840", 8192 },  { "4KSC", 4096 },  { "2IN1", 8192 },  { "4IN1", 16384 },
  };
  // A scheme added to the factory but not here is said (the multi-game sizes share
  // one class, two of them stand for all).
  for(const string& name : Cartridge::typeNames())
  {
    bool listed = name.size() > 3 && name.compare(name.size() - 3, 3, "IN1") == 0;
    for(const auto& t : kTypes)
      listed = listed || name == t.type;
    if(!listed)
      std::fprintf(stderr, "WARNING: state_fuzz has no console of scheme %s\n", name.c_str());
  }
  for(const auto& t : kTypes)
    for(const char* cpu : { "high", "low" })
    {
      const std::vector<uInt8> image = hostfixture::bankedImage(t.size);
      const string rom = dir + "/" + t.type + ".bin";
      hostfixture::writeFile(rom, image);
      RandomSource::setSeed(0x2600);
      Machine m;
      m.host.reset(new hostfixture::Host);
      m.host->settings->setString("type", t.type);
      m.host->settings->setString("cpu", cpu);
      fuzz::check(m.host->os().createConsole(rom), "a seed console could not be built");
      Console& console = m.host->os().console();
      for(int f = 0; f < 5; ++f)
        console.mediaSource().emulateFrame();
      m.md5 = console.properties().get(Properties::Cartridge_MD5);
      m.good = fuzz::snapshot(console);
      fuzz::check(!m.good.empty(), "cannot save a seed state");
      gMachines.push_back(std::move(m));
    }
}

void writeSeeds(const char* dir)
{
  for(std::size_t i = 0; i < gMachines.size(); ++i)
  {
    // The snapshot's digest string is the console's own: the file is a real state file.
    string bytes(1, char(i));
    bytes += gMachines[i].good;
    char name[64];
    std::snprintf(name, sizeof(name), "%s/state-%02zu", dir, i);
    fuzz::writeFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
}

bool load(Machine& m, const string& file)
{
  Deserializer in;
  return in.open(file) && m.host->os().console().system().loadState(m.md5, in);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  std::cerr.setstate(std::ios::failbit);  // refused records report on the error stream
  buildMachines();
  fuzz::check(!gMachines.empty(), "no console could be built");
  if(const char* dir = std::getenv("VCS_FUZZ_SEEDS"))
  {
    writeSeeds(dir);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if(size < 1)
    return 0;
  Machine& m = gMachines[data[0] % gMachines.size()];
  Console& console = m.host->os().console();
  const string file = fuzz::scratchPath("input.sta");

  // Start every input from the same machine, in the form a load leaves it.
  const string good = fuzz::scratchPath("good.sta");
  fuzz::writeFile(good, reinterpret_cast<const uint8_t*>(m.good.data()), m.good.size());
  fuzz::check(load(m, good), "the seed state was refused");
  const string before = fuzz::snapshot(console);

  fuzz::writeFile(file, data + 1, size - 1);
  if(!load(m, file))
  {
    fuzz::check(fuzz::snapshot(console) == before, "a refused state changed the machine");
    return 0;
  }
  const string accepted = fuzz::snapshot(console);
  fuzz::check(!accepted.empty(), "an accepted state cannot be saved");
  fuzz::writeFile(file, reinterpret_cast<const uint8_t*>(accepted.data()), accepted.size());
  fuzz::check(load(m, file), "the machine refused the state it saved");
  fuzz::check(fuzz::snapshot(console) == accepted, "an accepted state does not round-trip");
  console.mediaSource().emulateFrame();
  return 0;
}
