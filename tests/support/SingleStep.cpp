/*
 * Loads CPU test cases, each with an initial state, a final state and the bus cycles between them,
 * from one xz file per opcode. readCases unpacks a file into memory through a pipe, and parseCases
 * then walks the bytes with a Reader that only moves forward. Failures return false and leave a
 * message in error.
 */
#include "SingleStep.hpp"

#include "TestPaths.hpp"

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace singlestep {

// Only the low eight bits count: 0xA9 gives a9.bin.xz.
std::string opcodeFile(int opcode)
{
  char name[16];
  std::snprintf(name, sizeof(name), "%02x.bin.xz", opcode & 0xFF);
  return testpaths::testdata(std::string("cpu/singlestep/") + name);
}

namespace {

// Keeps a reference to the bytes, so the vector must outlive the reader. Reads past the end return
// false.
class Reader
{
  public:
    explicit Reader(const std::vector<uint8_t>& bytes) : myBytes(bytes) {}
    bool atEnd() const { return myPos >= myBytes.size(); }
    bool u8(uint8_t& v)
    {
      if(myPos >= myBytes.size())
        return false;
      v = myBytes[myPos++];
      return true;
    }
    bool u16(uint16_t& v)   // big-endian
    {
      uint8_t hi, lo;
      if(!u8(hi) || !u8(lo))
        return false;
      v = uint16_t((hi << 8) | lo);
      return true;
    }
    bool text(std::string& s, size_t n)
    {
      if(myPos + n > myBytes.size())
        return false;
      s.assign(reinterpret_cast<const char*>(&myBytes[myPos]), n);
      // Cuts the fixed-width field at its first zero byte, while the position still moves by all n
      // bytes.
      s = s.substr(0, s.find('\0'));
      myPos += n;
      return true;
    }
    size_t position() const { return myPos; }

  private:
    const std::vector<uint8_t>& myBytes;
    size_t myPos = 0;
};

bool readState(Reader& r, State& s)
{
  uint8_t count;
  if(!r.u16(s.pc) || !r.u8(s.s) || !r.u8(s.a) || !r.u8(s.x) || !r.u8(s.y) || !r.u8(s.p) || !r.u8(count))
    return false;
  // The count is one byte, so a state lists at most 255 RAM entries of three bytes each.
  s.ram.resize(count);
  for(RamByte& b : s.ram)
    if(!r.u16(b.address) || !r.u8(b.value))
      return false;
  return true;
}

}  // namespace

bool parseCases(const std::vector<uint8_t>& bytes, std::vector<Case>& cases, std::string& error)
{
  Reader r(bytes);
  cases.clear();
  while(!r.atEnd())
  {
    Case c;
    uint8_t count;
    if(!r.text(c.name, 10) || !readState(r, c.initial) || !readState(r, c.final) || !r.u8(count))
    {
      error = "truncated case at byte " + std::to_string(r.position());
      return false;
    }
    c.cycles.resize(count);
    for(Cycle& cycle : c.cycles)
    {
      uint8_t kind;
      // A kind other than r or w is treated as damaged data.
      if(!r.u16(cycle.address) || !r.u8(cycle.value) || !r.u8(kind) || (kind != 'r' && kind != 'w'))
      {
        error = "bad cycle at byte " + std::to_string(r.position());
        return false;
      }
      cycle.write = kind == 'w';
    }
    cases.push_back(std::move(c));
  }
  return true;
}

bool readCases(const std::string& path, std::vector<Case>& cases, std::string& error)
{
  if(access(path.c_str(), R_OK) != 0)
  {
    error = "cannot read " + path;
    return false;
  }
  // Single quotes keep the path a single word; the test data path has no quotes.
  if(path.find('\'') != std::string::npos)
  {
    error = "unsupported path " + path;
    return false;
  }
  const std::string command = "xz -dc '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if(!pipe)
  {
    error = "cannot run " + command;
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t n;
  while((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  // xz reports damaged input through its exit status, so the bytes are parsed only after it is
  // known to be 0.
  const int status = pclose(pipe);
  if(status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
  {
    error = command + " failed";
    return false;
  }
  return parseCases(bytes, cases, error);
}

}  // namespace singlestep
