#ifndef CARTRIDGEMULTIGAME_HPP
#define CARTRIDGEMULTIGAME_HPP

#include "Cartridge.hpp"

#include <vector>

// The power-cycle multi-game cartridges ("4 in 1", "32 in 1" ...): the image is N equal
// slices of 2 KB or 4 KB, each a plain game (a 2 KB one repeated through the window),
// and a counter on the board, clocked by the power line, picks the slice. So every
// power-on (reset() here: the console's power cycle, which the frontend's "Reset Atari"
// is; the RESET switch is not) shows the next slice, after the last the first again.
// The first power-on shows slice 0 (on the board the first count is arbitrary), and
// slice k is image [k * slice, (k + 1) * slice) (the wiring is not documented).
//
// The TV Boy handhelds hold 128 programs of 4 KB in one 512 KB ROM, slice k at image
// [4096 k, +4096): a menu (slice 0) and 127 games. How the menu's choice maps a game
// in is not documented, so the menu cannot start one here; the TV Boy is run as a
// power-cycle cartridge of 128 games instead: it boots into the menu, and each "Reset
// Atari" steps to the next game, as a multi-game cartridge does.
class CartridgeMultiGame final : public Cartridge
{
  public:
    static constexpr uInt32 kTVBoySize = 128 * 4096;

    // Builds the cartridge of `games` slices from `image`, or null after the line
    // "ERROR: ..." when the image does not split into that many 2 KB or 4 KB games.
    static Cartridge* create(const uInt8* image, uInt32 size, uInt32 games);
    // The TV Boy (a state record and type name of its own), or null after the line
    // "ERROR: ..." for an image of another size than 512 KB.
    static Cartridge* createTVBoy(const uInt8* image, uInt32 size);

    const char* name() const override { return myTVBoy ? "CartridgeTVBoy" : "CartridgeMultiGame"; }
    void reset() override;
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    void poke(uInt16, uInt8) override {}

    // The slice shown (the game); selecting one makes the next power-on show the one
    // after it.
    void selectBank(uInt16 bank) override;
    uInt16 currentBank() const override { return mySlice; }
    uInt16 numberOfBanks() const override { return uInt16(myGames); }
    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;

  private:
    CartridgeMultiGame(const uInt8* image, uInt32 size, uInt32 games, bool tvBoy);
    void mapSlice();

    std::vector<uInt8> myImage;
    uInt32 myGames;
    uInt32 mySliceSize;     // 2048 or 4096
    uInt16 mySlice;
    bool myPowered;         // false until the first power-on
    bool myTVBoy;
};

#endif
