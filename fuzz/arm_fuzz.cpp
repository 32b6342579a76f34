// libFuzzer target: random ARM/Thumb code, on the ARM core alone and inside both
// coprocessor cartridges (DPC+, CDFJ) driven by random 6507 code. Invariants: the flash
// is never written, every stop other than a return says why, and the machine's state
// (the ARM registers with it) saves, loads and saves again to the same bytes.
//
// Input: byte 0: bit 0 the scheme (DPC+, CDFJ), bit 1 the CPU, bits 2-3 the frames
// (1..4), bit 4 the core alone. The TV format is given (the ROM target runs the format
// check on these schemes too). A frame is cut at 16 lines: code that calls the ARM back
// to back makes it run as long as the 6507 does, and shorter frames give more inputs a
// second. Core alone: bytes 1-32 the registers r0-r7,
// byte 33 bit 0 the state at entry (Thumb when set), the rest the flash. In a
// cartridge: byte 1 the length of the 6507 code, then that code (at $F080, where the
// reset vector points), the rest the game's ARM code at the scheme's entry.
#include "FuzzConsole.hpp"
#include "FuzzSupport.hpp"

#include "ArmThumb.hpp"
#include "CartridgeArm.hpp"
#include "Console.hpp"
#include "Deserializer.hpp"
#include "MediaSource.hpp"
#include "RandomSource.hpp"
#include "System.hpp"
#include "TIA.hpp"

#include <cstring>
#include <iostream>
#include <vector>

namespace {

hostfixture::Host* gHost = nullptr;

void checkStop(ArmThumb::Stop stop, const string& message)
{
  fuzz::check(stop == ArmThumb::Stop::Returned || !message.empty(), "the ARM stopped without saying why");
}

void runCore(const uint8_t* data, size_t size)
{
  if(size < 34)
    return;
  constexpr uInt32 kFlash = 4096, kRam = 2048, kRamBase = 0x40000000;
  std::vector<uInt8> flash(kFlash, 0), ram(kRam, 0);
  const size_t code = size - 34 < kFlash ? size - 34 : kFlash;
  std::memcpy(flash.data(), data + 34, code);
  const std::vector<uInt8> original = flash;
  ArmThumb arm(flash.data(), kFlash, ram.data(), kRamBase, kRam);
  for(int r = 0; r < 8; ++r)
  {
    uInt32 v = 0;
    std::memcpy(&v, data + 1 + 4 * r, 4);
    arm.setReg(r, v);
  }
  const uInt32 entry = (data[33] & 1) ? 1 : 0;
  for(int call = 0; call < 2; ++call)
  {
    const ArmThumb::Stop stop = arm.call(entry, 0x7FF1, kRamBase + kRam - 16, arm.reg(0), 20000);
    checkStop(stop, arm.message());
    fuzz::check(arm.clocks() < 20000 + 64, "the ARM ran past its clock budget");
    const ArmThumb::Context c = arm.context();
    fuzz::check(arm.setContext(c), "the ARM refused its own context");
    const ArmThumb::Context again = arm.context();
    fuzz::check(std::memcmp(&c, &again, sizeof(c)) == 0, "the ARM context does not round-trip");
  }
  fuzz::check(flash == original, "the ARM wrote to its flash");
}

void runCartridge(const uint8_t* data, size_t size)
{
  if(size < 2)
    return;
  const bool cdfj = data[0] & 1;
  const bool low = data[0] & 2;
  const int frames = 1 + ((data[0] >> 2) & 3);
  size_t at = 2;
  const size_t program = data[1] < size - at ? data[1] : size - at;
  const uInt32 bank = cdfj ? 0x7000 : 0x5C00, entry = cdfj ? 0x0800 : 0x0C00;

  std::vector<uInt8> image(CartridgeArm::kImageSize, 0);
  if(cdfj)
    std::memcpy(image.data() + 0x0174, "CDFJCDFJCDFJ", 12);
  else
    std::memcpy(image.data() + 0x031C, "DPC+", 4);
  std::memcpy(image.data() + bank + 0x080, data + at, program);
  at += program;
  image[bank + 0xFFC] = 0x80;
  image[bank + 0xFFD] = 0xF0;
  const size_t arm = size - at < 0x0F00 ? size - at : 0x0F00;
  std::memcpy(image.data() + entry, data + at, arm);
  const string rom = fuzz::scratchPath("arm.bin");
  fuzz::writeFile(rom, image.data(), image.size());

  hostfixture::Host& host = *gHost;
  host.settings->setString("type", cdfj ? "CDFJ" : "DPC+");
  host.settings->setString("cpu", low ? "low" : "high");
  host.settings->setString("format", "NTSC");
  RandomSource::setSeed(0x2600);
  OSystem& os = host.os();
  fuzz::check(os.createConsole(rom), "a coprocessor image was refused");
  Console& console = os.console();
  CartridgeArm* cart = dynamic_cast<CartridgeArm*>(&console.cartridge());
  fuzz::check(cart != nullptr, "not a coprocessor cartridge");
  // A 64th of the ARM's time: the same paths (the cut among them) at many more inputs a
  // second.
  cart->limitArm(64);
  console.system().tia().setLineLimit(16);
  MediaSource& media = console.mediaSource();
  for(int f = 0; f < frames; ++f)
  {
    media.emulateFrame();
    checkStop(cart->lastArmStop(), cart->arm().message());
  }
  int length = 0;
  const uInt8* flash = cart->imageData(length);
  fuzz::check(length == int(image.size()) && std::memcmp(flash, image.data(), image.size()) == 0,
              "the flash changed");

  const string md5 = console.properties().get(Properties::Cartridge_MD5);
  const string saved = fuzz::snapshot(console);
  fuzz::check(!saved.empty(), "a running console could not save its state");
  media.emulateFrame();
  Deserializer in;
  in.openMemory(saved);
  fuzz::check(console.system().loadState(md5, in), "the console refused the state it saved");
  // A save of the loaded machine is a fixed point of load and save.
  const string again = fuzz::snapshot(console);
  Deserializer in2;
  in2.openMemory(again);
  fuzz::check(console.system().loadState(md5, in2), "the console refused its own reloaded state");
  fuzz::check(fuzz::snapshot(console) == again, "load and save of a state do not round-trip");
  media.emulateFrame();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  std::cerr.setstate(std::ios::failbit);  // the cartridges' warnings about the code
  gHost = new hostfixture::Host;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if(size < 1)
    return 0;
  if(data[0] & 0x10)
    runCore(data, size);
  else
    runCartridge(data, size);
  return 0;
}
