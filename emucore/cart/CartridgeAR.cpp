#include "CartridgeAR.hpp"

#include "Deserializer.hpp"
#include "M6502.hpp"
#include "RandomSource.hpp"
#include "Serializer.hpp"
#include "System.hpp"

#include <cstring>
#include <iostream>

namespace {

// The BIOS of our own, at BIOS offsets $000-$120 (the rest of the 2 KB is $02, the
// vectors at $7FC point both to $F80A):
//   $F800  entry for another load: load number from $FA to $80, then $F818
//   $F80A  reset: SEI, CLD, clear $00-$FF, on to $F850
//   $F818  configuration $06, a pass over bank 0's last page, on to $F850
//   $F850  (the load happens at this opcode read) copy "CMP $FFF8 / JMP" to $FA-$FD,
//          clear TIA and RAM, a short sound and picture, latch the configuration the
//          load left in $80, stack to $FF, JMP $00FA: the configuration is applied and
//          the game starts at the address the load left in $FE/$FF.
const uInt8 ourBios[] = {
  0xA5, 0xFA, 0x85, 0x80, 0x4C, 0x18, 0xF8, 0xFF, 0xFF, 0xFF, 0x78, 0xD8, 0xA0, 0x00, 0xA2, 0x00,
  0x94, 0x00, 0xE8, 0xD0, 0xFB, 0x4C, 0x50, 0xF8, 0xA2, 0x00, 0xBD, 0x06, 0xF0, 0xAD, 0xF8, 0xFF,
  0xA2, 0x00, 0xAD, 0x00, 0xF0, 0xEA, 0xBD, 0x00, 0xF7, 0xCA, 0xD0, 0xF6, 0x4C, 0x50, 0xF8, 0xFF,
  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
  0xA2, 0x03, 0xBC, 0x1D, 0xF9, 0x94, 0xFA, 0xCA, 0x10, 0xF8, 0xA0, 0x00, 0xA2, 0x28, 0x94, 0x04,
  0xCA, 0x10, 0xFB, 0xA2, 0x1C, 0x94, 0x81, 0xCA, 0x10, 0xFB, 0xA9, 0x00, 0x85, 0x1B, 0x85, 0x1C,
  0x85, 0x1D, 0x85, 0x1E, 0x85, 0x1F, 0x85, 0x19, 0x85, 0x1A, 0x85, 0x08, 0x85, 0x01, 0xA9, 0x10,
  0x85, 0x21, 0x85, 0x02, 0xA2, 0x07, 0xCA, 0xCA, 0xD0, 0xFD, 0xA9, 0x00, 0x85, 0x20, 0x85, 0x10,
  0x85, 0x11, 0x85, 0x02, 0x85, 0x2A, 0xA9, 0x05, 0x85, 0x0A, 0xA9, 0xFF, 0x85, 0x0D, 0x85, 0x0E,
  0x85, 0x0F, 0x85, 0x84, 0x85, 0x85, 0xA9, 0xF0, 0x85, 0x83, 0xA9, 0x74, 0x85, 0x09, 0xA9, 0x0C,
  0x85, 0x15, 0xA9, 0x1F, 0x85, 0x17, 0x85, 0x82, 0xA9, 0x07, 0x85, 0x19, 0xA2, 0x08, 0xA0, 0x00,
  0x85, 0x02, 0x88, 0xD0, 0xFB, 0x85, 0x02, 0x85, 0x02, 0xA9, 0x02, 0x85, 0x02, 0x85, 0x00, 0x85,
  0x02, 0x85, 0x02, 0x85, 0x02, 0xA9, 0x00, 0x85, 0x00, 0xCA, 0x10, 0xE4, 0x06, 0x83, 0x66, 0x84,
  0x26, 0x85, 0xA5, 0x83, 0x85, 0x0D, 0xA5, 0x84, 0x85, 0x0E, 0xA5, 0x85, 0x85, 0x0F, 0xA6, 0x82,
  0xCA, 0x86, 0x82, 0x86, 0x17, 0xE0, 0x0A, 0xD0, 0xC3, 0xA9, 0x02, 0x85, 0x01, 0xA2, 0x1C, 0xA0,
  0x00, 0x84, 0x19, 0x84, 0x09, 0x94, 0x81, 0xCA, 0x10, 0xFB, 0xA6, 0x80, 0xDD, 0x00, 0xF0, 0xA5,
  0x80, 0x45, 0xFE, 0x45, 0xFF, 0xA2, 0xFF, 0xA0, 0x00, 0x9A, 0x4C, 0xFA, 0x00, 0xCD, 0xF8, 0xFF,
  0x4C,
};
static_assert(sizeof(ourBios) == 0x121, "BIOS code is 289 bytes");

// Bank of the lower and upper segment for configuration bits 2-4 (3 = the BIOS).
const uInt8 ourLayouts[8][2] = {
  { 2, 3 }, { 0, 3 }, { 2, 0 }, { 0, 2 }, { 2, 3 }, { 1, 3 }, { 2, 1 }, { 1, 2 },
};

// Whether some configuration maps these two segment offsets.
bool layoutExists(uInt32 lower, uInt32 upper)
{
  for(const auto& l : ourLayouts)
    if(lower == l[0] * 2048u && upper == l[1] * 2048u)
      return true;
  return false;
}

}  // namespace

