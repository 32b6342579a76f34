#include "Cartridge.hpp"
#include "CartridgeSignatures.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Bytes of a fast generator (xorshift64*), the same for every run.
class Noise
{
  public:
    explicit Noise(uint64_t seed) : myState(seed * 0x9E3779B97F4A7C15ull + 1) {}
    void fill(std::vector<uInt8>& image)
    {
      for(std::size_t i = 0; i < image.size(); i += 8)
      {
        myState ^= myState >> 12;
        myState ^= myState << 25;
        myState ^= myState >> 27;
        const uint64_t v = myState * 0x2545F4914F6CDD1Dull;
        std::memcpy(image.data() + i, &v, std::min<std::size_t>(8, image.size() - i));
      }
    }

  private:
    uint64_t myState;
};

// Noise without any of the patterns the rules count, so a planted one is all there is.
std::vector<uInt8> quietImage(uInt32 size, uint64_t seed)
{
  std::vector<uInt8> image(size);
  Noise(seed).fill(image);
  for(uInt8& b : image)
    switch(b)
    {
      case 0x20: case 0x2C: case 0x84: case 0x85: case 0x86: case 0x8C: case 0x8D: case 0x8E:
      case 0x99: case 0x9D: case 0xAC: case 0xAD: case 0xAE: case 0xCD:
        b = 0xEA;
        break;
      default:
        break;
    }
  return image;
}

// Instructions planted at `at`, `at + 16`, ...
void plant(std::vector<uInt8>& image, uInt32 at, const std::vector<std::vector<uInt8>>& code)
{
  for(const auto& insn : code)
  {
    std::copy(insn.begin(), insn.end(), image.begin() + at);
    at += 16;
  }
}

struct Crafted
{
  const char* what;
  uInt32 size;
  std::vector<std::vector<uInt8>> first;    // planted in the first half
  std::vector<std::vector<uInt8>> second;   // planted in the second half
  const char* expected;
};

