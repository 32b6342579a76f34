/*
 * Picks the ROM half from bit 13 of each address, so it keeps no bank state and needs no hot
 * spots.
 */
#include "CartridgeFE.hpp"

#include "System.hpp"

CartridgeFE::CartridgeFE(const uInt8* image, uInt32 size)
{
  copyImage(myImage, sizeof(myImage), image, size);
}

void CartridgeFE::install(System& system)
{
  mySystem = &system;
  const uInt16 mask = system.pageMask();
  VCS_ASSERT_TEXT((0x1000 & mask) == 0, "(0x1000 & mask) == 0");
  // The bus drops bit 13, so no page pointer can tell the banks apart.
  mapPages(0x1000, 0x2000, nullptr, nullptr, 0);
}

bool CartridgeFE::save(Serializer& out)
{
  return saveBankRecord(out, 0, 0, nullptr, 0);
}

bool CartridgeFE::load(Deserializer& in)
{
  // Only fills the parameter; the value is dropped because the address decides the bank.
  uInt16 bank;
  return loadBankRecord(in, 0, bank, nullptr, 0);
}

bool CartridgeFE::patchByte(uInt16 address, uInt8 value)
{
  // Needs the full address: 0xF123 patches image offset 0x0123, while 0xD123 patches 0x1123.
  myImage[imageIndex(address)] = value;
  return true;
}

const uInt8* CartridgeFE::imageData(int& size)
{
  size = int(sizeof(myImage));
  return myImage;
}