Cartridge* CartridgeAR::create(const uInt8* image, uInt32 size)
{
  if(!image || size < kLoadSize)
  {
    std::cerr << "ERROR: Supercharger image of " << (image ? size : 0)
              << " bytes holds no whole tape load of " << kLoadSize << " bytes ..." << std::endl;
    return nullptr;
  }
  return new CartridgeAR(image, size);
}

CartridgeAR::CartridgeAR(const uInt8* image, uInt32 size)
  : myWriteEnabled(false),
    myPower(true),
    myPowerRomCycle(0),
    myDataHoldRegister(0),
    myNumberOfDistinctAccesses(0),
    myWritePending(false),
    myCurrentConfiguration(0)
{
  uInt32 loads = image ? size / kLoadSize : 0;
  if(loads > kMaxLoads)
    loads = kMaxLoads;
  myNumberOfLoads = uInt8(loads);
  myLoadImages.assign(image, image + loads * kLoadSize);

  RandomSource::fill(myImage, kBiosOffset);
  std::memset(myImage + kBiosOffset, 0x02, 2048);
  std::memcpy(myImage + kBiosOffset, ourBios, sizeof(ourBios));
  myImage[kBiosOffset + 0x7FC] = 0x0A;
  myImage[kBiosOffset + 0x7FD] = 0xF8;
  myImage[kBiosOffset + 0x7FE] = 0x0A;
  myImage[kBiosOffset + 0x7FF] = 0xF8;
  std::memset(myHeader, 0, sizeof(myHeader));

  mySegmentOffsets[0] = 2 * 2048;
  mySegmentOffsets[1] = kBiosOffset;
}

uInt32 CartridgeAR::distinctAccesses() const
{
  return myCpu ? myCpu->distinctAccesses() : 0;
}

void CartridgeAR::reset()
{
  myPowerRomCycle = mySystem ? mySystem->cycles() : 0;
  myPower = true;
  myWritePending = false;
  myWriteEnabled = false;
  myDataHoldRegister = 0;
  myNumberOfDistinctAccesses = 0;
  applyConfiguration(0);
}

void CartridgeAR::adjustForCycleReset()
{
  if(mySystem)
    myPowerRomCycle -= mySystem->cycles();
}