// Each rule on the smallest program that should fire it, and on one just short of it.
TEST(CartridgeSignatures, CraftedImages)
{
  const Crafted cases[] = {
    { "E0: six switches in two slices", 8192,
      { { 0xAD, 0xE0, 0xFF }, { 0x8D, 0xE9, 0x1F }, { 0x2C, 0xE3, 0xFF } },
      { { 0xAD, 0xEF, 0xFF }, { 0xAE, 0xF7, 0x3F }, { 0xCD, 0xE1, 0xDF } }, "E0" },
    { "E0: six switches of one slice", 8192,
      { { 0xAD, 0xE0, 0xFF }, { 0x8D, 0xE1, 0x1F }, { 0x2C, 0xE3, 0xFF } },
      { { 0xAD, 0xE7, 0xFF }, { 0xAE, 0xE4, 0x3F }, { 0xCD, 0xE1, 0xDF } }, "F8" },
    { "E0: five switches", 8192,
      { { 0xAD, 0xE0, 0xFF }, { 0x8D, 0xE9, 0x1F }, { 0x2C, 0xE3, 0xFF } },
      { { 0xAD, 0xEF, 0xFF }, { 0xAE, 0xF7, 0x3F } }, "F8" },
    { "E7: ROM and RAM banks", 16384,
      { { 0xAD, 0xE0, 0xFF }, { 0x8D, 0xE8, 0x1F }, { 0x2C, 0xE7, 0xFF } },
      { { 0xAE, 0xE9, 0xFF }, { 0xAD, 0xE1, 0xFF }, { 0xAD, 0xE8, 0xFF } }, "E7" },
    { "E7: one hot spot only", 16384,
      { { 0xAD, 0xE0, 0xFF }, { 0x8D, 0xE0, 0x1F }, { 0x2C, 0xE0, 0xFF } },
      { { 0xAE, 0xE0, 0xFF }, { 0xAD, 0xE0, 0xFF }, { 0xAD, 0xE0, 0xFF } }, "F6" },
    { "UA: both ways", 8192,
      { { 0x8D, 0x20, 0x02 }, { 0xAD, 0x40, 0x02 } }, { { 0x2C, 0x20, 0x02 } }, "UA" },
    { "UA: only to bank 0", 8192,
      { { 0x8D, 0x20, 0x02 }, { 0xAD, 0x20, 0x02 } }, { { 0x2C, 0x20, 0x02 } }, "F8" },
    { "FE: calls within and across halves", 8192,
      { { 0x20, 0x00, 0xF1 }, { 0x20, 0x10, 0xF2 }, { 0x20, 0x20, 0xF3 }, { 0x20, 0x00, 0xD1 }, { 0x20, 0x00, 0xD2 } },
      { { 0x20, 0x00, 0xD1 }, { 0x20, 0x10, 0xD2 }, { 0x20, 0x20, 0xD3 }, { 0x20, 0x00, 0xF4 }, { 0x20, 0x00, 0xF5 } },
      "FE" },
    { "FE calls but F8 switches", 8192,
      { { 0x20, 0x00, 0xF1 }, { 0x20, 0x10, 0xF2 }, { 0x20, 0x20, 0xF3 }, { 0x20, 0x00, 0xD1 }, { 0x20, 0x00, 0xD2 },
        { 0xAD, 0xF8, 0xFF } },
      { { 0x20, 0x00, 0xD1 }, { 0x20, 0x10, 0xD2 }, { 0x20, 0x20, 0xD3 }, { 0x20, 0x00, 0xF4 }, { 0x20, 0x00, 0xF5 },
        { 0xAD, 0xF9, 0xFF } },
      "F8" },
    // Two 4 KB banks built for $D000 and $F000 that only call within themselves: F8.
    { "calls within each half only", 8192,
      { { 0x20, 0x00, 0xD1 }, { 0x20, 0x10, 0xD2 }, { 0x20, 0x20, 0xD3 } },
      { { 0x20, 0x00, 0xF1 }, { 0x20, 0x10, 0xF2 }, { 0x20, 0x20, 0xF3 } }, "F8" },
    { "0840: LDA $0800 and NOP $0FFF", 8192,
      { { 0xAD, 0x00, 0x08 } }, { { 0x0C, 0xFF, 0x0F } }, "0840" },
    { "0840: one switch only", 8192, { { 0xAD, 0x40, 0x08 } }, {}, "F8" },
    { "CM: port A set up and four bank changes through it", 16384,
      { { 0x8D, 0x81, 0x02 }, { 0x8D, 0x80, 0x02 }, { 0x8E, 0x80, 0x02 } },
      { { 0x8C, 0x80, 0x02 }, { 0x8D, 0x80, 0x22 } }, "CM" },
    { "CM: three bank changes", 16384,
      { { 0x8D, 0x81, 0x02 }, { 0x8D, 0x80, 0x02 }, { 0x8E, 0x80, 0x02 } },
      { { 0x8C, 0x80, 0x02 } }, "F6" },
    { "CM: no SWACNT set up (a joystick game writing SWCHA)", 16384,
      { { 0x8D, 0x80, 0x02 }, { 0x8D, 0x80, 0x02 }, { 0x8E, 0x80, 0x02 } },
      { { 0x8C, 0x80, 0x02 }, { 0x8D, 0x80, 0x22 } }, "F6" },
    { "CM-like stores in an F6 game", 16384,
      { { 0x8D, 0x81, 0x02 }, { 0x8D, 0x80, 0x02 }, { 0x8E, 0x80, 0x02 }, { 0xAD, 0xF6, 0xFF } },
      { { 0x8C, 0x80, 0x02 }, { 0x8D, 0x80, 0x22 }, { 0xAD, 0xF9, 0x1F } }, "F6" },
    { "CV: six stores into the RAM's write port", 2048,
      { { 0x8D, 0x00, 0xF4 }, { 0x9D, 0x10, 0xF5 }, { 0x99, 0x00, 0x16 } },
      { { 0x8D, 0xFF, 0xF7 }, { 0x9D, 0x00, 0x14 }, { 0x8D, 0x20, 0xF4 } }, "CV" },
    { "CV: five stores", 2048,
      { { 0x8D, 0x00, 0xF4 }, { 0x9D, 0x10, 0xF5 }, { 0x99, 0x00, 0x16 } },
      { { 0x8D, 0xFF, 0xF7 }, { 0x9D, 0x00, 0x14 } }, "2K" },
    { "CV in 4 KB: eight stores", 4096,
      { { 0x8D, 0x00, 0xF4 }, { 0x9D, 0x10, 0xF5 }, { 0x99, 0x00, 0x16 }, { 0x99, 0x00, 0x17 } },
      { { 0x8D, 0xFF, 0xF7 }, { 0x9D, 0x00, 0x14 }, { 0x8D, 0x20, 0xF4 }, { 0x8D, 0x20, 0x15 } }, "CV" },
    { "CV in 4 KB: seven stores", 4096,
      { { 0x8D, 0x00, 0xF4 }, { 0x9D, 0x10, 0xF5 }, { 0x99, 0x00, 0x16 }, { 0x99, 0x00, 0x17 } },
      { { 0x8D, 0xFF, 0xF7 }, { 0x9D, 0x00, 0x14 }, { 0x8D, 0x20, 0xF4 } }, "4K" },
    // A Tigervision-style 64 KB program that switches with STX/STY: as many stores as
    // the size asks (4 + 6) make it 3F, one fewer leaves it MB.
    { "3F: ten STX/STY $3F in 64 KB", 65536,
      { { 0x86, 0x3F }, { 0x84, 0x3F }, { 0x86, 0x3F }, { 0x8E, 0x3F, 0x00 }, { 0x86, 0x3F } },
      { { 0x86, 0x3F }, { 0x84, 0x3F }, { 0x86, 0x3F }, { 0x8C, 0x3F, 0x00 }, { 0x86, 0x3F } }, "3F" },
    { "3F: nine STX/STY $3F in 64 KB", 65536,
      { { 0x86, 0x3F }, { 0x84, 0x3F }, { 0x86, 0x3F }, { 0x8E, 0x3F, 0x00 }, { 0x86, 0x3F } },
      { { 0x86, 0x3F }, { 0x84, 0x3F }, { 0x86, 0x3F }, { 0x8C, 0x3F, 0x00 } }, "MB" },
    // From 32 KB on, only an STA $3F right after a load of the bank number counts
    // towards the first rule: bare ones are what data holds.
    { "3F: three loads and STA $3F in 64 KB", 65536,
      { { 0xA9, 0x01, 0x85, 0x3F }, { 0xBD, 0x00, 0xF0, 0x85, 0x3F } }, { { 0x8A, 0x85, 0x3F } }, "3F" },
    { "three bare STA $3F in 64 KB", 65536,
      { { 0xEA, 0x85, 0x3F }, { 0xEA, 0x85, 0x3F } }, { { 0xEA, 0x85, 0x3F } }, "MB" },
    { "three bare STA $3F in 32 KB", 32768,
      { { 0xEA, 0x85, 0x3F }, { 0xEA, 0x85, 0x3F } }, { { 0xEA, 0x85, 0x3F } }, "F4" },
    { "three bare STA $3F in 8 KB", 8192,
      { { 0xEA, 0x85, 0x3F }, { 0xEA, 0x85, 0x3F } }, { { 0xEA, 0x85, 0x3F } }, "3F" },
    { "3F: four STX $3F in 8 KB", 8192,
      { { 0x86, 0x3F }, { 0x86, 0x3F } }, { { 0x86, 0x3F }, { 0x86, 0x3F } }, "3F" },
    { "3E: STX to both", 8192,
      { { 0x86, 0x3F }, { 0x86, 0x3F }, { 0x86, 0x3E }, { 0x86, 0x3E } },
      { { 0x86, 0x3F }, { 0x86, 0x3F }, { 0x86, 0x3E }, { 0x86, 0x3E } }, "3E" },
    // The Megacart's hot spots are $3C-$3F: its few STX/STY $3F do not make it 3F.
    { "STX to $3C-$3F in 128 KB", 131072,
      { { 0x86, 0x3C }, { 0x86, 0x3D }, { 0x86, 0x3E }, { 0x86, 0x3F }, { 0x86, 0x3F } },
      { { 0x84, 0x3F }, { 0x86, 0x3E }, { 0x84, 0x3E } }, "MC" },
  };
  for(const Crafted& c : cases)
  {
    std::vector<uInt8> image = quietImage(c.size, 7);
    plant(image, 0x100, c.first);
    plant(image, c.size / 2 + 0x100, c.second);
    EXPECT_EQ(Cartridge::autodetectType(image.data(), c.size), c.expected) << c.what;
  }
}

