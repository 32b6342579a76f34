// The frontend's ZIP reader and ROM loading: archives are built here byte by byte (and
// one by Python's zipfile), then damaged in the ways a broken or hostile file can be.
#include "zipload.hpp"
#include "core_port.hpp"
#include "frontend.hpp"
#include "gamefiles.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// One file to put into a test archive. The defaults let a test write { "g.bin", rom } for a plain
// deflated member and add the method or the descriptor flag just where the case needs them.
struct Member
{
  std::string name;
  std::string data;
  int method = 8;            // 0 stored, 8 deflated, anything else written as such
  bool descriptor = false;   // sizes and CRC after the data, zeros in the local header
};

// An archive and where its parts lie, so tests can damage single fields.
struct Archive
{
  std::string bytes;
  std::vector<std::size_t> local;     // offset of each local header
  std::vector<std::size_t> central;   // offset of each central-directory header
  // Where the central directory starts, which is also where the last member's data (or its
  // descriptor) ends.
  std::size_t directory = 0;
  std::size_t end = 0;                // offset of the end record
};

// ZIP fields are little-endian, so the bytes are written low first by hand, whatever the host's
// byte order. put32(0x04034b50) thus appends 50 4B 03 04, the "PK\3\4" that opens a local header.
void put16(std::string& s, unsigned v) { s += char(v & 0xFF); s += char((v >> 8) & 0xFF); }
void put32(std::string& s, uint32_t v) { put16(s, v & 0xFFFF); put16(s, v >> 16); }
// The set functions overwrite in place and keep the length, so the offsets recorded in an Archive
// stay valid after a field is damaged. The field must already lie inside the string.
void set16(std::string& s, std::size_t at, unsigned v) { s[at] = char(v & 0xFF); s[at + 1] = char((v >> 8) & 0xFF); }
void set32(std::string& s, std::size_t at, uint32_t v) { set16(s, at, v & 0xFFFF); set16(s, at + 2, v >> 16); }

