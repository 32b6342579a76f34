// The installed program's home: found beside the executable, made and filled from the
// installed data, user files kept.
#include "HomeDirectory.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <fstream>
#include <sstream>

namespace {

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// call. An existing file is overwritten and gets a new modification time.
void write(const std::string& path, const std::string& text)
{
  std::ofstream(path) << text;
}

// A missing file reads as an empty string, so the comparison in the test fails without an
// exception.
std::string slurp(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool isDir(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Moves a file's modification time by `seconds`.
void age(const std::string& path, int seconds)
{
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Counts from the file's present time, so positive seconds make it newer and negative ones
  // older. Access time is set to the same value, and fractions of a second are dropped.
  struct timeval times[2] = { { st.st_mtime + seconds, 0 }, { st.st_mtime + seconds, 0 } };
  ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

// Builds a small installed tree under a temporary directory, parents first because mkdir makes one
// level at a time. The program file itself is never created; only its path is used. `home` is just
// a name after SetUp, so the first fill has to make the directory.
class HomeDirectoryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
      dir = testpaths::makeTempDir("home");
      data = dir + "/usr/share/vcsplay";
      ASSERT_EQ(::mkdir((dir + "/usr").c_str(), 0777), 0);
      ASSERT_EQ(::mkdir((dir + "/usr/bin").c_str(), 0777), 0);
      ASSERT_EQ(::mkdir((dir + "/usr/share").c_str(), 0777), 0);
      ASSERT_EQ(::mkdir(data.c_str(), 0777), 0);
      ASSERT_EQ(::mkdir((data + "/graphics").c_str(), 0777), 0);
      ASSERT_EQ(::mkdir((data + "/graphics/default").c_str(), 0777), 0);
      write(data + "/help.txt", "installed help\n");
      write(data + "/default.bin", "game");
      write(data + "/graphics/default/keys.png", "skin");
      home = dir + "/home";
    }
    void TearDown() override { testpaths::removeTree(dir); }

    std::string dir, data, home;
};

TEST_F(HomeDirectoryTest, InstalledDataIsFoundBesideTheProgramOnly)
{
  // The result keeps the "bin/.." part as it was joined, so callers get a usable but not a
  // shortened path.
  EXPECT_EQ(HomeDirectory::installedData(dir + "/usr/bin/vcsplay"), dir + "/usr/bin/../share/vcsplay");
  EXPECT_EQ(HomeDirectory::installedData(dir + "/build/handheld/vcsplay"), "") << "a build tree";
  EXPECT_EQ(HomeDirectory::installedData("vcsplay"), "");
  ::unlink((data + "/help.txt").c_str());
  // The data directory still exists here; without help.txt in it, it no longer counts as installed
  // data.
  EXPECT_EQ(HomeDirectory::installedData(dir + "/usr/bin/vcsplay"), "") << "data without help.txt";
}

TEST_F(HomeDirectoryTest, FirstStartMakesTheHomeAndLaterStartsKeepTheUsersFiles)
{
  std::string error;
  ASSERT_TRUE(HomeDirectory::fill(home, data, error)) << error;
  // kFolders ends with a null pointer, which stops the loop.
  for(const char* const* f = HomeDirectory::kFolders; *f; ++f)
    EXPECT_TRUE(isDir(home + "/" + *f)) << *f;
  EXPECT_EQ(slurp(home + "/help.txt"), "installed help\n");
  EXPECT_EQ(slurp(home + "/graphics/default/keys.png"), "skin");

  // The user's own files, a help text edited after the copy, and an older default.bin.
  write(home + "/save/game.sta", "state");
  write(home + "/help.txt", "my notes\n");
  // Must follow the write, which would reset the time. The hour's shift matters because the
  // installed copy was made moments ago, and the two times could otherwise be too close to tell
  // apart.
  age(home + "/help.txt", 3600);
  write(home + "/default.bin", "old game");
  age(home + "/default.bin", -3600 * 24);
  ASSERT_TRUE(HomeDirectory::fill(home, data, error)) << error;
  EXPECT_EQ(slurp(home + "/save/game.sta"), "state");
  EXPECT_EQ(slurp(home + "/help.txt"), "my notes\n") << "newer than the installed one";
  // The opposite case: a day older than the installed file, so the user's text is replaced.
  EXPECT_EQ(slurp(home + "/default.bin"), "game") << "older than the installed one";

  // A file deleted in the home comes back.
  ::unlink((home + "/graphics/default/keys.png").c_str());
  ASSERT_TRUE(HomeDirectory::fill(home, data, error)) << error;
  EXPECT_EQ(slurp(home + "/graphics/default/keys.png"), "skin");
}

TEST_F(HomeDirectoryTest, AHomeThatCannotBeMadeIsReported)
{
  // A plain file stands where the home should be.
  write(dir + "/file", "x");
  std::string error;
  EXPECT_FALSE(HomeDirectory::fill(dir + "/file", data, error));
  EXPECT_NE(error.find("not a directory"), std::string::npos) << error;
  // Here the parent is missing as well. Only the home itself may be created, not the directories
  // above it, so this has to fail with a different message.
  EXPECT_FALSE(HomeDirectory::fill(dir + "/missing/home", data, error));
  EXPECT_NE(error.find("can't make"), std::string::npos) << error;
}

}  // namespace
