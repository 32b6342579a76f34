#ifndef CARTRIDGE_HPP
#define CARTRIDGE_HPP

#include "bspf.hpp"
#include "Device.hpp"

#include <functional>
#include <vector>

class Properties;
class Serializer;
class Deserializer;

// The bus device answering for the cartridge window $1000-$1FFF (and, for a few
// schemes, some pages outside it). Each bank-switching scheme is one subclass that owns
// a private copy of the ROM image, its bank register(s) and any extra RAM.
//
// Conventions every scheme follows:
// - name() is the class name ("CartridgeF8SC") and the tag of its state record;
// - install() maps its pages with System::setPageAccess: ROM pages with a direct-read
//   pointer, RAM ports with one direct pointer, hot-spot pages with none (so peek/poke
//   run), then selects the start bank;
// - a bank switch re-points only the pages of the window that change.
class Cartridge : public Device
{
  public:
    // Builds the scheme named by the "Cartridge.Type" property ("AUTO-DETECT" asks
    // autodetectType). An unknown type prints "ERROR: Invalid cartridge type <type> ..."
    // and yields null; so does a scheme recognised but not implemented here (BUS, 4A50), with
    // the line "ERROR: Unsupported cartridge type <type> (...)". The properties are not
    // modified.
    static Cartridge* build(const uInt8* image, uInt32 size, const Properties& properties);

    // The type name the image most likely needs, judged by its size and contents; the
    // name of an unsupported scheme when the image carries that scheme's marks.
    static string autodetectType(const uInt8* image, uInt32 size);
    // Every type name build() takes, in the factory's order.
    static std::vector<string> typeNames();
    // The type name of this scheme ("F8SC" for CartridgeF8SC, "DPC+" for
    // CartridgeDPCPlus).
    string typeName() const;

    // Whether cartridges are made with images of this size: whole 2 KB chips (and
    // smaller ROMs of a power of two), tape loads of 8448 bytes, DPC's 10,495 bytes and
    // DPC+'s 29 KB. Other sizes still run (as autodetectType says) with a warning.
    static bool isCartridgeSize(uInt32 size);

    // Stores to the zero-page address `second` ($3F / $3E, the marks of the 3F and 3E
    // schemes): STA/STX/STY zero-page and absolute. 0 for images under 2 bytes.
    static uInt32 countStores(const uInt8* image, uInt32 size, uInt8 second);

    Cartridge() = default;
    ~Cartridge() override = default;

    // Switch the mapped bank and re-point the affected pages. The 4 KB bank schemes
    // ignore a bank not below numberOfBanks(); the segment schemes say what they do.
    virtual void selectBank(uInt16 bank) { (void)bank; }
    virtual uInt16 currentBank() const { return 0; }
    virtual uInt16 numberOfBanks() const { return 1; }

    // Overwrites one byte of the ROM image as currently mapped at `address`.
    virtual bool patchByte(uInt16 address, uInt8 value) { (void)address; (void)value; return false; }

    // For debuggers: the byte a read of `address` in a page of this cartridge without a
    // direct pointer would give, without the read's effects (a bank switch). False where
    // the scheme does not say.
    virtual bool inspect(uInt16 address, uInt8& value) const { (void)address; (void)value; return false; }

    // The ROM image and its length in bytes.
    virtual const uInt8* imageData(int& size) { size = 0; return nullptr; }

  protected:
    // Copies `size` bytes of `image` into `dest` of `destSize` bytes. A longer image is
    // cut; a shorter one (or none) is padded with zeros, never read past its end.
    static void copyImage(uInt8* dest, uInt32 destSize, const uInt8* image, uInt32 size);
    // Like copyImage, but an image shorter than destSize is repeated to fill it (a
    // smaller ROM chip, mirrored by the address lines it does not decode).
    static void repeatImage(uInt8* dest, uInt32 destSize, const uInt8* image, uInt32 size);

    // Maps the bus pages from (start & ~m) up to, not including, (end & ~m) to this
    // cartridge (m = the System's page mask). A page at address a gets
    // the direct-read base peekBase + (a & offsetMask) when peekBase is non-null, and
    // likewise the direct-write base; with both null every access reaches peek/poke.
    // Does nothing before install().
    void mapPages(uInt16 start, uInt16 end, uInt8* peekBase, uInt8* pokeBase,
                  uInt16 offsetMask);

    // Maps every bus page holding an address of [first, last], outside the window, to
    // this cartridge with no direct base and returns the device that answered the page
    // of `first` before (the TIA in a console), to which the scheme hands on the
    // accesses it watches there. Called from install().
    Device* takeOverPages(uInt16 first, uInt16 last);

    // The state record of the schemes with one bank register and one RAM at most (the
    // 4 KB bank family, 3F, UA, MB, CV, FE): the name, then the current bank
    // (when numBanks > 0), then the RAM length and its bytes (when ramSize > 0).
    // Errors of the state primitives print "Unknown error in save/load state for
    // '<name>'" and return false. loadBankRecord checks the whole record first (tag,
    // bank below numBanks, RAM count equal to ramSize) and changes nothing unless it is
    // sound; on success the RAM is stored and the bank returned for the caller to select.
    bool saveBankRecord(Serializer& out, uInt16 numBanks, uInt16 bank,
                        const uInt8* ram, uInt32 ramSize);
    bool loadBankRecord(Deserializer& in, uInt16 numBanks, uInt16& bank,
                        uInt8* ram, uInt32 ramSize);

    // The frame of every state record: the name, then what `fields` writes or reads.
    // A failing state primitive prints "Unknown error in save/load state for '<name>'"
    // and yields false. saveRecord's `fields` returns nothing; loadRecord returns false
    // at once on another name, and otherwise what `fields` returns: it reads into
    // locals with getValue/getList and changes the cartridge only once all are sound.
    bool saveRecord(Serializer& out, const std::function<void(Serializer&)>& fields);
    bool loadRecord(Deserializer& in, const std::function<bool(Deserializer&)>& fields);

    // A count and then that many values, as integers.
    static void putList(Serializer& out, const uInt8* values, uInt32 count);
    static void putList(Serializer& out, const uInt16* values, uInt32 count);

    // One integer, true when it lies in [0, limit].
    static bool getValue(Deserializer& in, uInt32 limit, uInt16& value);
    // A count that must equal `count`, then that many integers in [0, limit], into
    // `values` (scratch space of the caller: nothing is kept when this fails).
    static bool getList(Deserializer& in, uInt32 count, uInt32 limit, uInt8* values);
    static bool getList(Deserializer& in, uInt32 count, uInt32 limit, uInt16* values);
};

#endif
