// vcsplay-artape: packs an assembled program into a Supercharger tape image.
//
//   vcsplay-artape [--config C] [--loads N,N,...] OUTPUT PROGRAM
//
// PROGRAM holds one or more 4 KB parts, each a load as it appears at $F000-$FFFF under
// configuration C (default $0D: RAM bank 0 at $F000, RAM bank 2 at $F800); its word at
// $FFFC is the load's start address. Part k becomes tape load k, numbered k or by the
// k-th number of --loads. Each load is 32 pages of 256 bytes and a 256-byte header:
//   0-1 start address, 2 configuration, 3 page count (16), 4 makes bytes 0-7 sum to
//   $55, 5 load number, 16 + j page j's bank (bits 0-1) and page in the bank (bits 2-4),
//   64 + j the byte that makes page j, its bank byte and itself sum to $55.
#include "FileReplacer.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const size_t kPartSize = 4096;
const size_t kLoadSize = 8448;
const size_t kHeader = 8192;  // header offset within a load

// Bank of the lower and upper segment for configuration bits 2-4 (3 = the BIOS).
const int kLayouts[8][2] = {
  { 2, 3 }, { 0, 3 }, { 2, 0 }, { 0, 2 }, { 2, 3 }, { 1, 3 }, { 2, 1 }, { 1, 2 },
};

void usage(std::ostream& out)
{
  out << "usage: vcsplay-artape [--config C] [--loads N,N,...] OUTPUT PROGRAM\n";
}

bool parseByte(const std::string& text, unsigned& value)
{
  if(text.empty())
    return false;
  char* end = nullptr;
  errno = 0;
  unsigned long v = std::strtoul(text.c_str(), &end, 0);
  if(*end != '\0' || errno != 0 || v > 0xFF)
    return false;
  value = unsigned(v);
  return true;
}

// One tape load from a 4 KB part.
std::vector<unsigned char> packLoad(const unsigned char* part, unsigned config, unsigned number)
{
  std::vector<unsigned char> load(kLoadSize, 0);
  unsigned char* header = load.data() + kHeader;
  const int* layout = kLayouts[(config >> 2) & 7];
  for(unsigned j = 0; j < 16; ++j)
  {
    const unsigned bank = unsigned(layout[j / 8]);
    const unsigned char info = (unsigned char)(bank | ((j % 8) << 2));
    std::memcpy(load.data() + 256 * j, part + 256 * j, 256);
    unsigned sum = info;
    for(unsigned i = 0; i < 256; ++i)
      sum += part[256 * j + i];
    header[16 + j] = info;
    header[64 + j] = (unsigned char)(0x55 - sum);
  }
  header[0] = part[0xFFC];
  header[1] = part[0xFFD];
  header[2] = (unsigned char)config;
  header[3] = 16;
  header[5] = (unsigned char)number;
  unsigned sum = 0;
  for(int i = 0; i < 8; ++i)
    sum += header[i];
  header[4] = (unsigned char)(0x55 - sum);
  return load;
}

}  // namespace

int main(int argc, char* argv[])
{
  unsigned config = 0x0D;
  std::vector<unsigned> numbers;
  std::vector<std::string> files;
  for(int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    if((arg == "--config" || arg == "--loads") && i + 1 >= argc)
    {
      std::cerr << "ERROR: " << arg << " needs a value" << std::endl;
      return 2;
    }
    if(arg == "--config")
    {
      if(!parseByte(argv[++i], config) || config > 0x1F)
      {
        std::cerr << "ERROR: bad configuration '" << argv[i] << "' (0-31)" << std::endl;
        return 2;
      }
    }
    else if(arg == "--loads")
    {
      std::string list = argv[++i];
      size_t start = 0;
      while(true)
      {
        const size_t comma = list.find(',', start);
        unsigned n = 0;
        if(!parseByte(list.substr(start, comma - start), n))
        {
          std::cerr << "ERROR: bad load number list '" << list << "'" << std::endl;
          return 2;
        }
        numbers.push_back(n);
        if(comma == std::string::npos)
          break;
        start = comma + 1;
      }
    }
    else if(arg == "--help" || arg == "-h")
    {
      usage(std::cout);
      return 0;
    }
    else if(!arg.empty() && arg[0] == '-')
    {
      std::cerr << "ERROR: unknown option '" << arg << "'" << std::endl;
      return 2;
    }
    else
      files.push_back(arg);
  }
  if(files.size() != 2)
  {
    usage(std::cerr);
    return 2;
  }
  if(kLayouts[(config >> 2) & 7][1] == 3)
  {
    std::cerr << "ERROR: configuration $" << std::hex << config
              << " maps the BIOS above $F800; a load needs RAM there" << std::endl;
    return 2;
  }

  std::ifstream in(files[1], std::ios::binary);
  std::vector<unsigned char> program((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
  if(!in.good() && !in.eof())
  {
    std::cerr << "ERROR: cannot read '" << files[1] << "'" << std::endl;
    return 1;
  }
  if(program.empty() || program.size() % kPartSize != 0)
  {
    std::cerr << "ERROR: '" << files[1] << "' holds " << program.size()
              << " bytes, not a whole number of 4096-byte loads" << std::endl;
    return 1;
  }
  const size_t parts = program.size() / kPartSize;
  if(!numbers.empty() && numbers.size() != parts)
  {
    std::cerr << "ERROR: " << numbers.size() << " load numbers for " << parts << " loads"
              << std::endl;
    return 2;
  }

  std::vector<unsigned char> tape;
  for(size_t k = 0; k < parts; ++k)
  {
    const unsigned number = numbers.empty() ? unsigned(k) : numbers[k];
    const std::vector<unsigned char> load = packLoad(program.data() + k * kPartSize, config, number);
    tape.insert(tape.end(), load.begin(), load.end());
  }

  // A failed run leaves no partial tape (and an old one whole).
  if(!FileReplacer::writeFile(files[0], std::string(tape.begin(), tape.end())))
  {
    std::cerr << "ERROR: cannot write '" << files[0] << "'" << std::endl;
    return 1;
  }
  return 0;
}
