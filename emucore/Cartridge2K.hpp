#ifndef CARTRIDGE2K_HPP
#define CARTRIDGE2K_HPP

#include "Cartridge.hpp"

// A 2 KB ROM without banks, seen twice in the 4 KB window.
class Cartridge2K : public Cartridge
{
  public:
    // Takes the first 2048 bytes of the image (zero-padded when shorter).
    Cartridge2K(const uInt8* image, uInt32 size);

    const char* name() const override { return "Cartridge2K"; }
    void reset() override {}
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    void poke(uInt16 address, uInt8 value) override;

    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;

  private:
    uInt8 myImage[2048];
};

#endif