// Random images of each size (10,000 of each): how often each signature names a scheme.
// Nothing in random bytes is a program, so every hit is a false alarm. The first rule
// of the size-based detection (more than two STA $3F or $3E) is counted apart: below
// 32 KB it counts every STA and its rate grows with the size (0.21 % at 16 KB); from
// 32 KB on, where a random image holds about one STA $3F per 64 KB, only those after a
// load count, and like every other rule it stays below 0.2 %.
TEST(CartridgeSignatures, FalseAlarmsOnRandomImages)
{
  constexpr int kImages = 10000;
  const uInt32 sizes[] = { 2048, 4096, 8192, 16384, 32768, 65536 };
  std::vector<uInt8> image;
  for(uInt32 size : sizes)
  {
    Noise noise(size);
    image.assign(size, 0);
    std::map<std::string, int> hits;
    int firstRule = 0;
    for(int n = 0; n < kImages; ++n)
    {
      noise.fill(image);
      if(const char* type = CartridgeSignatures::detect(image.data(), size))
        ++hits[type];
      if(const char* type = CartridgeSignatures::bankStores(image.data(), size))
      {
        const bool sta = CartridgeSignatures::fewStaSwitches(image.data(), size, 0x3F) ||
                         CartridgeSignatures::fewStaSwitches(image.data(), size, 0x3E);
        if(sta)
          ++firstRule;
        else
          ++hits[std::string(type) + " (all store forms)"];
      }
    }
    std::string line;
    for(const auto& h : hits)
    {
      char text[96];
      std::snprintf(text, sizeof(text), " %s %.2f %%", h.first.c_str(), 100.0 * h.second / kImages);
      line += text;
      EXPECT_LE(h.second, kImages / 500) << h.first << " at " << size << " bytes";
    }
    if(size >= 32768)
    {
      EXPECT_LE(firstRule, kImages / 500) << "more than two STA $3F/$3E at " << size << " bytes";
    }
    std::printf("random %6u-byte images: signature hits:%s; more than two STA $3F/$3E: %.2f %%\n",
                unsigned(size), line.empty() ? " none" : line.c_str(), 100.0 * firstRule / kImages);
  }
}