void CartridgeAR::install(System& system)
{
  mySystem = &system;
  myCpu = &system.m6502();
  const uInt16 mask = system.pageMask();
  VCS_ASSERT_TEXT((0x1000 & mask) == 0, "(0x1000 & mask) == 0");
  mapPages(0x1000, 0x2000, nullptr, nullptr, 0);
  applyConfiguration(0);
}

void CartridgeAR::applyConfiguration(uInt8 configuration)
{
  myCurrentConfiguration = configuration & 0x1F;
  myPower = (configuration & 0x01) == 0;
  if(myPower)
    myPowerRomCycle = mySystem ? mySystem->cycles() : 0;
  myWriteEnabled = (configuration & 0x02) != 0;
  const uInt8* layout = ourLayouts[(configuration >> 2) & 0x07];
  mySegmentOffsets[0] = layout[0] * 2048u;
  mySegmentOffsets[1] = layout[1] * 2048u;
}

void CartridgeAR::selectBank(uInt16 bank)
{
  if(bank < 32)
    applyConfiguration(uInt8(bank));
}

void CartridgeAR::access(uInt16 address)
{
  // Differences of the 32-bit count stay right when it wraps; sums would not.
  const uInt32 since = distinctAccesses() - myNumberOfDistinctAccesses;
  if(myWritePending && since > 5)
    myWritePending = false;

  if((address & 0x0F00) == 0 && !(myWriteEnabled && myWritePending))
  {
    myDataHoldRegister = uInt8(address);
    myNumberOfDistinctAccesses = distinctAccesses();
    myWritePending = true;
  }
  else if((address & 0x1FFF) == 0x1FF8)
  {
    myWritePending = false;
    applyConfiguration(myDataHoldRegister);
  }
  else if(myWriteEnabled && myWritePending && since == 5)
  {
    const uInt32 segment = mySegmentOffsets[(address & 0x0800) ? 1 : 0];
    if(segment != kBiosOffset)
      myImage[segment + (address & 0x07FF)] = myDataHoldRegister;
    myWritePending = false;
  }
}

uInt8 CartridgeAR::peek(uInt16 address)
{
  // The BIOS's load routine: the opcode read of $F850 loads the tape.
  if((address & 0x1FFF) == 0x1850 && mySegmentOffsets[1] == kBiosOffset)
  {
    loadIntoRam(mySystem->peek(0x0080));
    return myImage[kBiosOffset + 0x050];
  }
  access(address);
  return myImage[mySegmentOffsets[(address & 0x0800) ? 1 : 0] + (address & 0x07FF)];
}

void CartridgeAR::poke(uInt16 address, uInt8)
{
  // The value on the data bus is never used: the data come from an address.
  access(address);
}

void CartridgeAR::loadIntoRam(uInt8 load)
{
  const uInt8* tape = nullptr;
  for(uInt32 k = 0; k < myNumberOfLoads && !tape; ++k)
    if(myLoadImages[k * kLoadSize + 8192 + 5] == load)
      tape = myLoadImages.data() + k * kLoadSize;
  if(!tape)
  {
    std::cerr << "ERROR: Supercharger load is missing from ROM image...\n";
    return;
  }

  std::memcpy(myHeader, tape + 8192, sizeof(myHeader));
  uInt8 sum = 0;
  for(int i = 0; i < 8; ++i)
    sum = uInt8(sum + myHeader[i]);
  if(sum != 0x55)
    std::cerr << "WARNING: The Supercharger header checksum is invalid...\n";

  // A load has 32 pages; a larger count in the header would read past the load.
  const uInt32 pages = myHeader[3] < 32 ? myHeader[3] : 32;
  bool warned = false;
  for(uInt32 j = 0; j < pages; ++j)
  {
    const uInt8* page = tape + 256 * j;
    const uInt8 info = myHeader[16 + j];
    sum = uInt8(info + myHeader[64 + j]);
    for(int i = 0; i < 256; ++i)
      sum = uInt8(sum + page[i]);
    if(sum != 0x55 && !warned)
    {
      std::cerr << "WARNING: Some Supercharger page checksums are invalid...\n";
      warned = true;
    }
    const uInt32 bank = info & 0x03;
    if(bank == 3)
      continue;  // checked, not loaded
    const uInt32 target = 2048 * bank + 256 * ((info >> 2) & 0x07);
    if(target + 256 <= kBiosOffset)
      std::memcpy(myImage + target, page, 256);
  }

  mySystem->poke(0x00FE, myHeader[0]);
  mySystem->poke(0x00FF, myHeader[1]);
  mySystem->poke(0x0080, myHeader[2]);
}

