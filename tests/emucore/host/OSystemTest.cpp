#include "HostFixture.hpp"

#include "Cartridge.hpp"
#include "Event.hpp"
#include "Serializer.hpp"
#include "M6502.hpp"
#include "MediaSource.hpp"
#include "System.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using hostfixture::Host;

// Builds a ZIP archive with the members in the given order (stored or deflated).
void writeZip(const string& path, const std::vector<std::pair<string, std::vector<uInt8>>>& members,
              bool deflate = true)
{
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for(const auto& m : members)
  {
    zip_fileinfo info = {};
    ASSERT_EQ(zipOpenNewFileInZip(zip, m.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  deflate ? Z_DEFLATED : 0, deflate ? Z_DEFAULT_COMPRESSION : 0),
              ZIP_OK);
    if(!m.second.empty())
    {
      ASSERT_EQ(zipWriteInFileInZip(zip, m.second.data(), unsigned(m.second.size())), ZIP_OK);
    }
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

std::vector<uInt8> bytes(const string& text) { return std::vector<uInt8>(text.begin(), text.end()); }

std::vector<uInt8> counting(std::size_t n, uInt8 seed = 0)
{
  std::vector<uInt8> v(n);
  for(std::size_t i = 0; i < n; ++i)
    v[i] = uInt8(i * 13 + seed + (i >> 8));
  return v;
}

class OSystemTest : public ::testing::Test
{
  protected:
    void SetUp() override { myDir = testpaths::makeTempDir("osystem"); }
    void TearDown() override { testpaths::removeTree(myDir); }

    string path(const string& name) const { return myDir + "/" + name; }

    // openROM's result: ok flag and the image it returned.
    struct Read
    {
      bool ok;
      string md5;
      std::vector<uInt8> image;
    };
    Read open(Host& host, const string& file)
    {
      Read r;
      uInt8* image = nullptr;
      int size = -1;
      r.ok = host.os().openROM(file, r.md5, &image, &size);
      if(r.ok)
      {
        r.image.assign(image, image + size);
        delete[] image;
      }
      return r;
    }

    string myDir;
};

TEST_F(OSystemTest, ZipMemberSelection)
{
  const std::vector<uInt8> game = counting(4096, 1), readme = bytes("read me\n"),
                           other = counting(2048, 7);
  struct Case
  {
    const char* what;
    std::vector<std::pair<string, std::vector<uInt8>>> members;
    bool ok;
    std::vector<uInt8> expect;
  };
  const Case cases[] = {
    { "first .bin/.a26 member, any case", { { "readme.txt", readme }, { "GAME.A26", game }, { "b.bin", other } }, true, game },
    { ".rom names a ROM as well", { { "game.rom", game }, { "readme.txt", readme } }, true, game },
    { "first of .rom, .a26, .bin", { { "notes.txt", readme }, { "Game.ROM", game }, { "b.a26", other } }, true, game },
    { "no ROM name: the last member", { { "readme.txt", readme }, { "notes.txt", other } }, true, other },
    { "only a text file", { { "readme.txt", readme } }, true, readme },
    { "a name of exactly four characters", { { "a.txt", readme }, { ".bin", game }, { "z.txt", other } }, true, game },
    { "three characters never match", { { "bin", game }, { "z.txt", other } }, true, other },
    { "extension must be last", { { "game.bin.txt", game }, { "x.a26", other } }, true, other },
    { "selected member empty", { { "readme.txt", readme }, { "GAME.BIN", {} } }, false, {} },
    { "member larger than 512 KiB", { { "big.bin", counting(524289) } }, false, {} },
    { "member of exactly 512 KiB", { { "big.bin", counting(524288) } }, true, counting(524288) },
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const string zip = path("case.zip");
    std::remove(zip.c_str());
    writeZip(zip, c.members);
    Host host;
    Read r = open(host, zip);
    EXPECT_EQ(r.ok, c.ok);
    if(c.ok)
    {
      EXPECT_EQ(r.image, c.expect);
      EXPECT_EQ(r.md5, md5Hex(c.expect.data(), c.expect.size()));
    }
  }
}

TEST_F(OSystemTest, DamagedZipMemberIsNotHalfRead)
{
  // A stored member whose bytes were changed after the CRC was written.
  std::vector<uInt8> game = counting(4096, 3);
  const string zip = path("crc.zip");
  writeZip(zip, { { "game.bin", game } }, false);
  std::vector<uInt8> file = testpaths::readFile(zip);
  auto at = std::search(file.begin(), file.end(), game.begin(), game.begin() + 64);
  ASSERT_NE(at, file.end());
  at[100] ^= 0xFF;
  hostfixture::writeFile(zip, file);

  Host host;
  EXPECT_FALSE(open(host, zip).ok);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(host.os().createConsole(zip));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Couldn't open " + zip + " ... (damaged archive)\n");

  // A deflated member cut short in the middle.
  const string cut = path("cut.zip");
  writeZip(cut, { { "game.bin", counting(100000, 9) } }, true);
  std::vector<uInt8> whole = testpaths::readFile(cut);
  // Overwrite the middle of the compressed data: inflate fails or the CRC does.
  for(std::size_t i = 200; i < 400 && i < whole.size(); ++i)
    whole[i] = 0;
  hostfixture::writeFile(cut, whole);
  EXPECT_FALSE(open(host, cut).ok);
}

// A file meant as an archive that the ZIP reader cannot open is refused as damaged,
// never run as a plain image: by its ".zip" name, or (not named as a ROM) by a ZIP
// record's signature at its start.
TEST_F(OSystemTest, DamagedOrEmptyArchivesAreRefused)
{
  const string good = path("good.zip");
  writeZip(good, { { "game.bin", counting(4096, 7) } });
  const std::vector<uInt8> whole = testpaths::readFile(good);
  const std::vector<uInt8> half(whole.begin(), whole.begin() + whole.size() / 2);
  std::vector<uInt8> noMembers = { 'P', 'K', 5, 6 };
  noMembers.resize(22, 0);
  struct Case { const char* name; std::vector<uInt8> bytes; bool refused; };
  const Case cases[] = {
    { "empty.zip", {}, true },
    { "junk.ZIP", counting(2048, 1), true },
    { "half.zip", half, true },
    { "half.dat", half, true },
    { "members-none.dat", noMembers, true },
    { "members-none.zip", noMembers, true },
    { "pk-start.bin", { 'P', 'K', 3, 4, 0xEA, 0xEA }, false },  // a ROM's name: its bytes
    { "plain.dat", counting(2048, 1), false },
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const string file = path(c.name);
    hostfixture::writeFile(file, c.bytes);
    Host host;
    testing::internal::CaptureStderr();
    const bool opened = host.os().createConsole(file);
    const string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(opened, !c.refused);
    if(c.refused)
    {
      EXPECT_EQ(err, "ERROR: Couldn't open " + file + " ... (damaged archive)\n");
    }
  }
}

TEST_F(OSystemTest, PlainFiles)
{
  const std::vector<uInt8> big = counting(600000, 5);
  hostfixture::writeFile(path("big.bin"), big);
  hostfixture::writeFile(path("empty.bin"), {});
  hostfixture::writeFile(path("small.bin"), counting(3000));

  Host host;
  Read r = open(host, path("big.bin"));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.image.size(), 524288u);
  EXPECT_TRUE(std::equal(r.image.begin(), r.image.end(), big.begin()));
  EXPECT_EQ(r.md5, md5Hex(big.data(), 524288));

  r = open(host, path("empty.bin"));
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.image.empty());
  EXPECT_EQ(r.md5, "d41d8cd98f00b204e9800998ecf8427e");

  EXPECT_EQ(open(host, path("small.bin")).image.size(), 3000u);
  EXPECT_FALSE(open(host, path("missing.bin")).ok);
  EXPECT_FALSE(open(host, myDir).ok);  // a directory is not a ROM
}