// Every image of a known scheme: no rule names another one. The test material of the
// project's own cartridges and the outside homebrew, with the scheme each is built for.
TEST(CartridgeSignatures, KnownImagesOfOtherSchemes)
{
  const struct { const char* path; const char* scheme; bool external; } images[] = {
    { "homebrew/flappy/flappy.bin", "4K", true },
    { "homebrew/boing26/boing26.bin", "4K", true },
    { "homebrew/batari/zombie_chase.bas.bin", "4K", true },
    { "homebrew/batari/languagetest.bas.bin", "4K", true },
    { "homebrew/batari/bbstarfield.bas.bin", "4K", true },
    { "homebrew/batari/zombie_chase_8k.bas.bin", "F8", true },
    { "homebrew/batari/zombie_chase_16k.bas.bin", "F6", true },
    { "homebrew/batari/zombie_chase_32k.bas.bin", "F4", true },
    { "homebrew/batari/zombie_chase_8kSC.bas.bin", "F8SC", true },
    { "homebrew/batari/zombie_chase_16kSC.bas.bin", "F6SC", true },
    { "homebrew/batari/zombie_chase_32kSC.bas.bin", "F4SC", true },
    { "homebrew/batari/64kbb.bas.bin", "EF", true },
    { "homebrew/batari/64kSC.bas.bin", "EFSC", true },
    { "homebrew/batari/64kbranchbug.bas.bin", "EF", true },
    { "homebrew/batari/dpcpfread.bas.bin", "DPC+", true },
    { "homebrew/batari/msdpc.bas.bin", "DPC+", true },
    { "cart_e0", "E0", false }, { "cart_e7", "E7", false }, { "cart_fe", "FE", false },
    { "cart_ua", "UA", false }, { "cart_cv", "CV", false }, { "cart_3f", "3F", false },
    { "cart_3e", "3E", false }, { "cart_mb", "MB", false }, { "cart_mc", "MC", false },
    { "cart3eplus", "3E+", false }, { "cartef", "EF", false }, { "cartefsc", "EFSC", false },
    { "cartdf", "DF", false }, { "cartdfsc", "DFSC", false }, { "cartbf", "BF", false },
    { "cartbfsc", "BFSC", false }, { "cartsb128", "SB", false }, { "cartsb256", "SB", false },
    { "cartf8_ramfill", "F8", false }, { "cart4k_ramfill", "4K", false },
    { "dpc_fetchers", "DPC", false }, { "default", "4K", false },
    { "cart_x07", "X07", false }, { "cart_wd", "WD", false }, { "cart_0840", "0840", false },
    { "cart_4ksc", "4KSC", false }, { "cart_4in1", "4IN1", false },
    { "cart_cdfjplus", "CDFJ+", false }, { "cart_cm", "CM", false },
  };
  for(const auto& k : images)
  {
    const std::string path = k.external ? testpaths::testdata(k.path) : testpaths::rom(k.path);
    const std::vector<uint8_t> image = testpaths::readFile(path);
    ASSERT_FALSE(image.empty()) << path;
    const uInt32 size = uInt32(image.size());
    const char* signed_ = CartridgeSignatures::detect(image.data(), size);
    if(signed_)
    {
      EXPECT_STREQ(signed_, k.scheme) << path;
    }
    const char* stores = CartridgeSignatures::bankStores(image.data(), size);
    if(stores)
    {
      EXPECT_STREQ(stores, k.scheme) << path;
    }
  }
}

}  // namespace