// Compresses in one call. The negative window size asks zlib for a bare deflate stream without its
// header and checksum, which is the form a ZIP member holds.
std::string deflate_raw(const std::string& data)
{
  z_stream zs;
  std::memset(&zs, 0, sizeof(zs));
  EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound covers the worst case, so a single Z_FINISH call must reach Z_STREAM_END. The
  // string is cut to the real length afterwards.
  std::string out(deflateBound(&zs, data.size()) + 16, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = uInt(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
  zs.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

uint32_t crc_of(const std::string& data)
{
  return uint32_t(crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
}

// Writes local headers and data straight into the archive while collecting the directory in a
// string of its own, because the directory has to follow the last member. With no members the
// result is just an end record with zero counts.
Archive build_zip(const std::vector<Member>& members, const std::string& comment = "")
{
  Archive a;
  std::string centralDir;
  for(const Member& m : members)
  {
    // Any method but 0 gets a deflated payload, whatever number the headers then carry.
    std::string payload = m.method == 0 ? m.data : deflate_raw(m.data);
    uint32_t crc = crc_of(m.data);
    unsigned flags = m.descriptor ? 0x0008 : 0;
    a.local.push_back(a.bytes.size());
    std::string& b = a.bytes;
    // The fixed part of a local header is 30 bytes, then come the name and the data. Tests count
    // on this: the name length is at +26, the extra length at +28, and the data of "g.bin" starts
    // at +35.
    put32(b, 0x04034b50); put16(b, 20); put16(b, flags); put16(b, m.method);
    put16(b, 0); put16(b, 0x21);   // time, date
    put32(b, m.descriptor ? 0 : crc);
    put32(b, m.descriptor ? 0 : uint32_t(payload.size()));
    put32(b, m.descriptor ? 0 : uint32_t(m.data.size()));
    put16(b, unsigned(m.name.size())); put16(b, 0);
    b += m.name;
    b += payload;
    if(m.descriptor)
    {
      put32(b, 0x08074b50); put32(b, crc); put32(b, uint32_t(payload.size())); put32(b, uint32_t(m.data.size()));
    }
    std::string c;
    // A central header has 46 fixed bytes before the name. The tests patch it by offset: flags +8,
    // method +10, CRC +16, compressed size +20, uncompressed size +24, name length +28, extra
    // length +30, local header offset +42. Changing the order of these writes breaks those tests.
    put32(c, 0x02014b50); put16(c, 20); put16(c, 20); put16(c, flags); put16(c, m.method);
    put16(c, 0); put16(c, 0x21);
    // The directory holds the true CRC and sizes even for a member with a descriptor, whose local
    // header has zeros. A reader can therefore rely on these fields in both cases.
    put32(c, crc); put32(c, uint32_t(payload.size())); put32(c, uint32_t(m.data.size()));
    put16(c, unsigned(m.name.size())); put16(c, 0); put16(c, 0); put16(c, 0); put16(c, 0);
    put32(c, 0); put32(c, uint32_t(a.local.back()));
    c += m.name;
    // Relative to the directory for now, since its place in the file is known only after the last
    // member. The loop below adds that start.
    a.central.push_back(centralDir.size());
    centralDir += c;
  }
  a.directory = a.bytes.size();
  for(std::size_t& c : a.central)
    c += a.directory;
  a.bytes += centralDir;
  a.end = a.bytes.size();
  std::string& b = a.bytes;
  // The end record is 22 bytes plus the comment. Offsets used by the tests are +8 and +10 for the
  // two entry counts, +12 for the directory's size, +16 for its offset and +20 for the comment
  // length.
  put32(b, 0x06054b50); put16(b, 0); put16(b, 0);
  put16(b, unsigned(members.size())); put16(b, unsigned(members.size()));
  put32(b, uint32_t(centralDir.size())); put32(b, uint32_t(a.directory));
  put16(b, unsigned(comment.size()));
  b += comment;
  return a;
}

// Some bytes that look like a cartridge: not all equal, so a wrong copy shows.
std::string rom_bytes(std::size_t n, unsigned seed = 1)
{
  // The same length and seed give the same bytes, so a test can call this again to get the
  // expected data, and a shorter result is the beginning of a longer one with the same seed.
  std::string s(n, '\0');
  uint32_t x = seed;
  for(std::size_t i = 0; i < n; ++i)
  {
    x = x * 1103515245u + 12345u;
    // In every 64 bytes the first 32 vary and the other 32 are 0xEA. The data therefore
    // compresses, but only moderately and evenly along its length, which the test that cuts a
    // stream at 60 % depends on.
    s[i] = char((i % 64 < 32) ? (x >> 16) : 0xEA);
  }
  return s;
}

// Returns void because ASSERT_TRUE needs that. A failure ends this function and marks the test as
// failed, but the caller runs on.
void write_bytes(const std::string& path, const std::string& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  ASSERT_TRUE(bool(out)) << path;
}

// A file that cannot be opened reads as an empty string.
std::string read_bytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> dir_entries(const std::string& dir)
{
  std::vector<std::string> names;
  if(DIR* d = opendir(dir.c_str()))
  {
    while(dirent* e = readdir(d))
      if(std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
        names.push_back(e->d_name);
    closedir(d);
  }
  // readdir promises no order, so the names are sorted to make results comparable.
  std::sort(names.begin(), names.end());
  return names;
}

// What the stand-in for the core's loader saw.
struct LoadRecord
{
  int calls = 0;
  int resets = 0;
  std::string path;
  std::string bytes;
  bool result = true;
};
// Global because the port's hooks are plain function pointers with no room for a context. SetUp
// puts it back to its defaults before each test of the fixture.
LoadRecord gLoad;

bool fake_load_rom(const char* path)
{
  ++gLoad.calls;
  gLoad.path = path;
  // The contents must be read during the call: load_rom removes an extracted file before it
  // returns, so a test could not look at it later.
  gLoad.bytes = read_bytes(path);
  return gLoad.result;
}

void fake_reset() { ++gLoad.resets; }

// Gives each test a temporary directory, blank settings and a core port that leads to the fakes
// above. The settings and the port are global to the program, so both are saved in SetUp and put
// back in TearDown.
class ZipLoad : public ::testing::Test
{
  protected:
    void SetUp() override
    {
      myDir = testpaths::makeTempDir("zip");
      // The home directory lies beneath the directory that takes the archives, so a listing of it
      // shows extracted files and leftovers but not the archives themselves.
      myHome = myDir + "/home";
      ASSERT_EQ(mkdir(myHome.c_str(), 0755), 0);
      mySaved = frontend_settings;
      std::memset(&frontend_settings, 0, sizeof(frontend_settings));
      copy_field(frontend_settings.home_dir, myHome.c_str());
      // Recognisable start values: a failed load must leave "before" alone, and a settings file
      // that is really read must replace the 60.
      copy_field(frontend_settings.game_name, "before");
      frontend_settings.atari_speed_limiter = 60;
      CorePort port = {};
      port.load_rom = fake_load_rom;
      port.reset = fake_reset;
      mySavedPort = set_core_port(port);
      gLoad = LoadRecord();
    }
    void TearDown() override
    {
      set_core_port(mySavedPort);
      frontend_settings = mySaved;
      testpaths::removeTree(myDir);
    }

    // Writes the archive and returns its path. Without a name it replaces the previous game.zip,
    // which the loops over cases make use of.
    std::string archive(const Archive& a, const char* name = "game.zip")
    {
      std::string path = myDir + "/" + name;
      write_bytes(path, a.bytes);
      return path;
    }

    // Lists and extracts the first member: the result code of the step that failed.
    int list_and_extract(const std::string& path, std::string* data = nullptr)
    {
      int rc = zip_list_roms(path.c_str());
      if(rc != ZIP_OK)
        return rc;
      std::string temp;
      // Taking the front relies on ZIP_OK meaning that at least one ROM was listed; an archive
      // without one gives ZIP_ERR_NO_ROM and has returned above.
      rc = zip_extract(path.c_str(), zip_members().front(), myHome.c_str(), temp);
      if(rc == ZIP_OK)
      {
        if(data)
          *data = read_bytes(temp);
        // Removed here, so that whatever a test later finds in the home directory was left behind
        // by the code under test.
        EXPECT_EQ(unlink(temp.c_str()), 0);
      }
      else
        EXPECT_TRUE(temp.empty());
      return rc;
    }

    std::string myDir, myHome;
    FrontendSettings mySaved;
    CorePort mySavedPort;
};

TEST(ZipExtension, LastFourCharactersOnlyWhenThereAreFour)
{
  // The edges are ".bin", which is exactly four characters and counts, "bin", which is too short,
  // and "gamebin", whose last four are "ebin" without a dot.
  struct Case { const char* name; bool rom; } cases[] = {
    { "game.bin", true }, { "GAME.A26", true }, { "x.Rom", true }, { ".bin", true },
    { "bin", false }, { "", false }, { "game.bin.txt", false }, { "game.zip", false },
    { "gamebin", false }, { "dir/Demo.a26", true },
  };
  for(const Case& c : cases)
    EXPECT_EQ(zip_has_rom_extension(c.name, std::strlen(c.name)), c.rom) << c.name;
  EXPECT_FALSE(zip_has_rom_extension(nullptr, 4));
}

TEST_F(ZipLoad, ListsOnlyMembersWithARomExtensionInOrder)
{
  Archive a = build_zip({ { "readme.txt", "hello" }, { "game.bin", rom_bytes(4096) },
                          { "dir/", "" }, { "Other.A26", rom_bytes(2048, 2), 0 }, { "bin", "x" } });
  ASSERT_EQ(zip_list_roms(archive(a).c_str()), ZIP_OK);
  ASSERT_EQ(zip_members().size(), 2u);
  EXPECT_EQ(zip_members()[0].name, "game.bin");
  EXPECT_EQ(zip_members()[0].method, 8);
  EXPECT_EQ(zip_members()[0].uncompressed_size, 4096u);
  // Index 1, because readme.txt is member 0 of the archive although it is not listed.
  EXPECT_EQ(zip_members()[0].local_offset, a.local[1]);
  EXPECT_EQ(zip_members()[1].name, "Other.A26");
  EXPECT_EQ(zip_members()[1].method, 0);

  // The listing before this one left two members, so the check after it also shows that a failed
  // listing clears the old result.
  EXPECT_EQ(zip_list_roms(archive(build_zip({ { "readme.txt", "x" }, { "a.zip", "y" } }), "none.zip").c_str()),
            ZIP_ERR_NO_ROM);
  EXPECT_TRUE(zip_members().empty());
}

TEST_F(ZipLoad, ExtractsStoredDeflatedDescribedAndCommentedMembers)
{
  const std::string rom = rom_bytes(8192);
  // The descriptor cases need the sizes from the central directory. In the signature case, a
  // search from the end of the file meets the "PK\5\6" in the 34-byte comment first; read as an
  // end record, its comment length would be "zz" = 0x7A7A = 31354 with only 12 bytes left. The
  // largest comment puts the real end record 22 + 65535 = 65557 bytes before the end of the file.
  struct Case { const char* what; Archive a; } cases[] = {
    { "deflated", build_zip({ { "g.bin", rom } }) },
    { "stored", build_zip({ { "g.bin", rom, 0 } }) },
    { "data descriptor", build_zip({ { "g.bin", rom, 8, true } }) },
    { "stored with descriptor", build_zip({ { "g.bin", rom, 0, true } }) },
    { "240-byte comment", build_zip({ { "g.bin", rom } }, std::string(240, 'c')) },
    { "comment holding an end signature", build_zip({ { "g.bin", rom } }, std::string("PK\5\6", 4) + std::string(30, 'z')) },
    { "largest comment", build_zip({ { "g.bin", rom } }, std::string(65535, 'q')) },
  };
  for(const Case& c : cases)
  {
    std::string data;
    EXPECT_EQ(list_and_extract(archive(c.a), &data), ZIP_OK) << c.what;
    // Compared inside EXPECT_TRUE so that a mismatch does not print thousands of binary bytes.
    EXPECT_TRUE(data == rom) << c.what;
  }
  EXPECT_TRUE(dir_entries(myHome).empty());
}

TEST_F(ZipLoad, SmallArchiveIsFoundWithoutA256ByteBlock)
{
  Archive a = build_zip({ { "t.bin", "tiny" } });
  // Guards the test's premise. Headers and names take 30 + 5 + 46 + 5 + 22 = 108 bytes, and the
  // four bytes of data add little.
  ASSERT_LT(a.bytes.size(), 256u);
  std::string data;
  EXPECT_EQ(list_and_extract(archive(a), &data), ZIP_OK);
  EXPECT_EQ(data, "tiny");
}

TEST_F(ZipLoad, TemporaryFileIsUniqueInTheHomeDirectoryAndKeepsTheExtension)
{
  std::string path = archive(build_zip({ { "Demo.A26", rom_bytes(100) } }));
  // A file of the user's with the old fixed name is neither overwritten nor removed.
  write_bytes(myHome + "/unzip.A26", "mine");
  ASSERT_EQ(zip_list_roms(path.c_str()), ZIP_OK);
  std::string t1, t2;
  ASSERT_EQ(zip_extract(path.c_str(), zip_members()[0], myHome.c_str(), t1), ZIP_OK);
  ASSERT_EQ(zip_extract(path.c_str(), zip_members()[0], myHome.c_str(), t2), ZIP_OK);
  EXPECT_NE(t1, t2);
  for(const std::string& t : { t1, t2 })
  {
    // rfind with position 0 can match at the start only, so this is a prefix test.
    EXPECT_EQ(t.rfind(myHome + "/unzip.", 0), 0u) << t;
    EXPECT_EQ(t.substr(t.size() - 4), ".A26") << t;
    EXPECT_EQ(read_bytes(t), rom_bytes(100));
    unlink(t.c_str());
  }
  EXPECT_EQ(read_bytes(myHome + "/unzip.A26"), "mine");
  // A target directory that does not exist is an extraction error, not a listing error.
  EXPECT_EQ(zip_extract(path.c_str(), zip_members()[0], (myDir + "/missing").c_str(), t1), ZIP_ERR_EXTRACT);
}

TEST_F(ZipLoad, MalformedArchivesGiveTheirCodeAndLeaveNothing)
{
  const std::string rom = rom_bytes(3000);
  // Builds a fresh archive per call, so one case's damage cannot reach the next.
  auto plain = [&] { return build_zip({ { "g.bin", rom } }); };
  // The code tells which step must notice the damage: ZIP_ERR_DIRECTORY comes from listing,
  // ZIP_ERR_EXTRACT from extracting a member that listed well. For the corrupt stream, the 0xFF
  // bytes start at +35, the first data byte; its low three bits, 111, announce a final block of
  // the reserved type 3, which inflate rejects.
  struct Case { const char* what; std::function<std::string()> make; int code; } cases[] = {
    { "empty file", [] { return std::string(); }, ZIP_ERR_DIRECTORY },
    { "shorter than an end record", [] { return std::string("PK\5\6 short", 11); }, ZIP_ERR_DIRECTORY },
    { "no end record", [&] { return rom; }, ZIP_ERR_DIRECTORY },
    { "no entries", [] { return build_zip({}).bytes; }, ZIP_ERR_DIRECTORY },
    { "entry count too high", [&] { Archive a = plain(); set16(a.bytes, a.end + 8, 5); set16(a.bytes, a.end + 10, 5); return a.bytes; }, ZIP_ERR_DIRECTORY },
    { "entry count beyond the headers", [&] { Archive a = build_zip({ { std::string(40, 'g') + ".bin", rom }, { std::string(40, 'h') + ".bin", rom } });
        // Two headers with 44-character names make a directory of 2 x (46 + 44) = 180 bytes. Three
        // minimal headers would need just 3 x 46 = 138, so a comparison with the directory's size
        // accepts the count, and only walking the headers shows that the third is absent.
        set16(a.bytes, a.end + 10, 3); return a.bytes; }, ZIP_ERR_DIRECTORY },
    { "name length 0xFFFF", [&] { Archive a = plain(); set16(a.bytes, a.central[0] + 28, 0xFFFF); return a.bytes; }, ZIP_ERR_DIRECTORY },
    { "extra length past the directory", [&] { Archive a = plain(); set16(a.bytes, a.central[0] + 30, 200); return a.bytes; }, ZIP_ERR_DIRECTORY },
    { "directory offset past the end", [&] { Archive a = plain(); set32(a.bytes, a.end + 16, 0x7FFFFFF0); return a.bytes; }, ZIP_ERR_DIRECTORY },
    { "directory size past the end record", [&] { Archive a = plain(); set32(a.bytes, a.end + 12, uint32_t(a.end)); return a.bytes; }, ZIP_ERR_DIRECTORY },
    { "directory size 0", [&] { Archive a = plain(); set32(a.bytes, a.end + 12, 0); return a.bytes; }, ZIP_ERR_DIRECTORY },
    { "bad central signature", [&] { Archive a = plain(); a.bytes[a.central[0] + 2] = 9; return a.bytes; }, ZIP_ERR_DIRECTORY },
    { "comment length past the end", [&] { Archive a = plain(); set16(a.bytes, a.end + 20, 5); return a.bytes; }, ZIP_ERR_DIRECTORY },
    { "local offset into the directory", [&] { Archive a = plain(); set32(a.bytes, a.central[0] + 42, uint32_t(a.directory)); return a.bytes; }, ZIP_ERR_DIRECTORY },
    { "bad local signature", [&] { Archive a = plain(); a.bytes[a.local[0] + 3] = 0; return a.bytes; }, ZIP_ERR_EXTRACT },
    { "local name length past the file", [&] { Archive a = plain(); set16(a.bytes, a.local[0] + 26, 0xFFFF); set16(a.bytes, a.local[0] + 28, 0xFFFF); return a.bytes; }, ZIP_ERR_EXTRACT },
    { "compressed size past the file", [&] { Archive a = plain(); set32(a.bytes, a.central[0] + 20, 0x00FFFFFF); return a.bytes; }, ZIP_ERR_EXTRACT },
    { "truncated deflate stream", [&] { Archive a = plain(); uint32_t n = uint32_t(a.directory - a.local[0] - 30 - 5);
        // n is the length of the stream: all bytes before the directory less the 30-byte header
        // and the 5-byte name. Half of it ends before the final block is complete.
        set32(a.bytes, a.central[0] + 20, n / 2); return a.bytes; }, ZIP_ERR_EXTRACT },
    { "corrupt deflate stream", [&] { Archive a = plain(); for(int i = 0; i < 8; ++i) a.bytes[a.local[0] + 35 + i] = char(0xFF); return a.bytes; }, ZIP_ERR_EXTRACT },
    { "wrong CRC", [&] { Archive a = plain(); set32(a.bytes, a.central[0] + 16, crc_of(rom) ^ 1); return a.bytes; }, ZIP_ERR_EXTRACT },
    { "declared size too small", [&] { Archive a = plain(); set32(a.bytes, a.central[0] + 24, 2999); return a.bytes; }, ZIP_ERR_EXTRACT },
    { "declared size too large", [&] { Archive a = plain(); set32(a.bytes, a.central[0] + 24, 3001); return a.bytes; }, ZIP_ERR_EXTRACT },
    { "unknown method", [&] { Archive a = plain(); set16(a.bytes, a.central[0] + 10, 12); return a.bytes; }, ZIP_ERR_EXTRACT },
    { "stored sizes disagree", [&] { Archive a = build_zip({ { "g.bin", rom, 0 } }); set32(a.bytes, a.central[0] + 24, 2000); return a.bytes; }, ZIP_ERR_EXTRACT },
    { "encrypted", [&] { Archive a = plain(); set16(a.bytes, a.central[0] + 8, 1); return a.bytes; }, ZIP_ERR_EXTRACT },
  };
  for(const Case& c : cases)
  {
    std::string path = myDir + "/bad.zip";
    write_bytes(path, c.make());
    EXPECT_EQ(list_and_extract(path), c.code) << c.what;
    EXPECT_TRUE(dir_entries(myHome).empty()) << c.what;
  }
  EXPECT_EQ(zip_list_roms((myDir + "/missing.zip").c_str()), ZIP_ERR_OPEN);
  EXPECT_EQ(zip_list_roms(myDir.c_str()), ZIP_ERR_OPEN);
  // Opening a FIFO for reading normally blocks until a writer comes. If that happened here, the
  // alarm signal would end the process instead of letting the run hang; alarm(0) below cancels it
  // for the tests that follow.
  alarm(60);  // a FIFO is refused at once, not waited on
  ASSERT_EQ(mkfifo((myDir + "/fifo.zip").c_str(), 0600), 0);
  EXPECT_EQ(zip_list_roms((myDir + "/fifo.zip").c_str()), ZIP_ERR_OPEN);
  EXPECT_EQ(load_rom((myDir + "/fifo.zip").c_str(), true), 1);
  alarm(0);
}

TEST_F(ZipLoad, MembersBeyondTheRomLimitAreCutLikePlainFiles)
{
  std::string big = rom_bytes(ZIP_ROM_LIMIT + 4000, 7);
  std::string data;
  EXPECT_EQ(list_and_extract(archive(build_zip({ { "big.bin", big } })), &data), ZIP_OK);
  EXPECT_TRUE(data == big.substr(0, ZIP_ROM_LIMIT));
  // The CRC is still checked over a whole member that fits.
  const std::string fits = big.substr(0, ZIP_ROM_LIMIT);
  // Exactly at the limit nothing is cut, so the whole member passes through the CRC check and one
  // flipped bit must be enough to refuse it.
  Archive a = build_zip({ { "fits.bin", fits } });
  set32(a.bytes, a.central[0] + 16, crc_of(fits) ^ 0x80000000u);
  EXPECT_EQ(list_and_extract(archive(a, "badcrc.zip")), ZIP_ERR_EXTRACT);
}

// A Moviecart movie plays from its file as long as it is: its member is copied whole,
// CRC checked.
TEST_F(ZipLoad, MoviesAreCopiedWholePastTheRomLimit)
{
  // More than twice the limit, so a copy that stopped at the limit would differ. The upper-case
  // name here and the lower-case one below must both be treated as movies.
  const std::string film = rom_bytes(2 * ZIP_ROM_LIMIT + 512, 5);
  for(int method : { 8, 0 })
  {
    std::string data;
    EXPECT_EQ(list_and_extract(archive(build_zip({ { "film.MVC", film, method } })), &data), ZIP_OK);
    EXPECT_TRUE(data == film) << method;
  }
  Archive bad = build_zip({ { "film.mvc", film } });
  set32(bad.bytes, bad.central[0] + 16, crc_of(film) ^ 1);
  EXPECT_EQ(list_and_extract(archive(bad, "badfilm.zip")), ZIP_ERR_EXTRACT);
}

// A longer member is inflated only as far as the kept part: what lies beyond it is
// never read (here the stream is cut short after 60 % of its bytes, and the CRC that
// would need all of it is wrong), so a member declaring gigabytes costs no more than one
// of 512 KiB.
TEST_F(ZipLoad, LongMembersAreInflatedOnlyAsFarAsTheKeptPart)
{
  const std::string big = rom_bytes(2 * ZIP_ROM_LIMIT, 9);
  for(int method : { 8, 0 })
  {
    Archive a = build_zip({ { "big.bin", big, method } });
    // The length of the member's stream: 30 bytes of header and 7 of the name "big.bin" come
    // before it.
    const uint32_t stream = uint32_t(a.directory - a.local[0] - 30 - 7);
    set32(a.bytes, a.central[0] + 16, 0x12345678);
    // Only the deflated member is shortened, because a stored one whose two sizes differ is
    // refused. The kept part is half of the data and so takes about half of the stream, which
    // leaves 60 % enough.
    if(method == 8)
      set32(a.bytes, a.central[0] + 20, stream / 10 * 6);
    std::string data;
    EXPECT_EQ(list_and_extract(archive(a, "long.zip"), &data), ZIP_OK) << method;
    EXPECT_TRUE(data == big.substr(0, ZIP_ROM_LIMIT)) << method;
  }
}

// Sizes no cartridge has, or no deflate stream of that length can produce, are refused
// before anything is inflated.
TEST_F(ZipLoad, AbsurdDeclaredSizesAreRefused)
{
  const std::string zeros(ZIP_MAX_DECLARED + 4096, '\0');
  Archive huge = build_zip({ { "zeros.bin", zeros } });
  // Zeros deflate so well that the archive stays small, so the refusal has to come from the size
  // the member declares.
  EXPECT_LT(huge.bytes.size(), 200000u);
  EXPECT_EQ(list_and_extract(archive(huge, "huge.zip")), ZIP_ERR_EXTRACT);
  EXPECT_TRUE(dir_entries(myHome).empty());

  Archive ratio = build_zip({ { "r.bin", rom_bytes(3000) } });
  set32(ratio.bytes, ratio.central[0] + 20, 100);
  // Deflate yields at most 1032 bytes per compressed byte. The declared size is 104233, one more
  // than even 101 compressed bytes could give (101 x 1032 = 104232), while the header claims 100.
  set32(ratio.bytes, ratio.central[0] + 24, 100 * 1032 + 1033);
  EXPECT_EQ(list_and_extract(archive(ratio, "ratio.zip")), ZIP_ERR_EXTRACT);
  EXPECT_TRUE(dir_entries(myHome).empty());
}

TEST_F(ZipLoad, ReadsAnArchiveWrittenByPythonsZipfile)
{
  std::string zip = myDir + "/py.zip";
  // Writing to a pipe makes zipfile use data descriptors.
  std::string cmd = "python3 -c \"import zipfile,sys\n"
                    "z=zipfile.ZipFile(sys.stdout.buffer,'w',zipfile.ZIP_DEFLATED)\n"
                    "z.writestr('notes.txt','n')\n"
                    "z.writestr('Space Game.a26',bytes(range(256))*16)\n"
                    "z.comment=b'made by python'\n"
                    "z.close()\" | cat > '" + zip + "'";
  // Needs python3 and a shell. The status is that of cat, the last command in the pipe, so a
  // failing script shows up at the listing below.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_EQ(zip_list_roms(zip.c_str()), ZIP_OK);
  ASSERT_EQ(zip_members().size(), 1u);
  // Confirms that the pipe really made zipfile write a descriptor; without it the test would not
  // cover that form.
  EXPECT_TRUE(zip_members()[0].flags & 0x0008);
  std::string expected;
  for(int r = 0; r < 16; ++r)
    for(int i = 0; i < 256; ++i)
      expected += char(i);
  std::string data;
  EXPECT_EQ(list_and_extract(zip, &data), ZIP_OK);
  EXPECT_TRUE(data == expected);
}

TEST_F(ZipLoad, LoadRomFromArchiveDerivesTheNameAndRemovesTheTemporaryFile)
{
  std::string rom = rom_bytes(4096, 3);
  std::string path = archive(build_zip({ { "readme.txt", "r" }, { "games/Demo.A26", rom } }));
  EXPECT_EQ(load_rom(path.c_str(), true), 0);
  EXPECT_EQ(gLoad.calls, 1);
  EXPECT_EQ(gLoad.resets, 1);
  EXPECT_TRUE(gLoad.bytes == rom);
  EXPECT_EQ(gLoad.path.rfind(myHome + "/unzip.", 0), 0u) << gLoad.path;
  // Both the directory "games/" and the extension are dropped from the member's name, and neither
  // the archive's name nor the temporary file's is used.
  EXPECT_STREQ(frontend_settings.game_name, "Demo");
  EXPECT_TRUE(dir_entries(myHome).empty());
}

TEST_F(ZipLoad, LoadRomLoadsTheGamesFilesAfterwards)
{
  ASSERT_TRUE(ensure_home_dirs());
  // One file ends its line with CR LF and the other with LF; both must be read. The names match
  // the game name "Pac" that load_rom derives from the ROM's path.
  write_bytes(myHome + "/set/Pac.set", "atari_speed_limiter=25\r\n");
  write_bytes(myHome + "/joy/Pac.joy", "atari_auto_fire_period=3\n");
  write_bytes(myDir + "/Pac.bin", rom_bytes(2048));
  EXPECT_EQ(load_rom((myDir + "/Pac.bin").c_str(), false), 0);
  // A plain ROM goes to the core under its own path, without a temporary copy.
  EXPECT_EQ(gLoad.path, myDir + "/Pac.bin");
  EXPECT_STREQ(frontend_settings.game_name, "Pac");
  EXPECT_EQ(frontend_settings.atari_speed_limiter, 25);
  EXPECT_EQ(frontend_settings.atari_auto_fire_period, 3);
}

TEST_F(ZipLoad, FailedLoadKeepsTheGameNameAndLeavesNoFile)
{
  std::string good = archive(build_zip({ { "Demo.bin", rom_bytes(512) } }), "good.zip");
  // First the core refuses a well extracted game: it is called once, but there is no reset, the
  // old name stays and the temporary file is still removed.
  gLoad.result = false;
  EXPECT_EQ(load_rom(good.c_str(), true), 1);
  EXPECT_EQ(gLoad.calls, 1);
  EXPECT_EQ(gLoad.resets, 0);
  EXPECT_STREQ(frontend_settings.game_name, "before");
  EXPECT_TRUE(dir_entries(myHome).empty());

  // Clears the count and makes the fake succeed again, so the failures that follow can only come
  // from the steps before the core.
  gLoad = LoadRecord();
  Archive bad = build_zip({ { "Demo.bin", rom_bytes(512) } });
  set32(bad.bytes, bad.central[0] + 16, 0);
  EXPECT_EQ(load_rom(archive(bad, "bad.zip").c_str(), true), 1);
  EXPECT_EQ(load_rom(archive(build_zip({ { "x.txt", "t" } }), "norom.zip").c_str(), true), 1);
  EXPECT_EQ(load_rom((myDir + "/nothing.zip").c_str(), true), 1);
  EXPECT_EQ(gLoad.calls, 0);   // the core never sees a partly written game
  EXPECT_STREQ(frontend_settings.game_name, "before");
  EXPECT_TRUE(dir_entries(myHome).empty());

  // For a plain file the failure comes from the core's loader, and the game name must survive that
  // as well.
  gLoad.result = false;
  EXPECT_EQ(load_rom((myDir + "/plain.bin").c_str(), false), 1);
  EXPECT_STREQ(frontend_settings.game_name, "before");
}

}  // namespace
