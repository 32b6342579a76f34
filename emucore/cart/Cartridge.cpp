#include "Cartridge.hpp"

#include "Cartridge0840.hpp"
#include "Cartridge2K.hpp"
#include "Cartridge3EPlus.hpp"
#include "Cartridge3E.hpp"
#include "Cartridge3F.hpp"
#include "Cartridge4K.hpp"
#include "Cartridge4KSC.hpp"
#include "CartridgeAR.hpp"
#include "CartridgeBF.hpp"
#include "CartridgeBFSC.hpp"
#include "CartridgeCDFJ.hpp"
#include "CartridgeCM.hpp"
#include "CartridgeCV.hpp"
#include "CartridgeDF.hpp"
#include "CartridgeDFSC.hpp"
#include "CartridgeDPC.hpp"
#include "CartridgeDPCPlus.hpp"
#include "CartridgeE0.hpp"
#include "CartridgeE7.hpp"
#include "CartridgeEF.hpp"
#include "CartridgeEFSC.hpp"
#include "CartridgeF4.hpp"
#include "CartridgeF4SC.hpp"
#include "CartridgeF6.hpp"
#include "CartridgeF6SC.hpp"
#include "CartridgeF8.hpp"
#include "CartridgeF8SC.hpp"
#include "CartridgeFASC.hpp"
#include "CartridgeFE.hpp"
#include "CartridgeMB.hpp"
#include "CartridgeMC.hpp"
#include "CartridgeMVC.hpp"
#include "CartridgeMultiGame.hpp"
#include "CartridgeSB.hpp"
#include "CartridgeSignatures.hpp"
#include "CartridgeUA.hpp"
#include "CartridgeWD.hpp"
#include "CartridgeX07.hpp"
#include "Properties.hpp"
#include "StateRecord.hpp"
#include "System.hpp"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <vector>

