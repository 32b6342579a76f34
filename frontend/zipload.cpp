#include "zipload.hpp"

#include "OSystem.hpp"
#include "RegularFile.hpp"
#include "core_port.hpp"
#include "frontend.hpp"
#include "gamefiles.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

const uint32_t kEndSignature = 0x06054b50;      // "PK\5\6"
const uint32_t kCentralSignature = 0x02014b50;  // "PK\1\2"
const uint32_t kLocalSignature = 0x04034b50;    // "PK\3\4"
const std::size_t kEndRecordSize = 22;
const std::size_t kCentralHeaderSize = 46;
const std::size_t kLocalHeaderSize = 30;
// An end record is followed by at most a 65535-byte comment.
const std::size_t kTailSearch = kEndRecordSize + 65535;
// Central directories larger than this are not archives of cartridges.
const uint32_t kMaxDirectory = 16u << 20;
const std::size_t kChunk = 16384;

std::vector<ZipMember> gMembers;

uint16_t rd16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t rd32(const uint8_t* p)
{
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Closes a descriptor on every path out of a function.
struct Fd
{
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() { if(fd >= 0) ::close(fd); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// Exactly n bytes at offset, or false.
bool read_at(int fd, uint64_t offset, void* buffer, std::size_t n)
{
  uint8_t* out = static_cast<uint8_t*>(buffer);
  while(n > 0)
  {
    ssize_t got = ::pread(fd, out, n, off_t(offset));
    if(got < 0 && errno == EINTR)
      continue;
    if(got <= 0)
      return false;
    out += got;
    offset += uint64_t(got);
    n -= std::size_t(got);
  }
  return true;
}

bool write_all(int fd, const uint8_t* data, std::size_t n)
{
  while(n > 0)
  {
    ssize_t put = ::write(fd, data, n);
    if(put < 0 && errno == EINTR)
      continue;
    if(put <= 0)
      return false;
    data += put;
    n -= std::size_t(put);
  }
  return true;
}

// A regular file opened for reading (never waiting on a FIFO or device), with its size.
bool open_archive(const char* path, int& fd, uint64_t& size)
{
  fd = RegularFile::open(path);
  if(fd < 0)
    return false;
  struct stat st;
  if(::fstat(fd, &st) != 0 || st.st_size < 0)
  {
    ::close(fd);
    fd = -1;
    return false;
  }
  size = uint64_t(st.st_size);
  return true;
}

// Copies the member's bytes (stored or inflated) to out, verifying them against the
// central directory. Only the first ZIP_ROM_LIMIT bytes are kept, and a longer member is
// read no further than that: its CRC covers bytes never inflated, so for such a member
// the check is only that the kept part inflates (or reads) cleanly and in full.
bool copy_member(int in, uint64_t data_offset, const ZipMember& m, int out)
{
  // A Moviecart movie plays from its file as long as it is: copied whole.
  const bool movie = m.name.size() >= 4 && strcasecmp(m.name.c_str() + m.name.size() - 4, ".mvc") == 0;
  // Deflate cannot expand data more than 1032 times; a directory claiming more (or a
  // member far larger than any cartridge) describes a bomb, refused before inflating.
  if((!movie && m.uncompressed_size > ZIP_MAX_DECLARED) ||
     (m.method == 8 && uint64_t(m.uncompressed_size) > uint64_t(m.compressed_size) * 1032 + 1032))
    return false;
  const uint64_t limit = movie ? UINT64_MAX : uint64_t(ZIP_ROM_LIMIT);
  const bool cut = m.uncompressed_size > limit;
  std::vector<uint8_t> input(kChunk), output(kChunk);
  uint32_t crc = uint32_t(crc32(0L, Z_NULL, 0));
  uint64_t produced = 0;
  bool kept = false;   // a cut member has all of its kept part
  auto emit = [&](const uint8_t* bytes, std::size_t n) -> bool {
    if(produced + n > m.uncompressed_size)
      return false;  // more data than the directory declares
    if(!cut)
      crc = uint32_t(crc32(crc, bytes, uInt(n)));
    if(produced < limit)
    {
      std::size_t keep = std::size_t(std::min<uint64_t>(n, limit - produced));
      if(!write_all(out, bytes, keep))
        return false;
    }
    produced += n;
    kept = cut && produced >= limit;
    return true;
  };

  uint64_t remaining = m.compressed_size;
  uint64_t position = data_offset;
  if(m.method == 0)
  {
    if(m.compressed_size != m.uncompressed_size)
      return false;
    while(remaining > 0 && !kept)
    {
      std::size_t n = std::size_t(std::min<uint64_t>(remaining, kChunk));
      if(!read_at(in, position, input.data(), n) || !emit(input.data(), n))
        return false;
      position += n;
      remaining -= n;
    }
  }
  else if(m.method == 8)
  {
    z_stream zs;
    std::memset(&zs, 0, sizeof(zs));
    if(inflateInit2(&zs, -MAX_WBITS) != Z_OK)
      return false;
    bool ended = false, failed = false, outputFull = false;
    while(!ended && !failed && !kept)
    {
      // A call that filled the output may hold more output without new input.
      if(zs.avail_in == 0 && !outputFull)
      {
        if(remaining == 0)
        {
          failed = true;  // input used up before the end of the stream: truncated
          break;
        }
        std::size_t n = std::size_t(std::min<uint64_t>(remaining, kChunk));
        if(!read_at(in, position, input.data(), n))
        {
          failed = true;
          break;
        }
        position += n;
        remaining -= n;
        zs.next_in = input.data();
        zs.avail_in = uInt(n);
      }
      zs.next_out = output.data();
      zs.avail_out = uInt(output.size());
      int rc = inflate(&zs, Z_NO_FLUSH);
      std::size_t got = output.size() - zs.avail_out;
      outputFull = zs.avail_out == 0;
      if(got > 0 && !emit(output.data(), got))
        failed = true;
      else if(rc == Z_STREAM_END)
        ended = true;
      else if(rc != Z_OK && !(rc == Z_BUF_ERROR && zs.avail_in == 0))
        failed = true;  // corrupt data, or no progress with input left
    }
    inflateEnd(&zs);
    if(failed)
      return false;
  }
  else
    return false;  // a method this reader does not know

  if(cut)
    return kept;
  return produced == m.uncompressed_size && crc == m.crc32;
}

}  // namespace

bool zip_has_rom_extension(const char* name, std::size_t length)
{
  return OSystem::isRomFileName(name, length);
}

const std::vector<ZipMember>& zip_members()
{
  return gMembers;
}

int zip_list_roms(const char* archive)
{
  gMembers.clear();
  int raw = -1;
  uint64_t size = 0;
  if(!archive || !open_archive(archive, raw, size))
    return ZIP_ERR_OPEN;
  Fd fd(raw);
  if(size < kEndRecordSize)
    return ZIP_ERR_DIRECTORY;

  std::size_t tailLength = std::size_t(std::min<uint64_t>(size, kTailSearch));
  uint64_t tailStart = size - tailLength;
  std::vector<uint8_t> tail(tailLength);
  if(!read_at(fd.fd, tailStart, tail.data(), tailLength))
    return ZIP_ERR_DIRECTORY;

  // The end record nearest the end of the file whose comment fits and which lists entries.
  bool found = false;
  uint32_t entries = 0, dirSize = 0, dirOffset = 0;
  uint64_t recordAt = 0;
  for(std::size_t pos = tailLength - kEndRecordSize + 1; pos-- > 0; )
  {
    const uint8_t* r = tail.data() + pos;
    if(rd32(r) != kEndSignature)
      continue;
    uint64_t at = tailStart + pos;
    if(at + kEndRecordSize + rd16(r + 20) > size)
      continue;
    if(rd16(r + 10) == 0)
      continue;
    entries = rd16(r + 10);
    dirSize = rd32(r + 12);
    dirOffset = rd32(r + 16);
    recordAt = at;
    found = true;
    break;
  }
  if(!found || dirSize == 0 || dirSize > kMaxDirectory)
    return ZIP_ERR_DIRECTORY;
  // The directory lies before its end record and holds at least the fixed headers.
  if(uint64_t(dirOffset) + dirSize > recordAt || uint64_t(entries) * kCentralHeaderSize > dirSize)
    return ZIP_ERR_DIRECTORY;

  std::vector<uint8_t> dir(dirSize);
  if(!read_at(fd.fd, dirOffset, dir.data(), dirSize))
    return ZIP_ERR_DIRECTORY;

  std::vector<ZipMember> found_members;
  std::size_t p = 0;
  for(uint32_t i = 0; i < entries; ++i)
  {
    if(dirSize - p < kCentralHeaderSize)
      return ZIP_ERR_DIRECTORY;
    const uint8_t* h = dir.data() + p;
    if(rd32(h) != kCentralSignature)
      return ZIP_ERR_DIRECTORY;
    std::size_t nameLength = rd16(h + 28);
    std::size_t total = kCentralHeaderSize + nameLength + rd16(h + 30) + rd16(h + 32);
    if(total > dirSize - p)
      return ZIP_ERR_DIRECTORY;
    const char* name = reinterpret_cast<const char*>(h + kCentralHeaderSize);
    if(zip_has_rom_extension(name, nameLength) && !std::memchr(name, 0, nameLength))
    {
      ZipMember m;
      m.name.assign(name, nameLength);
      m.flags = rd16(h + 8);
      m.method = rd16(h + 10);
      m.crc32 = rd32(h + 16);
      m.compressed_size = rd32(h + 20);
      m.uncompressed_size = rd32(h + 24);
      m.local_offset = rd32(h + 42);
      // A member's local header and data lie before the directory.
      if(uint64_t(m.local_offset) + kLocalHeaderSize > dirOffset)
        return ZIP_ERR_DIRECTORY;
      found_members.push_back(std::move(m));
    }
    p += total;
  }
  if(found_members.empty())
    return ZIP_ERR_NO_ROM;
  gMembers = std::move(found_members);
  return ZIP_OK;
}

int zip_extract(const char* archive, const ZipMember& member, const char* dir, std::string& temp_path)
{
  temp_path.clear();
  if(!archive || !dir || !zip_has_rom_extension(member.name.c_str(), member.name.size()))
    return ZIP_ERR_EXTRACT;
  // Encrypted members cannot be read.
  if(member.flags & 0x0001)
    return ZIP_ERR_EXTRACT;

  const std::string extension = member.name.substr(member.name.size() - 3);
  std::string name = std::string(dir) + "/unzip.XXXXXX." + extension;
  std::vector<char> templ(name.begin(), name.end());
  templ.push_back('\0');
  int out = ::mkstemps(templ.data(), int(extension.size() + 1));
  if(out < 0)
    return ZIP_ERR_EXTRACT;
  name.assign(templ.data());

  bool ok = false;
  {
    int raw = -1;
    uint64_t size = 0;
    if(open_archive(archive, raw, size))
    {
      Fd in(raw);
      uint8_t header[kLocalHeaderSize];
      uint64_t at = member.local_offset;
      if(at + kLocalHeaderSize <= size && read_at(in.fd, at, header, sizeof(header)) &&
         rd32(header) == kLocalSignature)
      {
        uint64_t data = at + kLocalHeaderSize + rd16(header + 26) + rd16(header + 28);
        if(data + member.compressed_size <= size)
          ok = copy_member(in.fd, data, member, out);
      }
    }
  }
  if(::close(out) != 0)
    ok = false;
  if(!ok)
  {
    ::unlink(name.c_str());
    return ZIP_ERR_EXTRACT;
  }
  temp_path = name;
  return ZIP_OK;
}

std::string load_failure_reason(const std::string& told)
{
  const std::string first = told.substr(0, told.find('\n'));
  const std::size_t open = first.rfind(" ("), close = first.rfind(')');
  if(open != std::string::npos && close != std::string::npos && close > open)
    return first.substr(open + 2, close - open - 2);
  if(first.compare(0, 7, "ERROR: ") == 0)
  {
    std::string reason = first.substr(7);
    if(reason.size() > 4 && reason.compare(reason.size() - 4, 4, " ...") == 0)
      reason.erase(reason.size() - 4);
    return reason;
  }
  return "not a game image";
}

namespace {

// The player is told why a game did not load, over the menu or the game.
int refused(const char* path, const std::string& reason)
{
  std::string name = path;
  name.erase(0, name.rfind('/') + 1);
  osd_message(("Can't load " + name + " (" + reason + ")").c_str());
  return 1;
}

// The core's load, its words kept for the reason and passed on to the error stream.
bool core_load(const char* file, std::string& reason)
{
  std::ostringstream told;
  std::streambuf* old = std::cerr.rdbuf(told.rdbuf());
  const bool loaded = core_port().load_rom(file);
  std::cerr.rdbuf(old);
  std::cerr << told.str();
  if(!loaded)
    reason = load_failure_reason(told.str());
  return loaded;
}

}  // namespace

int load_rom(const char* path, bool zip)
{
  if(!path || !*path)
    return 1;
  std::string name, reason;
  bool loaded = false;
  if(zip)
  {
    if(zip_list_roms(path) != ZIP_OK || zip_members().empty())
      return refused(path, "no game in the archive");
    const ZipMember member = zip_members().front();
    std::string temp;
    if(zip_extract(path, member, frontend_settings.home_dir, temp) != ZIP_OK)
      return refused(path, "the archive cannot be unpacked");
    loaded = core_load(temp.c_str(), reason);
    ::unlink(temp.c_str());
    name = member.name;
  }
  else
  {
    loaded = core_load(path, reason);
    name = path;
  }
  if(!loaded)
    return refused(path, reason);

  // The name changes only once the game is running.
  std::size_t slash = name.rfind('/');
  if(slash != std::string::npos)
    name.erase(0, slash + 1);
  std::size_t dot = name.rfind('.');
  if(dot != std::string::npos)
    name.erase(dot);
  remember_global_choices();
  if(char* full = ::realpath(path, nullptr))
  {
    remember_recent_game(full);
    std::free(full);
  }
  derive_game_name(name.c_str());
  core_port().reset();
  load_game_files_after_rom();
  return 0;
}
