#ifndef SINGLE_STEP_HPP
#define SINGLE_STEP_HPP

#include <cstdint>
#include <string>
#include <vector>

// Reader of the single-instruction CPU test files (testdata/cpu/singlestep/XX.bin.xz):
// per case a name, the state before and after one instruction, and every bus cycle.
namespace singlestep {

struct RamByte
{
  uint16_t address;
  uint8_t value;
};

struct State
{
  uint16_t pc;
  uint8_t s, a, x, y, p;
  std::vector<RamByte> ram;
};

struct Cycle
{
  uint16_t address;
  uint8_t value;
  bool write;
};

struct Case
{
  std::string name;
  State initial;
  State final;
  std::vector<Cycle> cycles;
};

// Path of the file for one opcode.
std::string opcodeFile(int opcode);

// Decompresses (with the xz tool) and parses a file. False with `error` set when the
// file is missing, cannot be decompressed or is malformed.
bool readCases(const std::string& path, std::vector<Case>& cases, std::string& error);

// Parses decompressed bytes.
bool parseCases(const std::vector<uint8_t>& bytes, std::vector<Case>& cases, std::string& error);

}  // namespace singlestep

#endif