TEST_F(OSystemTest, UnknownRomIsRecordedUnderItsFileName)
{
  const std::vector<uInt8> image = hostfixture::bankedImage(4096);
  const string md5 = md5Hex(image.data(), image.size());
  hostfixture::writeFile(path("My Game.bin"), image);

  Host host;
  ASSERT_TRUE(open(host, path("My Game.bin")).ok);
  Properties p;
  bool save = false;
  ASSERT_TRUE(host.propSet->findUserRecord(md5, &p, &save));
  EXPECT_EQ(p.get("Cartridge.Name"), "My Game.bin");
  EXPECT_EQ(p.get("Cartridge.MD5"), md5);
  EXPECT_TRUE(save);

  // A known game (named by the user database) is left as it is.
  Host named;
  Properties row;
  row.set("Cartridge.MD5", md5);
  row.set("Cartridge.Name", "Known");
  named.propSet->insertRecord(row, false);
  ASSERT_TRUE(open(named, path("My Game.bin")).ok);
  ASSERT_TRUE(named.propSet->findUserRecord(md5, &p, &save));
  EXPECT_EQ(p.get("Cartridge.Name"), "Known");
  EXPECT_FALSE(save);

  // Without a directory part the whole name is used.
  Host bare;
  char* cwd = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(myDir.c_str()), 0);
  EXPECT_TRUE(open(bare, "My Game.bin").ok);
  ASSERT_EQ(chdir(cwd), 0);
  std::free(cwd);
  ASSERT_TRUE(bare.propSet->findUserRecord(md5, &p));
  EXPECT_EQ(p.get("Cartridge.Name"), "My Game.bin");
}

