#ifndef CARTRIDGEMC_HPP
#define CARTRIDGEMC_HPP

#include "Cartridge.hpp"

// Up to 128 KB of ROM (kept at the end of a zero-filled 128 KB array) and 32 KB of
// RAM, seen through four 1 KB segments of the window. Writes to $3C-$3F set the
// segments' slice registers: with bit 7 set a register shows ROM block (r & $7F) of
// 1 KB, with it clear RAM block (r & $3F) of 512 bytes, written in the segment's lower
// half and read in its upper half. Reading the reset vector ($1FFC/$1FFD) sets a boot
// lock that shows the array's last 1 KB in segment 3 until the program touches
// $1000-$1BFF. Every access reaches peek/poke; those to the TIA's page $00-$3F go on
// to the TIA.
class CartridgeMC final : public Cartridge
{
  public:
    static constexpr uInt32 kMaxImageSize = 128 * 1024;

    // The image must not be longer than kMaxImageSize (the factory refuses longer ones).
    // The slice registers start at 0, the RAM random.
    CartridgeMC(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeMC"; }
    void reset() override {}
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    bool inspect(uInt16 address, uInt8& value) const override;
    void poke(uInt16 address, uInt8 value) override;
    const uInt8* accessRam(int& size) override;

    // The ROM cannot be patched: the segments may show RAM.
    const uInt8* imageData(int& size) override;

  private:
    // Sets or clears the boot lock for an access to bus address `bus`.
    void watchBootLock(uInt16 bus)
    {
      if(bus == 0x1FFC || bus == 0x1FFD)
        myBootLock = true;
      else if(myBootLock && bus >= 0x1000 && bus < 0x1C00)
        myBootLock = false;
    }

    uInt8 myImage[kMaxImageSize];
    uInt8 myRam[32768];
    uInt8 mySlice[4];
    bool myBootLock;
    Device* myTia;   // owner of the TIA's page before install
};

#endif
