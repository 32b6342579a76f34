#ifndef CARTRIDGETAPPEDBANKS_HPP
#define CARTRIDGETAPPEDBANKS_HPP

#include "BusTap.hpp"
#include "CartridgeRomBanks.hpp"
#include "System.hpp"

// The schemes of 4 KB ROM banks switched by accesses below the window (X07, 0840): the
// cartridge takes over the pages of $0000-$0FFF that Scheme::watched names and hands
// every access on to the TIA or RIOT there (which answer as before), then lets
// Scheme::checkHotSpot(address) switch. Bank 0 at install and power-on. Scheme (the
// class deriving from this one) also gives kFitMask, the address bits that must be page
// bits for its decoding, and kFitText, the assertion's text.
template<class Scheme, uInt16 Banks>
class CartridgeTappedBanks : public CartridgeRomBanks<Banks>
{
  using Base = CartridgeRomBanks<Banks>;

  public:
    void reset() override { selectBank(0); }
    void install(System& system) override
    {
      this->mySystem = &system;
      VCS_ASSERT_TEXT((Scheme::kFitMask & system.pageMask()) == 0, Scheme::kFitText);
      myTap.take(system, this, Scheme::watched);
      selectBank(0);
    }
    void selectBank(uInt16 bank) override
    {
      if(bank < Banks)
        this->showBank(bank);
    }
    uInt8 peek(uInt16 address) override
    {
      if(address & 0x1000)
        return this->myImage[this->romOffset(address)];
      // The console part answers with the bank of before; the switch follows.
      const uInt8 value = myTap.peek(address);
      static_cast<Scheme*>(this)->checkHotSpot(address);
      return value;
    }
    void poke(uInt16 address, uInt8 value) override
    {
      if(address & 0x1000)
        return;
      myTap.poke(address, value);
      static_cast<Scheme*>(this)->checkHotSpot(address);
    }

  protected:
    CartridgeTappedBanks(const uInt8* image, uInt32 size) : Base(image, size, 0) {}

  private:
    BusTap myTap;
};

#endif