TEST_F(OSystemTest, CreateConsoleKeepsTheRunningConsoleOnFailure)
{
  hostfixture::writeFile(path("good.bin"), hostfixture::bankedImage(4096));
  const std::vector<uInt8> other = hostfixture::bankedImage(8192);
  hostfixture::writeFile(path("other.bin"), other);
  // The image touches every scheme's hot spots; whichever detection picks is the new game.
  const string otherClass = "Cartridge" + Cartridge::autodetectType(other.data(), uInt32(other.size()));
  hostfixture::writeFile(path("big.bin"), hostfixture::bankedImage(131072 + 1024));
  hostfixture::writeFile(path("empty.bin"), {});
  writeZip(path("empty.zip"), { { "readme.txt", { 'h', 'i' } }, { "GAME.BIN", {} } }, false);
  // A 32 KB image the player names BUS, a scheme not built here.
  std::vector<uInt8> cdf = hostfixture::bankedImage(32768);
  for(int k = 0; k < 3; ++k)
    std::copy_n("CDF\x01", 4, cdf.begin() + 0x40 + 16 * k);
  hostfixture::writeFile(path("cdf.bin"), cdf);
  Host host;
  OSystem& os = host.os();

  testing::internal::CaptureStderr();
  EXPECT_FALSE(os.createConsole(""));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Rom file not specified ...\n");
  EXPECT_FALSE(os.hasConsole());

  ASSERT_TRUE(os.createConsole(path("good.bin")));
  Console* good = os.consolePtr();
  ASSERT_TRUE(good->isAssembled());
  good->mediaSource().emulateFrame();

  // Input state set by the player survives failed loads (no reset without a console).
  host.event().setEventValue(Event::J0_Fire, 1);

  struct Failure { const char* what; string file; const char* type; string message; };
  const Failure failures[] = {
    { "missing file", path("missing.bin"), "",
      "ERROR: Couldn't open " + path("missing.bin") + " ... (No such file or directory)\n" },
    // An empty image is refused as such, never detected as a tape or run as zeros.
    { "empty file", path("empty.bin"), "", "ERROR: Couldn't open " + path("empty.bin") + " ... (empty file)\n" },
    { "empty member", path("empty.zip"), "", "ERROR: Couldn't open " + path("empty.zip") + " ... (empty file)\n" },
    { "unknown type", path("other.bin"), "QQ",
      "ERROR: Invalid cartridge type QQ ...\nERROR: Couldn't create console for " + path("other.bin") + " ...\n" },
    { "unsupported scheme", path("cdf.bin"), "BUS",
      "ERROR: Unsupported cartridge type BUS (its register map is not published)\nERROR: Couldn't create console for " + path("cdf.bin") + " ...\n" },
    // A property naming MC for an image larger than its 128 KB array.
    { "oversized MC image", path("big.bin"), "MC",
      "ERROR: MC cartridge image of 132096 bytes is larger than 131072 bytes ...\n"
      "ERROR: Couldn't create console for " + path("big.bin") + " ...\n" },
  };
  for(const Failure& f : failures)
  {
    SCOPED_TRACE(f.what);
    host.settings->setString("type", f.type);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(os.createConsole(f.file));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), f.message);
    ASSERT_EQ(os.consolePtr(), good);
    EXPECT_TRUE(good->isAssembled());
    good->mediaSource().emulateFrame();
    EXPECT_EQ(host.event().eventValue(Event::J0_Fire), 1);
    EXPECT_EQ(os.romFile(), f.file);  // the last ROM asked for is remembered
  }
  host.settings->setString("type", "");

  // The screen check fails too without losing the game.
  host.settings->setString("height", "400");
  EXPECT_FALSE(os.createConsole(path("other.bin")));
  EXPECT_EQ(os.consolePtr(), good);
  host.settings->setString("height", "");

  // A successful load replaces the console and puts input back to rest.
  ASSERT_TRUE(os.createConsole(path("other.bin")));
  EXPECT_NE(os.consolePtr(), nullptr);
  EXPECT_EQ(os.console().cartridge().name(), otherClass);
  EXPECT_EQ(host.event().eventValue(Event::J0_Fire), 0);
  EXPECT_EQ(host.event().eventValue(Event::P1_Resistance), EventHandler::kPaddleRest);

  // An empty name rebuilds the last ROM.
  Console* before = os.consolePtr();
  ASSERT_TRUE(os.createConsole(""));
  EXPECT_EQ(os.console().cartridge().name(), otherClass);
  EXPECT_NE(os.consolePtr(), before);
}

