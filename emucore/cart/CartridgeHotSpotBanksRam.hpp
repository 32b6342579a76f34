#ifndef CARTRIDGEHOTSPOTBANKSRAM_HPP
#define CARTRIDGEHOTSPOTBANKSRAM_HPP

#include "CartridgeHotSpotBanks.hpp"
#include "RandomSource.hpp"

// CartridgeHotSpotBanks plus `RamSize` bytes of RAM: written through the port at
// $1000..$1000+RamSize-1 and read through the port right above it; the banked ROM
// window starts at `BankStart`, just past the read port. The RAM (random at power-on)
// travels in the state record after the bank.
template <uInt16 Banks, uInt16 FirstHotSpot, uInt16 StartBank, uInt16 RamSize,
          uInt16 BankStart>
class CartridgeHotSpotBanksRam
  : public CartridgeHotSpotBanks<Banks, FirstHotSpot, StartBank, BankStart>
{
  static_assert((RamSize & (RamSize - 1)) == 0, "RAM size must be a power of two");
  static_assert(BankStart == 0x1000 + 2 * RamSize, "window must start past the RAM ports");

  using Base = CartridgeHotSpotBanks<Banks, FirstHotSpot, StartBank, BankStart>;

  public:
    void install(System& system) override;
    const uInt8* accessRam(int& size) override
    {
      size = kRamSize;
      return myRam;
    }

  protected:
    static constexpr uInt16 kRamSize = RamSize;
    static constexpr uInt16 kRamMask = RamSize - 1;  // index within the RAM

    CartridgeHotSpotBanksRam(const uInt8* image, uInt32 size, const char* fitText)
      : Base(image, size, fitText)
    {
      RandomSource::fill(myRam, kRamSize);
    }

    uInt8* bankRam(uInt32& size) override
    {
      size = kRamSize;
      return myRam;
    }

  private:
    uInt8 myRam[kRamSize];
};

template <uInt16 B, uInt16 H, uInt16 S, uInt16 R, uInt16 W>
void CartridgeHotSpotBanksRam<B, H, S, R, W>::install(System& system)
{
  this->mySystem = &system;
  const uInt16 mask = system.pageMask();
  VCS_ASSERT_TEXT((((0x1000 + kRamSize) & mask) == 0) && ((Base::kBankStart & mask) == 0),
                  this->myFitText);

  // RAM write port: direct writes, reads reach peek (and return ROM bytes).
  this->mapPages(0x1000, 0x1000 + kRamSize, nullptr, myRam, kRamMask);
  // RAM read port: direct reads, writes reach poke (and change nothing).
  this->mapPages(0x1000 + kRamSize, Base::kBankStart, myRam, nullptr, kRamMask);

  this->mapRomPages();
}

#endif