namespace {

template<class T> Cartridge* makeFixed(const uInt8* image, uInt32 size)
{
  return new T(image, size);
}

// Schemes whose image has one size: another size is refused with the reason, never
// cut or padded into something that would only show garbage.
template<class T> Cartridge* makeSized(const uInt8* image, uInt32 size)
{
  if(size != T::kImageSize)
  {
    std::cerr << "ERROR: a " << T::kTypeName << " cartridge image has " << T::kImageSize
              << " bytes; this one has " << size << std::endl;
    return nullptr;
  }
  return new T(image, size);
}

template<CartridgeCDFJ::Version V> Cartridge* makeCdf(const uInt8* image, uInt32 size)
{
  return CartridgeCDFJ::create(image, size, V);
}

template<uInt32 Games> Cartridge* makeMultiGame(const uInt8* image, uInt32 size)
{
  return CartridgeMultiGame::create(image, size, Games);
}

Cartridge* makeTVBoy(const uInt8* image, uInt32 size)
{
  return CartridgeMultiGame::createTVBoy(image, size);
}

// The MC array holds 128 KB: a longer image (possible through a property file naming
// the type) is refused rather than cut.
Cartridge* makeMC(const uInt8* image, uInt32 size)
{
  if(size > CartridgeMC::kMaxImageSize)
  {
    std::cerr << "ERROR: MC cartridge image of " << size << " bytes is larger than "
              << CartridgeMC::kMaxImageSize << " bytes ..." << std::endl;
    return nullptr;
  }
  return new CartridgeMC(image, size);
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
  { "3E",   makeFixed<Cartridge3E> },
  { "3F",   makeFixed<Cartridge3F> },
  { "4K",   makeFixed<Cartridge4K> },
  { "AR",   CartridgeAR::create },
  { "DPC",  makeFixed<CartridgeDPC> },
  { "E0",   makeFixed<CartridgeE0> },
  { "E7",   makeFixed<CartridgeE7> },
  { "F4",   makeFixed<CartridgeF4> },
  { "F4SC", makeFixed<CartridgeF4SC> },
  { "F6",   makeFixed<CartridgeF6> },
  { "F6SC", makeFixed<CartridgeF6SC> },
  { "F8",   makeFixed<CartridgeF8> },
  { "F8SC", makeFixed<CartridgeF8SC> },
  { "FASC", makeFixed<CartridgeFASC> },
  { "FE",   makeFixed<CartridgeFE> },
  { "MC",   makeMC },
  { "MB",   makeFixed<CartridgeMB> },
  { "CV",   makeFixed<CartridgeCV> },
  { "UA",   makeFixed<CartridgeUA> },
  // Homebrew schemes of today's tool chains.
  { "EF",   makeFixed<CartridgeEF> },
  { "EFSC", makeFixed<CartridgeEFSC> },
  { "DF",   makeFixed<CartridgeDF> },
  { "DFSC", makeFixed<CartridgeDFSC> },
  { "BF",   makeFixed<CartridgeBF> },
  { "BFSC", makeFixed<CartridgeBFSC> },
  { "DPC+", makeFixed<CartridgeDPCPlus> },
  { "SB",   makeFixed<CartridgeSB> },
  { "3E+",  makeFixed<Cartridge3EPlus> },
  { "CDFJ", makeFixed<CartridgeCDFJ> },
  { "CDFJ+", makeCdf<CartridgeCDFJ::Version::CDFJPlus> },
  { "CDF",  makeCdf<CartridgeCDFJ::Version::CDF> },
  // Classic schemes of few games each.
  { "X07",  makeSized<CartridgeX07> },
  { "WD",   makeSized<CartridgeWD> },
  { "0840", makeSized<Cartridge0840> },
  { "4KSC", makeSized<Cartridge4KSC> },
  { "CM",   makeSized<CartridgeCM> },
  // Multi-game cartridges switched by power cycles.
  { "2IN1",   makeMultiGame<2> },
  { "4IN1",   makeMultiGame<4> },
  { "8IN1",   makeMultiGame<8> },
  { "16IN1",  makeMultiGame<16> },
  { "32IN1",  makeMultiGame<32> },
  { "64IN1",  makeMultiGame<64> },
  { "128IN1", makeMultiGame<128> },
  { "TVBOY",  makeTVBoy },
  // A movie file played by the cartridge's own kernel.
  { "MVC",    CartridgeMVC::create },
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

// "3F" or "3E" when the image switches with stores to $3F/$3E, else `otherwise`.
const char* storesOr(const uInt8* image, uInt32 size, const char* otherwise)
{
  const char* stores = CartridgeSignatures::bankStores(image, size);
  return stores ? stores : otherwise;
}

// The marker `text` anywhere in the image's first `size` bytes.
// The first place at or after `from` where `text` (n bytes) starts, or null. memchr
// finds the candidates, so a scan of a large image stays quick.
const uInt8* findText(const uInt8* from, const uInt8* end, const char* text, uInt32 n)
{
  while(from && end - from >= std::ptrdiff_t(n))
  {
    from = static_cast<const uInt8*>(std::memchr(from, text[0], size_t(end - from) - n + 1));
    if(!from || std::memcmp(from, text, n) == 0)
      return from;
    ++from;
  }
  return nullptr;
}

bool hasMarker(const uInt8* image, uInt32 size, const char* text)
{
  return size > 0 && findText(image, image + size, text, uInt32(std::strlen(text))) != nullptr;
}

// Large homebrew images name their scheme: batari Basic writes "EFEF"/"EFSC" before the
// last bank's vectors, other tool chains "BFBF", "DFDF" and the SC forms somewhere in the
// image; a DPC+ image's ARM driver names the scheme. Only images of the scheme's size
// count, so a marker that happens to be in an image of another size changes nothing.
// Returns null when no marker is found.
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
  // The ARM driver of a DPC+ image names itself in its first 3 KB.
  if(size == 32768 && hasMarker(image, 0x0C00, "DPC+"))
    return "DPC+";
  // So does a CDFJ driver (in its first 2 KB); the CDFJ+ driver's "PLUSCDFJ" is another
  // scheme.
  if(size == 32768 && hasMarker(image, 0x0800, "CDFJ") && !hasMarker(image, 0x0800, "PLUSCDFJ"))
    return "CDFJ";
  // 3E+ images carry their designer's mark.
  if(size <= 65536 && hasMarker(image, size, "TJ3E"))
    return "3E+";
  return nullptr;
}

// Superbanking images leave no mark, but switch with reads of $0800 + bank: count the
// absolute LDA/BIT of those hot spots ($08 high byte, low byte below the bank count).
// A random 128 KB image holds such a triplet about once, a game one per bank or more.
bool switchesBySuperbankReads(const uInt8* image, uInt32 size)
{
  const uInt32 banks = size >> 12;
  uInt32 count = 0;
  for(uInt32 i = 0; i + 2 < size; ++i)
    if((image[i] == 0xAD || image[i] == 0x2C) && image[i + 1] < banks && image[i + 2] == 0x08)
      ++count;
  return count >= 8;
}

uInt32 occurrences(const uInt8* image, uInt32 size, const char* text)
{
  const uInt32 n = uInt32(std::strlen(text));
  uInt32 count = 0;
  if(size == 0)
    return 0;
  for(const uInt8* at = findText(image, image + size, text, n); at;
      at = findText(at + 1, image + size, text, n))
    ++count;
  return count;
}

// "CDF" followed by a version byte (below 16): the marks an early CDF driver repeats.
uInt32 versionedCdfMarks(const uInt8* image, uInt32 size)
{
  uInt32 count = 0;
  for(const uInt8* at = findText(image, image + size, "CDF", 3); at;
      at = findText(at + 1, image + size, "CDF", 3))
    count += at + 3 < image + size && at[3] < 16;
  return count;
}

// Images of coprocessor schemes that no class here implements, or in a layout the
// built ones do not take, recognised by the name their ARM driver carries: CDFJ+
// ("PLUSCDFJ"), CDF (its name and version, three times over), and a DPC+ driver in an
// image of another size than the usual 32 KB (which goes to the DPC+ class rather than
// being run as a bank-switching scheme of that size). nullptr when none fits.
const char* coprocessorType(const uInt8* image, uInt32 size)
{
  if(occurrences(image, size, "PLUSCDFJ") > 0)
    return "CDFJ+";
  if(size == 32768 && occurrences(image, size, "CDFJ") == 0 && versionedCdfMarks(image, size) >= 3)
    return "CDF";
  if(occurrences(image, size, "DPC+") > 0)
    return "DPC+";
  return nullptr;
}

// Type names the factory knows and refuses, with the reason: no image of theirs can
// be run as something else.
const char* unsupportedScheme(const string& type)
{
  // "Bus stuffing": no public register map to build it from.
  if(type == "BUS")
    return "its register map is not published";
  // The Supercat board: only its hot-spot ranges are published, not the banking modes
  // they select. Its 64 KB images carry no mark of it, so only a name (a property, the
  // software list's slot) says an image is one.
  if(type == "4A50")
    return "its banking modes are not published";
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
  // Never run such an image as something else: it would only show garbage.
  if(const char* reason = unsupportedScheme(type))
  {
    std::cerr << "ERROR: Unsupported cartridge type " << type << " (" << reason << ")" << std::endl;
    return nullptr;
  }
  std::cerr << "ERROR: Invalid cartridge type " << type << " ..." << std::endl;
  return nullptr;
}

bool Cartridge::isCartridgeSize(uInt32 size)
{
  if(size == 0)
    return false;
  if(size <= 2048)
    return (size & (size - 1)) == 0;
  return size % 2048 == 0 || size % 8448 == 0 || size == 10495 || size == 29 * 1024;
}

string Cartridge::typeName() const
{
  string type = name();
  const string prefix = "Cartridge";
  if(type.compare(0, prefix.size(), prefix) == 0)
    type = type.substr(prefix.size());
  // One class serves every power-cycle multi-game size: "4IN1" for four games.
  if(type == "MultiGame")
    return std::to_string(numberOfBanks()) + "IN1";
  if(type == "TVBoy")
    return "TVBOY";
  // Class names spell a "+" of the type name out ("DPCPlus" for "DPC+").
  const string plus = "Plus";
  if(type.size() > plus.size() && type.compare(type.size() - plus.size(), plus.size(), plus) == 0)
    type = type.substr(0, type.size() - plus.size()) + "+";
  return type;
}

uInt32 Cartridge::countStores(const uInt8* image, uInt32 size, uInt8 second)
{
  return CartridgeSignatures::countStores(image, size, second);
}

std::vector<string> Cartridge::typeNames()
{
  std::vector<string> names;
  for(const CartridgeType& t : ourTypes)
    names.push_back(t.name);
  return names;
}

string Cartridge::autodetectType(const uInt8* image, uInt32 size)
{
  if(!image)
    size = 0;

  // A Moviecart movie: fields of 512-byte blocks, each starting "MVC" 0. A file that
  // starts so but is cut inside a block is still a movie: the cartridge plays its whole
  // fields and says where it stops.
  if(size >= 4 && std::memcmp(image, "MVC\0", 4) == 0)
    return "MVC";
  if(const char* marked = markedHomebrewType(image, size))
    return marked;
  if(const char* coprocessor = coprocessorType(image, size))
    return coprocessor;
  // Whole tape loads of 8448 bytes; an empty image is no tape (the ROM loader refuses
  // it as an empty file before a cartridge is built).
  if(size != 0 && size % 8448 == 0)
    return "AR";
  if(const char* signed_ = CartridgeSignatures::detect(image, size))
    return signed_;
  // Up to 2 KB: an image shorter than 2048 bytes is a smaller ROM chip, repeated
  // through the 2 KB space as its missing address lines mirror it (a 512-byte image
  // appears four times), not a 16 KB bank-switched cartridge of zeros.
  if(size <= 2048 || halvesEqual(image, size, 2048))
    return "2K";
  // A Superchip on a 4 KB ROM: the RAM hides the first 256 bytes, and "SC" fills the
  // unused NMI vector.
  if(size == 4096 && uniformStart(image, size) && image[0x0FFA] == 'S' && image[0x0FFB] == 'C')
    return "4KSC";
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
  if((size == 131072 || size == 262144) && switchesBySuperbankReads(image, size))
    return "SB";
  if(size == 131072)
    return storesOr(image, size, "MC");
  // Nothing else fills the loader's whole 512 KB but the TV Boy's 128 games (and large
  // 3F images, which their stores tell).
  if(size == CartridgeMultiGame::kTVBoySize)
    return storesOr(image, size, "TVBOY");
  return uniformStart(image, size) ? "F6SC" : storesOr(image, size, "F6");
}

void Cartridge::repeatImage(uInt8* dest, uInt32 destSize, const uInt8* image, uInt32 size)
{
  if(!image || size == 0 || size >= destSize)
  {
    copyImage(dest, destSize, image, size);
    return;
  }
  for(uInt32 done = 0; done < destSize; done += size)
    std::memcpy(dest + done, image, std::min(size, destSize - done));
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

Device* Cartridge::takeOverPages(uInt16 first, uInt16 last)
{
  const uInt16 shift = mySystem->pageShift();
  Device* previous = mySystem->getPageAccess(uInt16(first >> shift)).device;
  PageAccess access;
  access.device = this;
  for(uInt32 page = first >> shift; page <= uInt32(last >> shift); ++page)
    mySystem->setPageAccess(uInt16(page), access);
  return previous;
}

bool Cartridge::saveRecord(Serializer& out, const std::function<void(Serializer&)>& fields)
{
  return StateRecord::save(out, name(), [&] {
    fields(out);
    return true;
  });
}

bool Cartridge::loadRecord(Deserializer& in, const std::function<bool(Deserializer&)>& fields)
{
  return StateRecord::load(in, name(), [&] { return fields(in); });
}

namespace {

template<class T> void putValues(Serializer& out, const T* values, uInt32 count)
{
  out.putInt(int(count));
  for(uInt32 i = 0; i < count; ++i)
    out.putInt(values[i]);
}

template<class T> bool getValues(Deserializer& in, uInt32 count, uInt32 limit, T* values)
{
  if(in.getInt() != int(count))
    return false;
  for(uInt32 i = 0; i < count; ++i)
  {
    const int v = in.getInt();
    if(v < 0 || uInt32(v) > limit)
      return false;
    values[i] = T(v);
  }
  return true;
}

}  // namespace

void Cartridge::putList(Serializer& out, const uInt8* values, uInt32 count)
{
  putValues(out, values, count);
}

void Cartridge::putList(Serializer& out, const uInt16* values, uInt32 count)
{
  putValues(out, values, count);
}

bool Cartridge::getValue(Deserializer& in, uInt32 limit, uInt16& value)
{
  const int v = in.getInt();
  if(v < 0 || uInt32(v) > limit)
    return false;
  value = uInt16(v);
  return true;
}

bool Cartridge::getList(Deserializer& in, uInt32 count, uInt32 limit, uInt8* values)
{
  return getValues(in, count, limit, values);
}

bool Cartridge::getList(Deserializer& in, uInt32 count, uInt32 limit, uInt16* values)
{
  return getValues(in, count, limit, values);
}

bool Cartridge::saveBankRecord(Serializer& out, uInt16 numBanks, uInt16 bank,
                               const uInt8* ram, uInt32 ramSize)
{
  return saveRecord(out, [&](Serializer& fields) {
    if(numBanks > 0)
      fields.putInt(bank);
    if(ramSize > 0)
      putList(fields, ram, ramSize);
  });
}

bool Cartridge::loadBankRecord(Deserializer& in, uInt16 numBanks, uInt16& bank,
                               uInt8* ram, uInt32 ramSize)
{
  return loadRecord(in, [&](Deserializer& fields) {
    uInt16 loadedBank = 0;
    if(numBanks > 0 && !getValue(fields, numBanks - 1u, loadedBank))
      return false;
    // Read into a scratch copy first, so a truncated or corrupt record leaves the RAM
    // as it was.
    std::vector<uInt8> loadedRam(ramSize);
    if(ramSize > 0 && !getList(fields, ramSize, 0xFF, loadedRam.data()))
      return false;
    std::copy(loadedRam.begin(), loadedRam.end(), ram);
    bank = loadedBank;
    return true;
  });
}
