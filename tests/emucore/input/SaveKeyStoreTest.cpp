#include "SaveKeyStore.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::string fileBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct TempDir
{
  TempDir() : path(testpaths::makeTempDir("savekey")) {}
  ~TempDir() { testpaths::removeTree(path); }
  std::string file(const char* name) const { return path + "/" + name; }
  std::string path;
};

TEST(SaveKeyStoreTest, OneFileWritePerBurstAtMostOncePerSecond)
{
  TempDir dir;
  const std::string path = dir.file("savekey.dat");
  SaveKeyStore store;
  ASSERT_TRUE(store.open(path));   // missing: a new device
  EXPECT_EQ(store.read(0x1234), 0xFF);

  // A burst of page writes over 300 ms, ticked each frame.
  uInt64 now = 5000;
  for(int page = 0; page < 8; ++page, now += 40)
  {
    for(uInt32 i = 0; i < 64; ++i)
      store.write(0x6000 + page * 64 + i, uInt8(page));
    store.tick(now);
  }
  for(; now < 5000 + 999; now += 16)
    store.tick(now);
  EXPECT_EQ(store.fileWrites(), 0u);
  EXPECT_FALSE(fileBytes(path).size());
  store.tick(5000 + 1000);
  EXPECT_EQ(store.fileWrites(), 1u);
  EXPECT_FALSE(store.dirty());
  std::string bytes = fileBytes(path);
  ASSERT_EQ(bytes.size(), SaveKeyStore::kSize);
  EXPECT_EQ(uInt8(bytes[0x6000 + 7 * 64]), 7);
  EXPECT_EQ(uInt8(bytes[0]), 0xFF);

  // Quiet: nothing more; a write of the value already there is no change.
  store.write(0x6000, 0);
  for(now = 7000; now < 9000; now += 16)
    store.tick(now);
  EXPECT_EQ(store.fileWrites(), 1u);

  // Changes every frame for three seconds: a file a second, the rest at flush.
  for(now = 10000; now < 13000; now += 16)
  {
    store.write(now % 32768, uInt8(now));
    store.tick(now);
  }
  EXPECT_EQ(store.fileWrites(), 1u + 2u);
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(store.fileWrites(), 4u);

  // The next run reads it back.
  SaveKeyStore again;
  ASSERT_TRUE(again.open(path));
  EXPECT_EQ(again.read(0x6000 + 3 * 64), 3);
}

TEST(SaveKeyStoreTest, DamagedFileIsReportedAndKept)
{
  TempDir dir;
  struct { const char* name; std::size_t size; } cases[] = {
    { "short", 1000 }, { "empty", 0 }, { "long", SaveKeyStore::kSize + 1 },
  };
  for(const auto& c : cases)
  {
    const std::string path = dir.file(c.name);
    const std::string old(c.size, '\x5A');
    {
      std::ofstream out(path, std::ios::binary);
      out << old;
    }
    SaveKeyStore store;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.open(path)) << c.name;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("WARNING: the SaveKey file"), std::string::npos) << err;
    EXPECT_NE(err.find(std::to_string(c.size) + " bytes"), std::string::npos) << err;
    EXPECT_EQ(store.read(0), 0xFF);   // starts blank
    store.write(0, 1);
    store.tick(0);
    store.tick(5000);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(fileBytes(path), old) << c.name;
  }
}

// A failed write (here: the directory is missing) keeps the changes and the old
// file, says so once, and is tried again a second later.
TEST(SaveKeyStoreTest, FailedWriteIsRetried)
{
  TempDir dir;
  const std::string sub = dir.file("later");
  const std::string path = sub + "/savekey.dat";
  SaveKeyStore store;
  ASSERT_TRUE(store.open(path));
  store.write(10, 0x42);
  testing::internal::CaptureStderr();
  store.tick(0);
  store.tick(1000);
  store.tick(1500);
  store.tick(2000);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("WARNING: couldn't write the SaveKey file"), std::string::npos);
  EXPECT_EQ(err.find("WARNING", err.find("WARNING") + 1), std::string::npos) << err;
  EXPECT_TRUE(store.dirty());
  EXPECT_EQ(store.fileWrites(), 0u);

  ASSERT_EQ(mkdir(sub.c_str(), 0777), 0);
  store.tick(2999);
  EXPECT_EQ(store.fileWrites(), 0u);
  store.tick(3000);
  EXPECT_EQ(store.fileWrites(), 1u);
  EXPECT_EQ(uInt8(fileBytes(path)[10]), 0x42);
}

}  // namespace
