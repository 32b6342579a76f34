// Safe file replacement and the opening of outside files, with the state-file writer and
// reader that use them: symlinks planted where a save writes, the new file's mode, the
// longest file names, temporary files left by a killed save, FIFOs given as input.
#include "Deserializer.hpp"
#include "FileReplacer.hpp"
#include "RegularFile.hpp"
#include "Serializer.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

string slurp(const string& path)
{
  std::ifstream in(path, std::ios::binary);
  return string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put(const string& path, const string& bytes)
{
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<string> entries(const string& dir)
{
  std::vector<string> names;
  if(DIR* d = opendir(dir.c_str()))
  {
    while(dirent* e = readdir(d))
      if(string(e->d_name) != "." && string(e->d_name) != "..")
        names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A FIFO without a writer blocks an ordinary open for ever; the guard turns such a hang
// into a failed test instead of a stuck suite.
struct HangGuard
{
  HangGuard() { alarm(60); }
  ~HangGuard() { alarm(0); }
};

class FileReplacerTest : public ::testing::Test
{
  protected:
    void SetUp() override { myDir = testpaths::makeTempDir("replace"); }
    void TearDown() override
    {
      umask(mySavedMask);
      testpaths::removeTree(myDir);
    }
    string path(const string& name) const { return myDir + "/" + name; }

    string myDir;
    mode_t mySavedMask = [] { mode_t m = umask(022); umask(m); return m; }();
};

// The names earlier writers used beside a target, planted as symlinks to a file that
// must not change: a save through either writer replaces only the target itself.
TEST_F(FileReplacerTest, PlantedSymlinksAreNeverFollowed)
{
  put(path("victim"), "precious");
  const string target = path("slot.sta");
  const string planted[] = {
    target + ".tmp", target + ".tmp." + std::to_string(getpid()), target + ".XXXXXX",
  };
  for(const string& p : planted)
    ASSERT_EQ(symlink(path("victim").c_str(), p.c_str()), 0) << p;
  // The target itself as a symlink: the link is replaced, not written through.
  ASSERT_EQ(symlink(path("victim").c_str(), target.c_str()), 0);

  Serializer out;
  ASSERT_TRUE(out.open(target));
  out.putInt(258);
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(slurp(path("victim")), "precious");
  struct stat st;
  ASSERT_EQ(lstat(target.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(slurp(target), string("\x02\x01\x00\x00", 4));

  ASSERT_TRUE(FileReplacer::writeFile(path("other.cfg"), "x=1\n"));
  EXPECT_EQ(slurp(path("victim")), "precious");
  EXPECT_EQ(slurp(path("other.cfg")), "x=1\n");
}

// The new file has the mode any ordinary file gets (0666 less the umask), whoever wrote it.
TEST_F(FileReplacerTest, NewFileTakesTheUmask)
{
  for(mode_t mask : { mode_t(022), mode_t(077), mode_t(002) })
  {
    umask(mask);
    const string target = path("f" + std::to_string(mask));
    ASSERT_TRUE(FileReplacer::writeFile(target, "data"));
    Serializer out;
    ASSERT_TRUE(out.open(target + ".sta"));
    out.putInt(1);
    ASSERT_TRUE(out.commit());
    for(const string& p : { target, target + ".sta" })
    {
      struct stat st;
      ASSERT_EQ(stat(p.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << p;
    }
  }
}

// A name of 255 bytes (the file system's limit) can be saved: the temporary name is
// short whatever the target's length.
TEST_F(FileReplacerTest, LongestFileNamesCanBeSaved)
{
  const string target = path(string(251, 'n') + ".sta");
  ASSERT_EQ(target.size() - myDir.size() - 1, 255u);
  ASSERT_TRUE(FileReplacer::writeFile(target, "one"));
  EXPECT_EQ(slurp(target), "one");
  Serializer out;
  ASSERT_TRUE(out.open(target));
  out.putString("two");
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(slurp(target), string("\x03\x00\x00\x00two", 7));
  EXPECT_EQ(entries(myDir), std::vector<string>{ string(251, 'n') + ".sta" });
}

// Temporary files of a killed save (our pattern, nobody holding them) are removed by the
// next successful save of the same target; a save in progress, other targets' files and
// look-alikes stay.
TEST_F(FileReplacerTest, StaleTemporaryFilesAreRemovedAfterTheNextSave)
{
  const string target = path("game.set");
  FileReplacer killed;                       // stands for a save that died mid-write
  ASSERT_TRUE(killed.open(target));
  ASSERT_TRUE(killed.write("half", 4));
  const string stale = killed.tempName();
  ASSERT_EQ(stale.rfind(path(".#game.set."), 0), 0u) << stale;
  // A killed process leaves the file without its lock: drop the descriptor, keep the file.
  ASSERT_EQ(link(stale.c_str(), (stale + "k").c_str()), 0);
  killed.abandon();
  ASSERT_EQ(rename((stale + "k").c_str(), stale.c_str()), 0);

  FileReplacer running;                      // another save of the same target, still open
  ASSERT_TRUE(running.open(target));
  const string inProgress = running.tempName();
  FileReplacer other;                        // a save of another file
  ASSERT_TRUE(other.open(path("game.setx")));

  put(path(".#game.set.short"), "look-alike");   // wrong length
  put(path(".#game.set.abcdefg!"), "look-alike"); // not our alphabet
  put(path("game.set.tmp.123"), "foreign");

  ASSERT_TRUE(FileReplacer::writeFile(target, "new"));
  EXPECT_EQ(slurp(target), "new");
  EXPECT_FALSE(std::ifstream(stale).good()) << "stale temporary file kept";
  EXPECT_TRUE(std::ifstream(inProgress).good()) << "a running save lost its file";
  EXPECT_TRUE(std::ifstream(other.tempName()).good());
  EXPECT_TRUE(std::ifstream(path(".#game.set.short")).good());
  EXPECT_TRUE(std::ifstream(path(".#game.set.abcdefg!")).good());
  EXPECT_TRUE(std::ifstream(path("game.set.tmp.123")).good());

  ASSERT_TRUE(running.write("later", 5));
  ASSERT_TRUE(running.commit());
  EXPECT_EQ(slurp(target), "later");
  other.abandon();

  EXPECT_TRUE(FileReplacer::isTempNameFor(".#a.b.AbCd0123", "a.b"));
  EXPECT_FALSE(FileReplacer::isTempNameFor(".#a.b.AbCd012", "a.b"));
  EXPECT_FALSE(FileReplacer::isTempNameFor("#a.b.AbCd0123", "a.b"));
  EXPECT_TRUE(FileReplacer::isTempNameFor(".#" + string(200, 'q') + ".AbCd0123", string(255, 'q')));
}

// A failed or abandoned save keeps the old file and leaves nothing behind.
TEST_F(FileReplacerTest, FailuresKeepTheOldFile)
{
  const string target = path("keep.cfg");
  put(target, "old");
  {
    FileReplacer f;
    ASSERT_TRUE(f.open(target));
    ASSERT_TRUE(f.write("new", 3));
  }  // abandoned by the destructor
  {
    FileReplacer f;
    ASSERT_TRUE(f.open(target));
    std::fputs("through the stream", f.stream());
    f.abandon();
    EXPECT_FALSE(f.commit());
  }
  EXPECT_FALSE(FileReplacer::writeFile(path("missing/x.cfg"), "x"));
  EXPECT_FALSE(FileReplacer::writeFile(myDir + "/", "x"));
  EXPECT_FALSE(FileReplacer::writeFile("", "x"));
  // A directory in the target's place cannot be replaced by a file.
  ASSERT_EQ(mkdir(path("adir").c_str(), 0755), 0);
  EXPECT_FALSE(FileReplacer::writeFile(path("adir"), "x"));
  EXPECT_EQ(slurp(target), "old");
  EXPECT_EQ(entries(myDir), (std::vector<string>{ "adir", "keep.cfg" }));
}

// Outside files are opened without waiting: a FIFO (no writer), a directory or a device
// is refused at once with the same reason; a regular file reads normally.
TEST_F(FileReplacerTest, OnlyRegularFilesAreOpenedForReading)
{
  HangGuard guard;
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  put(path("plain"), "0123456789");
  for(const string& p : { path("fifo"), myDir, string("/dev/null") })
  {
    string error;
    EXPECT_EQ(RegularFile::open(p, &error), -1) << p;
    EXPECT_STREQ(error.c_str(), RegularFile::kNotRegular) << p;
    EXPECT_EQ(RegularFile::openStream(p), nullptr) << p;
    string bytes = "unchanged";
    EXPECT_FALSE(RegularFile::read(p, bytes, 100, false)) << p;
    Deserializer in;
    EXPECT_FALSE(in.open(p)) << p;
  }
  string error;
  EXPECT_EQ(RegularFile::open(path("missing"), &error), -1);
  EXPECT_EQ(error, "No such file or directory");

  string bytes;
  EXPECT_TRUE(RegularFile::read(path("plain"), bytes, 4, false));
  EXPECT_EQ(bytes, "0123");
  EXPECT_FALSE(RegularFile::read(path("plain"), bytes, 9, true, &error));
  EXPECT_EQ(error, "file too large");
  EXPECT_TRUE(RegularFile::read(path("plain"), bytes, 10, true));
  EXPECT_EQ(bytes, "0123456789");
  std::FILE* f = RegularFile::openStream(path("plain"));
  ASSERT_NE(f, nullptr);
  char buf[4] = {};
  EXPECT_EQ(std::fread(buf, 1, 3, f), 3u);   // an ordinary blocking stream
  EXPECT_STREQ(buf, "012");
  std::fclose(f);
}

}  // namespace
