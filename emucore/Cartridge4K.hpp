#ifndef CARTRIDGE4K_HPP
#define CARTRIDGE4K_HPP

#include "Cartridge.hpp"

// A 4 KB ROM filling the window, without banks.
class Cartridge4K : public Cartridge
{
  public:
    // Takes the first 4096 bytes of the image (zero-padded when shorter).
    Cartridge4K(const uInt8* image, uInt32 size);

    const char* name() const override { return "Cartridge4K"; }
    void reset() override {}
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    void poke(uInt16 address, uInt8 value) override;

    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;

  private:
    uInt8 myImage[4096];
};

#endif
