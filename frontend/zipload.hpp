#ifndef ZIPLOAD_HPP
#define ZIPLOAD_HPP

// ROM loading, plain or from a ZIP archive, with the frontend's own small ZIP reader.
//
// Archive bytes are outside input: every signature, header, name and size is checked
// against the central directory and the file before it is used.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum
{
  ZIP_OK = 0,
  ZIP_ERR_OPEN = 13,       // the archive cannot be opened
  ZIP_ERR_DIRECTORY = 14,  // no end record, empty or malformed central directory
  ZIP_ERR_NO_ROM = 15,     // no member with a ROM extension
  ZIP_ERR_EXTRACT = 16     // temporary file, local header or member data unusable
};

// Largest image the core reads from a file; longer members are cut like plain files
// (inflated only that far), except Moviecart movies (.mvc), copied whole. A member
// declaring more than ZIP_MAX_DECLARED bytes (a movie excepted), or more than deflate
// can produce from its compressed size, is refused unread.
enum { ZIP_ROM_LIMIT = 524288 };
enum : uint32_t { ZIP_MAX_DECLARED = 64u << 20 };

// One listed member, as the central directory describes it.
struct ZipMember
{
  std::string name;
  uint32_t local_offset = 0;
  uint32_t compressed_size = 0;
  uint32_t uncompressed_size = 0;
  uint32_t crc32 = 0;
  uint16_t method = 0;
  uint16_t flags = 0;
};

// True when the last four characters of name are ".rom", ".a26", ".bin" or ".mvc" (any case):
// the core's rule (OSystem::isRomFileName), so both readers pick the same member.
bool zip_has_rom_extension(const char* name, std::size_t length);

// Lists the archive's ROM members into zip_members(). ZIP_OK or an error code.
int zip_list_roms(const char* archive);
const std::vector<ZipMember>& zip_members();

// Extracts member into a new file "<dir>/unzip.XXXXXX.<ext>" (created exclusively),
// verifying sizes and CRC-32. ZIP_OK with its path in temp_path, else ZIP_ERR_EXTRACT
// and no file left behind.
int zip_extract(const char* archive, const ZipMember& member, const char* dir, std::string& temp_path);

// Loads a ROM through the core (the CorePort): a plain file, or the first ROM member of an archive.
// On success the game name is derived, the console reset and the game's files loaded:
// 0. On failure 1, the game name is unchanged, and the on-screen message says why
// ("Can't load NAME (reason)"; what the core said still goes to the error stream).
int load_rom(const char* path, bool zip);

// The reason in what the core wrote when a game would not load: the last parenthesis of
// its first line ("... (file too short)"), else that line after "ERROR: ".
std::string load_failure_reason(const std::string& told);

#endif