TEST_F(OSystemTest, StateFilesOfTheCurrentConsole)
{
  hostfixture::writeFile(path("a.bin"), hostfixture::bankedImage(4096));
  hostfixture::writeFile(path("b.bin"), hostfixture::bankedImage(8192));
  Host host;
  OSystem& os = host.os();
  EXPECT_FALSE(os.saveState(path("none.sta")));   // no console
  EXPECT_FALSE(os.loadState(path("none.sta")));
  EXPECT_FALSE(std::ifstream(path("none.sta")).good());

  ASSERT_TRUE(os.createConsole(path("a.bin")));
  MediaSource& media = os.console().mediaSource();
  for(int i = 0; i < 5; ++i)
    media.emulateFrame();
  ASSERT_TRUE(os.saveState(path("a.sta")));
  auto frame = [&]() {
    MediaSource& m = os.console().mediaSource();
    m.emulateFrame();
    return md5Hex(m.currentFrame(), m.width() * m.height());
  };
  const string next = frame();
  frame();
  frame();
  EXPECT_NE(frame(), next);  // the picture changes from frame to frame

  // A missing file or one of another game leaves the machine as it was.
  ASSERT_TRUE(os.createConsole(path("b.bin")));
  ASSERT_TRUE(os.saveState(path("b.sta")));
  ASSERT_TRUE(os.createConsole(path("a.bin")));
  frame();
  auto snapshot = [&]() {
    Serializer out;
    out.openMemory();
    EXPECT_TRUE(os.console().system().saveState("probe", out));
    return out.data();
  };
  const string before = snapshot();
  EXPECT_FALSE(os.loadState(path("missing.sta")));
  EXPECT_FALSE(os.loadState(path("b.sta")));
  hostfixture::writeFile(path("junk.sta"), bytes("not a state file"));
  EXPECT_FALSE(os.loadState(path("junk.sta")));
  EXPECT_EQ(snapshot(), before);

  ASSERT_TRUE(os.loadState(path("a.sta")));
  EXPECT_EQ(frame(), next);

  // A save that cannot be written keeps the old file.
  const std::vector<uInt8> old = testpaths::readFile(path("a.sta"));
  EXPECT_FALSE(os.saveState(path("no/such/dir/a.sta")));
  EXPECT_EQ(testpaths::readFile(path("a.sta")), old);
}

