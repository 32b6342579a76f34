// The detection rules of the schemes recognised by the marks their images carry (4KSC,
// CDFJ+, CDF, Moviecart; the code-pattern rules, 0840's among them, have their own test): how often each fires on random images of its sizes (printed,
// and held below a bound), and that none fires on a known image of another scheme: the
// outside test material and the test cartridges assembled here.
#include "Cartridge.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Rule
{
  const char* type;
  std::vector<uInt32> sizes;
  double limit;            // highest rate of random images it may take
};

const Rule ourRules[] = {
  { "4KSC", { 4096 }, 0.0 },
  { "CDFJ+", { 32768, 65536, 131072, 262144, 524288 }, 0.0 },
  { "CDF", { 32768 }, 0.0 },
  { "MVC", { 2048, 2560, 32768, 524288 }, 0.0 },
};

const int kImagesPerSize = 10000;

TEST(CartridgeDetectionRates, RandomImagesRarelyFireARule)
{
  uint64_t state = 2600;   // xorshift64: fast enough for 10,000 images of 512 KB
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for(const Rule& rule : ourRules)
  {
    for(uInt32 size : rule.sizes)
    {
      std::vector<uInt8> image(size);
      int hits = 0;
      for(int n = 0; n < kImagesPerSize; ++n)
      {
        for(uInt32 i = 0; i < size; i += 8)
        {
          const uint64_t r = next();
          std::memcpy(image.data() + i, &r, 8);
        }
        hits += Cartridge::autodetectType(image.data(), size) == rule.type;
      }
      const double rate = double(hits) / kImagesPerSize;
      std::printf("rule %s, %u bytes: %d of %d random images (%.4f %%)\n", rule.type,
                  unsigned(size), hits, kImagesPerSize, 100.0 * rate);
      EXPECT_LE(rate, rule.limit) << rule.type << " " << size;
    }
  }
}

// Images whose scheme is known: the file's type, or "" where any type but the rules'
// is right (then no rule may fire).
std::map<std::string, std::string> knownImages()
{
  namespace fs = std::filesystem;
  std::map<std::string, std::string> images;
  std::error_code ec;
  const fs::path data = testpaths::testdata("");
  for(auto it = fs::recursive_directory_iterator(data, ec); !ec && it != fs::end(it);
      it.increment(ec))
    if(it->is_regular_file() && (it->path().extension() == ".bin" || it->path().extension() == ".a26"))
      images[it->path().string()] = "";
  // Our own test cartridges: those of the rules' schemes must be taken, no other.
  const std::map<std::string, std::string> own = {
    { "cart_4ksc", "4KSC" }, { "cart_0840", "0840" }, { "cart_cdfjplus", "CDFJ+" },
  };
  const fs::path roms = fs::path(testpaths::rom("cart_4ksc")).parent_path();
  for(auto it = fs::directory_iterator(roms, ec); !ec && it != fs::end(it); it.increment(ec))
    if(it->path().extension() == ".bin")
    {
      const auto found = own.find(it->path().stem().string());
      images[it->path().string()] = found == own.end() ? "" : found->second;
    }
    else if(it->path().extension() == ".mvc")  // the movies of make_mvc.py
      images[it->path().string()] = "MVC";
  return images;
}

TEST(CartridgeDetectionRates, NoRuleFiresOnAKnownImageOfAnotherScheme)
{
  const std::map<std::string, std::string> images = knownImages();
  ASSERT_GT(images.size(), 50u) << "test material not found";
  int own = 0;
  for(const auto& entry : images)
  {
    const std::vector<uint8_t> bytes = testpaths::readFile(entry.first);
    const string type = Cartridge::autodetectType(bytes.data(), uInt32(bytes.size()));
    if(!entry.second.empty())
    {
      ++own;
      EXPECT_EQ(type, entry.second) << entry.first;
      continue;
    }
    for(const Rule& rule : ourRules)
      EXPECT_NE(type, rule.type) << entry.first;
    // Types known by their size alone: every random image of it is one, so only known
    // images can tell a false alarm.
    EXPECT_NE(type, "TVBOY") << entry.first;
  }
  EXPECT_EQ(own, 7) << "the 4KSC, 0840 and CDFJ+ test cartridges, the four test movies";
}

}  // namespace
