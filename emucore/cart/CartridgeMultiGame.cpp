/*
 * Shows one equal slice of the image in the window $1000-$1FFF and steps to another at resets.
 * Both factories check the size first, since the constructor divides by the game count without a
 * test. reset, selectBank and load change mySlice and then call mapSlice, because the mapped pages
 * keep pointing at the old slice until they are mapped again.
 */
#include "CartridgeMultiGame.hpp"

#include "Deserializer.hpp"
#include "Serializer.hpp"
#include "System.hpp"

#include <iostream>

Cartridge* CartridgeMultiGame::create(const uInt8* image, uInt32 size, uInt32 games)
{
  // A count of 0 gives slice 0 here, and games < 2 then ends the test before size % games could
  // divide by zero.
  const uInt32 slice = games ? size / games : 0;
  if(!image || games < 2 || size % games != 0 || (slice != 2048 && slice != 4096))
  {
    std::cerr << "ERROR: a " << games << "-game cartridge needs " << games
              << " games of 2048 or 4096 bytes (" << games * 2048 << " or " << games * 4096
              << " bytes); this image has " << size << " bytes" << std::endl;
    return nullptr;
  }
  return new CartridgeMultiGame(image, size, games, false);
}

Cartridge* CartridgeMultiGame::createTVBoy(const uInt8* image, uInt32 size)
{
  if(!image || size != kTVBoySize)
  {
    std::cerr << "ERROR: a TVBOY cartridge image has " << kTVBoySize << " bytes; this one has "
              << (image ? size : 0) << std::endl;
    return nullptr;
  }
  return new CartridgeMultiGame(image, size, 128, true);
}

CartridgeMultiGame::CartridgeMultiGame(const uInt8* image, uInt32 size, uInt32 games, bool tvBoy)
  : myImage(image, image + size),
    myGames(games),
    mySliceSize(size / games),
    mySlice(0),
    myPowered(false),
    myTVBoy(tvBoy)
{
}

void CartridgeMultiGame::install(System& system)
{
  mySystem = &system;
  VCS_ASSERT_TEXT((0x1000 & system.pageMask()) == 0, "(0x1000 & mask) == 0");
  mapSlice();
}

void CartridgeMultiGame::reset()
{
  // The first reset leaves the slice alone; with 4 games the later ones show 1, 2, 3, 0.
  if(myPowered)
    mySlice = uInt16((mySlice + 1) % myGames);
  myPowered = true;
  mapSlice();
}

void CartridgeMultiGame::selectBank(uInt16 bank)
{
  if(bank >= myGames)
    return;
  mySlice = bank;
  myPowered = true;
  mapSlice();
}

void CartridgeMultiGame::mapSlice()
{
  // A 2 KB slice has the mask $07FF, so $1005 and $1805 show the same byte; slice 3 starts at 3 *
  // 2048 = 6144.
  mapPages(0x1000, 0x2000, myImage.data() + mySlice * mySliceSize, nullptr,
           uInt16(mySliceSize - 1));
}

uInt8 CartridgeMultiGame::peek(uInt16 address)
{
  return myImage[mySlice * mySliceSize + (address & (mySliceSize - 1))];
}

bool CartridgeMultiGame::save(Serializer& out)
{
  return saveRecord(out, [&](Serializer& s) {
    s.putInt(mySlice);
    s.putBool(myPowered);
  });
}

bool CartridgeMultiGame::load(Deserializer& in)
{
  return loadRecord(in, [&](Deserializer& d) {
    uInt16 slice;
    // Both values go into locals first, so a slice past the last game is refused with the current
    // one still shown.
    if(!getValue(d, myGames - 1, slice))
      return false;
    const bool powered = d.getBool();
    mySlice = slice;
    myPowered = powered;
    mapSlice();
    return true;
  });
}

bool CartridgeMultiGame::patchByte(uInt16 address, uInt8 value)
{
  myImage[mySlice * mySliceSize + (address & (mySliceSize - 1))] = value;
  return true;
}

const uInt8* CartridgeMultiGame::imageData(int& size)
{
  size = int(myImage.size());
  return myImage.data();
}
