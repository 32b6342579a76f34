#include "NullDevice.hpp"

#include <iostream>

void NullDevice::install(System& system)
{
  mySystem = &system;
}

// The messages print addresses in hex; the stream's format is restored afterwards so
// later messages are not affected.
uInt8 NullDevice::peek(uInt16 address)
{
  std::ios_base::fmtflags saved = std::cerr.flags();
  std::cerr << "NullDevice: peek(" << std::hex << address << ")" << std::endl;
  std::cerr.flags(saved);
  return 0;
}

void NullDevice::poke(uInt16 address, uInt8 value)
{
  std::ios_base::fmtflags saved = std::cerr.flags();
  std::cerr << "NullDevice: poke(" << std::hex << address << "," << char(value) << ")" << std::endl;
  std::cerr.flags(saved);
}
