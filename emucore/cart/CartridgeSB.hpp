#ifndef CARTRIDGESB_HPP
#define CARTRIDGESB_HPP

#include "Cartridge.hpp"
#include "PageAccess.hpp"

#include <vector>

// "Superbanking": 128 KB (32 banks) or 256 KB (64 banks) of ROM in 4 KB banks filling
// the whole window $1000-$1FFF. Any access to an address with A12 = 0 and A11 = 1
// ($0800-$0FFF and its mirrors) selects bank A & (banks - 1); the TIA or RIOT that the
// address also reaches answers it as before (the cartridge drives nothing there), so
// those pages keep their previous page records and every access is handed on.
// Starts in the last bank: the boards' power-on bank is not documented; the last bank
// is where the F8 family starts.
class CartridgeSB final : public Cartridge
{
  public:
    // 256 KB when the image is longer than 128 KB, else 128 KB; zero-padded.
    CartridgeSB(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeSB"; }
    void reset() override;
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    void poke(uInt16 address, uInt8 value) override;

    void selectBank(uInt16 bank) override;
    uInt16 currentBank() const override { return myCurrentBank; }
    uInt16 numberOfBanks() const override { return uInt16(myImage.size() >> 12); }
    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;

  private:
    // The page record that answered a hot-spot page before install.
    const PageAccess& kept(uInt16 address) const;

    std::vector<uInt8> myImage;
    uInt16 myCurrentBank;
    std::vector<PageAccess> myKept;   // pages of $0800-$0FFF, in order
    uInt16 myPageShift;
};

#endif