// State files a running machine never writes are refused whole, the machine unchanged:
// bytes after the last record, and a record of the exact interpreter that claims the
// fatal state it never enters (it would freeze the game on a blank frame).
TEST_F(OSystemTest, CorruptStateFilesAreRefused)
{
  hostfixture::writeFile(path("a.bin"), hostfixture::bankedImage(4096));
  for(const char* cpu : { "high", "low" })
  {
    SCOPED_TRACE(cpu);
    Host host;
    host.settings->setString("cpu", cpu);
    OSystem& os = host.os();
    ASSERT_TRUE(os.createConsole(path("a.bin")));
    for(int i = 0; i < 4; ++i)
      os.console().mediaSource().emulateFrame();
    ASSERT_TRUE(os.saveState(path("good.sta")));
    const std::vector<uInt8> good = testpaths::readFile(path("good.sta"));
    auto snapshot = [&]() {
      Serializer out;
      out.openMemory();
      EXPECT_TRUE(os.console().system().saveState("probe", out));
      return out.data();
    };
    // Taken right after a load: a refused load puts back exactly this.
    ASSERT_TRUE(os.loadState(path("good.sta")));
    const string before = snapshot();

    std::vector<uInt8> trailing = good;
    trailing.push_back(0);
    hostfixture::writeFile(path("trailing.sta"), trailing);
    EXPECT_FALSE(os.loadState(path("trailing.sta")));
    EXPECT_EQ(snapshot(), before);

    // The CPU record's execution status follows its name, six ints and seven bools.
    const bool high = string(cpu) == "high";
    const std::size_t status = 50 + 4 + (high ? 9 : 8) + 6 * 4 + 7 * 4;
    std::vector<uInt8> fatal = good;
    ASSERT_EQ(fatal[status] & M6502::FatalErrorBit, 0);
    fatal[status] |= M6502::FatalErrorBit;
    hostfixture::writeFile(path("fatal.sta"), fatal);
    if(high)
    {
      testing::internal::CaptureStderr();
      EXPECT_FALSE(os.loadState(path("fatal.sta")));
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown error in load state for 'M6502High'\n");
      EXPECT_EQ(snapshot(), before);
    }
    else
    {
      // The other interpreter halts for real on the halting opcodes: its fatal state loads.
      EXPECT_TRUE(os.loadState(path("fatal.sta")));
      EXPECT_TRUE(os.console().system().m6502().executionStatus() & M6502::FatalErrorBit);
    }

    ASSERT_TRUE(os.loadState(path("good.sta")));
  }
}

// A FIFO (or device) given as a ROM or state file is refused at once, with a message,
// and the running game goes on.
TEST_F(OSystemTest, NonRegularFilesAreRefusedWithoutWaiting)
{
  alarm(60);  // an open that waits for a writer would hang: fail instead
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  hostfixture::writeFile(path("a.bin"), hostfixture::bankedImage(4096));
  Host host;
  OSystem& os = host.os();
  ASSERT_TRUE(os.createConsole(path("a.bin")));
  Console* running = os.consolePtr();
  for(const string& file : { path("fifo"), myDir, string("/dev/zero") })
  {
    SCOPED_TRACE(file);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(os.createConsole(file));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: " + file + " is not a regular file\nERROR: Couldn't open " + file + " ... (not a regular file)\n");
    EXPECT_EQ(os.consolePtr(), running);
    EXPECT_FALSE(os.loadState(file));
  }
  alarm(0);
}

TEST_F(OSystemTest, BaseAndStateDirectories)
{
  struct DirOSystem : public OSystemHeadless
  {
    mutable std::vector<string> made;
    bool directoryExists(const string& dir) const override { return dir == "/exists"; }
    bool makeDirectory(const string& dir) const override { made.push_back(dir); return true; }
  } os;
  os.setBaseDir("/exists");
  os.setStateDir("/exists/state");
  EXPECT_EQ(os.baseDir(), "/exists");
  EXPECT_EQ(os.stateDir(), "/exists/state");
  EXPECT_EQ(os.made, std::vector<string>{ "/exists/state" });
  EXPECT_TRUE(os.create());
  EXPECT_EQ(os.features(), "Sound ");
  EXPECT_EQ(os.propertiesFile(), "");
}

}  // namespace
