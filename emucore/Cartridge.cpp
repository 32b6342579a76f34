#include "Cartridge.hpp"

#include "Cartridge2K.hpp"
#include "Cartridge4K.hpp"
#include "CartridgeBF.hpp"
#include "CartridgeBFSC.hpp"
#include "CartridgeDF.hpp"
#include "CartridgeDFSC.hpp"
#include "CartridgeDPC.hpp"
#include "CartridgeEF.hpp"
#include "CartridgeEFSC.hpp"
#include "CartridgeF4.hpp"
#include "CartridgeF4SC.hpp"
#include "CartridgeF6.hpp"
#include "CartridgeF6SC.hpp"
#include "CartridgeF8.hpp"
#include "CartridgeF8SC.hpp"
#include "CartridgeFASC.hpp"
#include "Deserializer.hpp"
#include "Properties.hpp"
#include "Serializer.hpp"
#include "System.hpp"

#include <cstring>
#include <iostream>
#include <vector>

namespace {

template<class T> Cartridge* makeFixed(const uInt8* image, uInt32 size)
{
  return new T(image, size);
}

// The type names in the order the factory compares them. A scheme without a builder
// is not available in this build and is refused like an unknown name.
struct CartridgeType
{
  const char* name;
  Cartridge* (*create)(const uInt8* image, uInt32 size);
};

const CartridgeType ourTypes[] = {
  { "2K",   makeFixed<Cartridge2K> },
  { "3E",   nullptr },
  { "3F",   nullptr },
  { "4K",   makeFixed<Cartridge4K> },
  { "AR",   nullptr },
  { "DPC",  makeFixed<CartridgeDPC> },
  { "E0",   nullptr },
  { "E7",   nullptr },
  { "F4",   makeFixed<CartridgeF4> },
  { "F4SC", makeFixed<CartridgeF4SC> },
  { "F6",   makeFixed<CartridgeF6> },
  { "F6SC", makeFixed<CartridgeF6SC> },
  { "F8",   makeFixed<CartridgeF8> },
  { "F8SC", makeFixed<CartridgeF8SC> },
  { "FASC", makeFixed<CartridgeFASC> },
  { "FE",   nullptr },
  { "MC",   nullptr },
  { "MB",   nullptr },
  { "CV",   nullptr },
  { "UA",   nullptr },
  // Homebrew schemes of today's tool chains.
  { "EF",   makeFixed<CartridgeEF> },
  { "EFSC", makeFixed<CartridgeEFSC> },
  { "DF",   makeFixed<CartridgeDF> },
  { "DFSC", makeFixed<CartridgeDFSC> },
  { "BF",   makeFixed<CartridgeBF> },
  { "BFSC", makeFixed<CartridgeBFSC> },
};

// Bytes [0, h) equal bytes [h, 2h).
bool halvesEqual(const uInt8* image, uInt32 size, uInt32 h)
{
  return size >= 2 * h && std::memcmp(image, image + h, h) == 0;
}

// Bytes 1..255 all equal byte 0 (the erased RAM area of an SC image's first bank).
bool uniformStart(const uInt8* image, uInt32 size)
{
  if(size < 256)
    return false;
  for(uInt32 i = 1; i < 256; ++i)
    if(image[i] != image[0])
      return false;
  return true;
}

// "3F" when the image stores to $3F more than twice (then "3E" if it also stores to
// $3E more than twice), else `otherwise`.
const char* storesOr(const uInt8* image, uInt32 size, const char* otherwise)
{
  if(Cartridge::countStores(image, size, 0x3F) > 2)
    return Cartridge::countStores(image, size, 0x3E) > 2 ? "3E" : "3F";
  return otherwise;
}

// The four-character marker `text` anywhere in the image.
bool hasMarker(const uInt8* image, uInt32 size, const char* text)
{
  for(uInt32 i = 0; i + 4 <= size; ++i)
    if(std::memcmp(image + i, text, 4) == 0)
      return true;
  return false;
}

// Large homebrew images name their scheme: batari Basic writes "EFEF"/"EFSC" before the
// last bank's vectors, other tool chains "BFBF", "DFDF" and the SC forms somewhere in the
// image. Only images of the scheme's size count, so a marker that happens to be in an
// image of another size changes nothing. Returns null when no marker is found.
const char* markedHomebrewType(const uInt8* image, uInt32 size)
{
  static const struct { uInt32 size; const char* marker; const char* type; } ourMarkers[] = {
    { 65536, "EFSC", "EFSC" }, { 65536, "EFEF", "EF" },
    { 131072, "DFSC", "DFSC" }, { 131072, "DFDF", "DF" },
    { 262144, "BFSC", "BFSC" }, { 262144, "BFBF", "BF" },
  };
  for(const auto& m : ourMarkers)
    if(size == m.size && hasMarker(image, size, m.marker))
      return m.type;
  return nullptr;
}

}  // namespace

