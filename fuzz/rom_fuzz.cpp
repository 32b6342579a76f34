// libFuzzer target: any bytes as a game image (plain, or a ZIP archive when they look
// like one), built into a console with every scheme name or auto-detection, run for a
// few frames of input, then saved and loaded again. A loaded state must give back the
// same state, and the console must keep running after it.
//
// Input: byte 0 picks the scheme (fuzz::schemes()), byte 1 the CPU (bit 0), the number
// of frames (bits 1-2: 1..4) and the TV format (bits 3-5: 0 finds it by running the
// program, as a game without a format does; else NTSC or PAL given), bytes 2-5 one input
// byte per frame; the rest is the image. The format check runs the program for 60
// frames or more: done on every input it would take all the time (4 runs a second).
#include "FuzzConsole.hpp"
#include "FuzzSupport.hpp"

#include "Console.hpp"
#include "MediaSource.hpp"
#include "Deserializer.hpp"
#include "RandomSource.hpp"

#include <iostream>
#include <memory>

namespace {

hostfixture::Host* gHost = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  std::cerr.setstate(std::ios::failbit);  // the factory's messages about bad images
  gHost = new hostfixture::Host;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if(size < 6)
    return 0;
  const string& scheme = fuzz::schemes()[data[0] % fuzz::schemes().size()];
  const bool low = data[1] & 1;
  const int frames = 1 + ((data[1] >> 1) & 3);
  const int format = (data[1] >> 3) & 7;
  const uint8_t* input = data + 2;
  const string rom = fuzz::scratchPath("image.bin");
  fuzz::writeFile(rom, data + 6, size - 6);

  hostfixture::Host& host = *gHost;
  host.settings->setString("type", scheme);
  host.settings->setString("cpu", low ? "low" : "high");
  host.settings->setString("format", format == 0 ? "" : (format & 1) ? "PAL" : "NTSC");
  RandomSource::setSeed(0x2600);
  OSystem& os = host.os();
  if(!os.createConsole(rom))
    return 0;
  Console& console = os.console();
  MediaSource& media = console.mediaSource();
  for(int f = 0; f < frames; ++f)
  {
    fuzz::applyInput(host.event(), input[f]);
    media.emulateFrame();
  }

  const string saved = fuzz::snapshot(console);
  fuzz::check(!saved.empty(), "a running console could not save its state");
  media.emulateFrame();
  Deserializer in;
  in.openMemory(saved);
  fuzz::check(console.system().loadState(console.properties().get(Properties::Cartridge_MD5), in),
              "the console refused the state it saved");
  const string again = fuzz::snapshot(console);
  // A second save of the loaded machine is a fixed point of load and save.
  Deserializer in2;
  in2.openMemory(again);
  fuzz::check(console.system().loadState(console.properties().get(Properties::Cartridge_MD5), in2),
              "the console refused its own reloaded state");
  fuzz::check(fuzz::snapshot(console) == again, "load and save of a state do not round-trip");
  media.emulateFrame();
  return 0;
}
