#ifndef CARTRIDGEHOTSPOTBANKS_HPP
#define CARTRIDGEHOTSPOTBANKS_HPP

#include "Cartridge.hpp"
#include "System.hpp"

// The common shape of the schemes that keep `Banks` banks of 4 KB of ROM and switch
// them when the program touches (reads or writes) one of `Banks` consecutive offsets
// starting at `FirstHotSpot` (that offset selects bank 0, the next bank 1, ...).
// `StartBank` is mapped after install and reset. Only the window from `BankStart` up
// to the hot-spot page follows the bank; schemes with extra RAM put its ports below
// `BankStart` (see CartridgeHotSpotBanksRam).
template <uInt16 Banks, uInt16 FirstHotSpot, uInt16 StartBank, uInt16 BankStart = 0x1000>
class CartridgeHotSpotBanks : public Cartridge
{
  static_assert(Banks > 0 && StartBank < Banks, "start bank outside the image");
  static_assert(FirstHotSpot + Banks <= 0x1000, "hot spots outside the 4 KB window");

  public:
    void reset() override;
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    void poke(uInt16 address, uInt8 value) override;

    void selectBank(uInt16 bank) override;
    uInt16 currentBank() const override { return myCurrentBank; }
    uInt16 numberOfBanks() const override { return kBanks; }
    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;
    bool inspect(uInt16 address, uInt8& value) const override
    {
      value = myImage[(uInt32(myCurrentBank) << 12) + (address & 0x0FFF)];
      return true;
    }

  protected:
    static constexpr uInt16 kBanks = Banks;
    static constexpr uInt16 kFirstHotSpot = FirstHotSpot;  // offset selecting bank 0
    static constexpr uInt16 kStartBank = StartBank;
    static constexpr uInt16 kBankStart = BankStart;
    static constexpr uInt32 kImageSize = uInt32(Banks) << 12;

    // Takes the first kImageSize bytes of the image (zero-padded when shorter).
    // `fitText` is the text of the install assertion that the System's pages are fine
    // enough for the pages mapped here.
    CartridgeHotSpotBanks(const uInt8* image, uInt32 size, const char* fitText);

    // Maps the hot-spot page and selects the start bank; the caller has checked the
    // page size and set mySystem.
    void mapRomPages();

    // The extra RAM carried in the state record after the bank (none here).
    virtual uInt8* bankRam(uInt32& size) { size = 0; return nullptr; }

    // The text install() and the RAM variant's install() assert with.
    const char* myFitText;

  private:
    // Switches on the hot-spot offsets; any other offset is left alone.
    void checkHotSpot(uInt16 offset)
    {
      if(offset >= kFirstHotSpot && offset < kFirstHotSpot + kBanks)
        selectBank(uInt16(offset - kFirstHotSpot));
    }

    uInt8 myImage[kImageSize];
    uInt16 myCurrentBank;
};

template <uInt16 B, uInt16 H, uInt16 S, uInt16 W>
CartridgeHotSpotBanks<B, H, S, W>::CartridgeHotSpotBanks(const uInt8* image, uInt32 size,
                                                         const char* fitText)
  : myFitText(fitText),
    myCurrentBank(kStartBank)
{
  copyImage(myImage, sizeof(myImage), image, size);
}

template <uInt16 B, uInt16 H, uInt16 S, uInt16 W>
void CartridgeHotSpotBanks<B, H, S, W>::reset()
{
  selectBank(kStartBank);
}

template <uInt16 B, uInt16 H, uInt16 S, uInt16 W>
void CartridgeHotSpotBanks<B, H, S, W>::install(System& system)
{
  mySystem = &system;
  const uInt16 mask = system.pageMask();
  VCS_ASSERT_TEXT((kBankStart & mask) == 0, myFitText);
  mapRomPages();
}

template <uInt16 B, uInt16 H, uInt16 S, uInt16 W>
void CartridgeHotSpotBanks<B, H, S, W>::mapRomPages()
{
  // The page holding the hot spots (and the vectors) has no direct pointer, so every
  // access to it reaches peek/poke.
  mapPages(0x1000 | kFirstHotSpot, 0x2000, nullptr, nullptr, 0);

  selectBank(kStartBank);
}

template <uInt16 B, uInt16 H, uInt16 S, uInt16 W>
bool CartridgeHotSpotBanks<B, H, S, W>::save(Serializer& out)
{
  uInt32 ramSize = 0;
  const uInt8* ram = bankRam(ramSize);
  return saveBankRecord(out, kBanks, myCurrentBank, ram, ramSize);
}

template <uInt16 B, uInt16 H, uInt16 S, uInt16 W>
bool CartridgeHotSpotBanks<B, H, S, W>::load(Deserializer& in)
{
  uInt32 ramSize = 0;
  uInt8* ram = bankRam(ramSize);
  uInt16 bank;
  if(!loadBankRecord(in, kBanks, bank, ram, ramSize))
    return false;
  selectBank(bank);
  return true;
}

template <uInt16 B, uInt16 H, uInt16 S, uInt16 W>
uInt8 CartridgeHotSpotBanks<B, H, S, W>::peek(uInt16 address)
{
  const uInt16 offset = address & 0x0FFF;
  checkHotSpot(offset);
  return myImage[(uInt32(myCurrentBank) << 12) + offset];
}

template <uInt16 B, uInt16 H, uInt16 S, uInt16 W>
void CartridgeHotSpotBanks<B, H, S, W>::poke(uInt16 address, uInt8)
{
  checkHotSpot(address & 0x0FFF);
}

template <uInt16 B, uInt16 H, uInt16 S, uInt16 W>
void CartridgeHotSpotBanks<B, H, S, W>::selectBank(uInt16 bank)
{
  if(bank >= kBanks)
    return;
  myCurrentBank = bank;
  // Only the window between the RAM ports (if any) and the hot-spot page follows the bank.
  mapPages(kBankStart, 0x1000 | kFirstHotSpot, myImage + (uInt32(bank) << 12), nullptr,
           0x0FFF);
}

template <uInt16 B, uInt16 H, uInt16 S, uInt16 W>
bool CartridgeHotSpotBanks<B, H, S, W>::patchByte(uInt16 address, uInt8 value)
{
  myImage[(uInt32(myCurrentBank) << 12) + (address & 0x0FFF)] = value;
  return true;
}

template <uInt16 B, uInt16 H, uInt16 S, uInt16 W>
const uInt8* CartridgeHotSpotBanks<B, H, S, W>::imageData(int& size)
{
  size = int(sizeof(myImage));
  return myImage;
}

#endif