Cartridge* Cartridge::build(const uInt8* image, uInt32 size, const Properties& properties)
{
  if(!image)
    size = 0;
  string type = properties.get("Cartridge.Type");
  if(type == "AUTO-DETECT")
    type = autodetectType(image, size);

  for(const CartridgeType& t : ourTypes)
  {
    if(type == t.name)
    {
      if(t.create)
        return t.create(image, size);
      break;
    }
  }
  std::cerr << "ERROR: Invalid cartridge type " << type << " ..." << std::endl;
  return nullptr;
}

uInt32 Cartridge::countStores(const uInt8* image, uInt32 size, uInt8 second)
{
  uInt32 count = 0;
  if(!image || size < 2)
    return 0;
  for(uInt32 i = 0; i + 1 < size; ++i)
    if(image[i] == 0x85 && image[i + 1] == second)
      ++count;
  return count;
}

string Cartridge::autodetectType(const uInt8* image, uInt32 size)
{
  if(!image)
    size = 0;

  if(const char* marked = markedHomebrewType(image, size))
    return marked;
  if(size % 8448 == 0)
    return "AR";
  if(size == 2048 || halvesEqual(image, size, 2048))
    return "2K";
  if(size == 4096 || halvesEqual(image, size, 4096))
    return "4K";
  if(size == 8192 || halvesEqual(image, size, 8192))
    return storesOr(image, size, "F8");
  if(size == 10240 || size == 10495)
    return "DPC";
  if(size == 12288)
    return "FASC";
  if(size == 32768)
    return uniformStart(image, size) ? "F4SC" : storesOr(image, size, "F4");
  if(size == 65536)
    return storesOr(image, size, "MB");
  if(size == 131072)
    return storesOr(image, size, "MC");
  return uniformStart(image, size) ? "F6SC" : storesOr(image, size, "F6");
}

void Cartridge::copyImage(uInt8* dest, uInt32 destSize, const uInt8* image, uInt32 size)
{
  uInt32 n = image ? (size < destSize ? size : destSize) : 0;
  if(n > 0)
    std::memcpy(dest, image, n);
  // Missing ROM reads as zeros (like the zero-filled array of the MC scheme).
  std::memset(dest + n, 0, destSize - n);
}

void Cartridge::mapPages(uInt16 start, uInt16 end, uInt8* peekBase, uInt8* pokeBase,
                         uInt16 offsetMask)
{
  if(!mySystem)
    return;
  const uInt16 shift = mySystem->pageShift();
  const uInt32 pageSize = 1u << shift;
  const uInt32 pageBase = ~uInt32(mySystem->pageMask());
  PageAccess access;
  access.device = this;
  for(uInt32 address = start & pageBase; address < (end & pageBase); address += pageSize)
  {
    access.directPeekBase = peekBase ? peekBase + (address & offsetMask) : nullptr;
    access.directPokeBase = pokeBase ? pokeBase + (address & offsetMask) : nullptr;
    mySystem->setPageAccess(uInt16(address >> shift), access);
  }
}

bool Cartridge::saveBankRecord(Serializer& out, uInt16 numBanks, uInt16 bank,
                               const uInt8* ram, uInt32 ramSize)
{
  try
  {
    out.putString(name());
    if(numBanks > 0)
      out.putInt(bank);
    if(ramSize > 0)
    {
      out.putInt(int(ramSize));
      for(uInt32 i = 0; i < ramSize; ++i)
        out.putInt(ram[i]);
    }
  }
  catch(...)
  {
    std::cerr << "Unknown error in save state for '" << name() << "'" << std::endl;
    return false;
  }
  return true;
}

bool Cartridge::loadBankRecord(Deserializer& in, uInt16 numBanks, uInt16& bank,
                               uInt8* ram, uInt32 ramSize)
{
  try
  {
    if(in.getString() != name())
      return false;

    int loadedBank = 0;
    if(numBanks > 0)
    {
      loadedBank = in.getInt();
      if(loadedBank < 0 || loadedBank >= numBanks)
        return false;
    }
    // Everything is read into a scratch copy first, so a truncated or corrupt record
    // leaves the RAM as it was.
    std::vector<uInt8> loadedRam;
    if(ramSize > 0)
    {
      int count = in.getInt();
      if(count != int(ramSize))
        return false;
      loadedRam.resize(ramSize);
      for(uInt32 i = 0; i < ramSize; ++i)
      {
        int v = in.getInt();
        if(v < 0 || v > 0xFF)
          return false;
        loadedRam[i] = uInt8(v);
      }
      std::memcpy(ram, loadedRam.data(), ramSize);
    }
    bank = uInt16(loadedBank);
  }
  catch(...)
  {
    std::cerr << "Unknown error in load state for '" << name() << "'" << std::endl;
    return false;
  }
  return true;
}