const uInt8* CartridgeAR::imageData(int& size)
{
  size = int(myLoadImages.size());
  return myLoadImages.data();
}

bool CartridgeAR::save(Serializer& out)
{
  return saveRecord(out, [this](Serializer& fields) {
    fields.putInt(2);
    fields.putInt(int(mySegmentOffsets[0]));
    fields.putInt(int(mySegmentOffsets[1]));
    fields.putInt(8192);
    for(uInt8 b : myImage) fields.putInt(b);
    fields.putInt(256);
    for(uInt8 b : myHeader) fields.putInt(b);
    fields.putInt(int(myLoadImages.size()));
    for(uInt8 b : myLoadImages) fields.putInt(b);
    fields.putInt(myNumberOfLoads);
    fields.putBool(myWriteEnabled);
    fields.putBool(myPower);
    fields.putInt(int(myPowerRomCycle));
    fields.putInt(myDataHoldRegister);
    fields.putInt(int(myNumberOfDistinctAccesses));
    fields.putBool(myWritePending);
  });
}

bool CartridgeAR::load(Deserializer& in)
{
  return loadRecord(in, [&](Deserializer&) {
    // Everything is read and checked before anything is stored.
    if(in.getInt() != 2)
      return false;
    const int lower = in.getInt();
    const int upper = in.getInt();
    if(lower < 0 || upper < 0 || !layoutExists(uInt32(lower), uInt32(upper)))
      return false;

    auto readBytes = [&in](uInt8* dest, uInt32 count) {
      for(uInt32 i = 0; i < count; ++i)
      {
        const int v = in.getInt();
        if(v < 0 || v > 0xFF)
          return false;
        dest[i] = uInt8(v);
      }
      return true;
    };
    std::vector<uInt8> image(sizeof(myImage)), header(sizeof(myHeader));
    if(in.getInt() != int(sizeof(myImage)) || !readBytes(image.data(), sizeof(myImage)))
      return false;
    if(in.getInt() != int(sizeof(myHeader)) || !readBytes(header.data(), sizeof(myHeader)))
      return false;
    // The tape is the game's own: another length is another game.
    if(in.getInt() != int(myLoadImages.size()))
      return false;
    std::vector<uInt8> tape(myLoadImages.size());
    if(!readBytes(tape.data(), uInt32(tape.size())))
      return false;
    if(in.getInt() != int(tape.size() / kLoadSize))
      return false;
    const bool writeEnabled = in.getBool();
    const bool power = in.getBool();
    const uInt32 powerCycle = uInt32(in.getInt());
    const int hold = in.getInt();
    if(hold < 0 || hold > 0xFF)
      return false;
    const uInt32 accesses = uInt32(in.getInt());
    const bool pending = in.getBool();

    mySegmentOffsets[0] = uInt32(lower);
    mySegmentOffsets[1] = uInt32(upper);
    std::memcpy(myImage, image.data(), sizeof(myImage));
    std::memcpy(myHeader, header.data(), sizeof(myHeader));
    myLoadImages.swap(tape);
    myWriteEnabled = writeEnabled;
    myPower = power;
    myPowerRomCycle = powerCycle;
    myDataHoldRegister = uInt8(hold);
    myNumberOfDistinctAccesses = accesses;
    myWritePending = pending;
    return true;
  });
}
