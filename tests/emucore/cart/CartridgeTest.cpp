// The cartridge factory and automatic type detection.
#include "Cartridge.hpp"
#include "Properties.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// Checks how a cartridge scheme is chosen for an image and which class is then built for it. Most
// cases describe an image as an ImageSpec, makeImage turns that into bytes, and the result goes to
// Cartridge::autodetectType or, with a Properties object naming a type, to Cartridge::build. Tests
// that expect an error line run build inside captureCerr, which points std::cerr at a local buffer
// and returns the text. The callable has to return normally, because the old buffer is put back
// only after it.
std::string captureCerr(const std::function<void()>& f)
{
  std::stringstream buf;
  std::streambuf* old = std::cerr.rdbuf(buf.rdbuf());
  f();
  // This has to happen before buf goes out of scope, or std::cerr would keep a pointer to a
  // destroyed buffer.
  std::cerr.rdbuf(old);
  return buf.str();
}

// How a detection image is made: varied bytes that contain no $84-$86 (so no accidental
// stores) and whose first bytes differ, then the features a case asks for.
struct ImageSpec
{
  // No field is checked against the size: the image must hold 2 * halves bytes, and the last store
  // must fit. Three $3E stores end at byte 917, so they fit in 1 KB.
  uInt32 size;
  uInt32 halves;      // > 0: bytes [h, 2h) are a copy of bytes [0, h), after the stores
  bool uniformStart;  // bytes 0..255 all $FF
  int stores3F;       // $85 $3F pairs placed in the first 2 KB after byte 256
  int stores3E;       // $85 $3E pairs
  // Rows that give only five values leave this false, so their stores follow an LDA #.
  bool bare = false;  // the stores without the LDA # a program puts before them
};

std::vector<uInt8> makeImage(const ImageSpec& spec)
{
  std::vector<uInt8> image(spec.size);
  // The fixed seed makes every run test the same bytes.
  uInt32 x = 12345;
  for(uInt8& b : image)
  {
    // Unsigned arithmetic wraps at 32 bits, which the generator relies on. Bits 16 to 23 become
    // the byte: the first step gives x = 3554416254, whose upper half is $D3DC, so image[0] is
    // $DC.
    x = x * 1103515245u + 12345u;
    b = uInt8(x >> 16);
    if(b == 0x84 || b == 0x85 || b == 0x86)   // no zero-page store (STY, STA, STX)
      b = 0x87;
  }
  // One flipped bit guarantees that the start is not uniform, here $DC followed by $DD. The
  // uniform fill comes afterwards, so it can overwrite this byte when a case asks for it.
  if(spec.size >= 2)
    image[1] = uInt8(image[0] ^ 0x01);
  if(spec.uniformStart)
    for(uInt32 i = 0; i < 256 && i < spec.size; ++i)
      image[i] = 0xFF;
  // Only the opcode two bytes before the store changes. The operand k is written either way, so a
  // bare store reads $EA k $85 $3F and a loaded one $A9 k $85 $3F.
  const uInt8 load = spec.bare ? 0xEA : 0xA9;  // NOP, or LDA #bank
  // Each store takes four bytes in a step of eight, leaving generated filler between them. With k
  // = 2 the sequence starts at 314 and its $85 is at 316. Starting at 298 keeps the stores clear
  // of the uniform first 256 bytes.
  for(int k = 0; k < spec.stores3F; ++k)
  {
    image[298 + 8 * k] = load;
    image[299 + 8 * k] = uInt8(k);
    image[300 + 8 * k] = 0x85;
    image[301 + 8 * k] = 0x3F;
  }
  // These start at 898, well behind the $3F group: nine of those end at byte 365, so the two
  // groups cannot overwrite each other.
  for(int k = 0; k < spec.stores3E; ++k)
  {
    image[898 + 8 * k] = load;
    image[899 + 8 * k] = uInt8(k);
    image[900 + 8 * k] = 0x85;
    image[901 + 8 * k] = 0x3E;
  }
  // This comes last so that the copy carries the stores and the uniform start too. With halves =
  // 8192 the $85 at 300 appears again at 8492, so two stores become four. Bytes from 2 * halves on
  // keep their generated values.
  if(spec.halves)
    std::copy(image.begin(), image.begin() + spec.halves, image.begin() + spec.halves);
  return image;
}

// One row of the detection table; the text in what is printed on failure to tell which row it was.
struct DetectCase
{
  const char* what;
  ImageSpec spec;
  const char* expected;
};

// Rows come in neighbouring pairs that pin down a limit: at 8 KB two stores to $3F still give F8
// and the third gives 3F. Others set two rules against each other: 10240 bytes with nine stores of
// each kind must still be DPC, so the size decides before the stores do. A new rule needs a row on
// both sides of its limit.
const DetectCase ourDetectCases[] = {
  // An empty image is no tape (the loader refuses it before detection).
  { "empty image",                    {     0,    0, false, 0, 0 }, "2K" },
  { "one tape load",                  {  8448,    0, false, 0, 0 }, "AR" },
  { "two tape loads",                 { 16896,    0, false, 0, 0 }, "AR" },
  { "four tape loads",                { 33792,    0, false, 0, 0 }, "AR" },
  { "2 KB",                           {  2048,    0, false, 0, 0 }, "2K" },
  { "4 KB of two equal halves",       {  4096, 2048, false, 0, 0 }, "2K" },
  { "4 KB",                           {  4096,    0, false, 0, 0 }, "4K" },
  { "8 KB of two equal 4 KB halves",  {  8192, 4096, false, 0, 0 }, "4K" },
  { "8 KB",                           {  8192,    0, false, 0, 0 }, "F8" },
  { "8 KB, two stores to $3F",        {  8192,    0, false, 2, 0 }, "F8" },
  { "8 KB, three stores to $3F",      {  8192,    0, false, 3, 0 }, "3F" },
  { "8 KB, three to $3F and $3E",     {  8192,    0, false, 3, 3 }, "3E" },
  { "8 KB, three $3F, two $3E",       {  8192,    0, false, 3, 2 }, "3F" },
  { "8 KB, $3E stores only",          {  8192,    0, false, 0, 5 }, "F8" },
  { "16 KB of equal 8 KB halves",     { 16384, 8192, false, 0, 0 }, "F8" },
  // Two stores in each half make four: the halves count together.
  { "16 KB halves, 2+2 stores",       { 16384, 8192, false, 2, 0 }, "3F" },
  { "16 KB halves, 2+2 of each",      { 16384, 8192, false, 2, 2 }, "3E" },
  { "10240 bytes",                    { 10240,    0, false, 9, 9 }, "DPC" },
  { "10495 bytes",                    { 10495,    0, true,  9, 9 }, "DPC" },
  { "12 KB",                          { 12288,    0, true,  9, 9 }, "FASC" },
  { "32 KB",                          { 32768,    0, false, 0, 0 }, "F4" },
  { "32 KB, uniform start",           { 32768,    0, true,  0, 0 }, "F4SC" },
  { "32 KB, uniform start, stores",   { 32768,    0, true,  9, 9 }, "F4SC" },
  { "32 KB, three stores",            { 32768,    0, false, 3, 0 }, "3F" },
  { "32 KB, three of each",           { 32768,    0, false, 3, 3 }, "3E" },
  { "32 KB, first 2 KB repeated",     { 32768, 2048, false, 0, 0 }, "2K" },
  { "64 KB",                          { 65536,    0, false, 0, 0 }, "MB" },
  { "64 KB, three stores",            { 65536,    0, false, 3, 0 }, "3F" },
  // From 32 KB on, an STA $3F counts only after a load: bare ones are what data holds.
  { "32 KB, three bare stores",       { 32768,    0, false, 3, 3, true }, "F4" },
  { "64 KB, three bare stores",       { 65536,    0, false, 3, 0, true }, "MB" },
  { "8 KB, three bare stores",        {  8192,    0, false, 3, 0, true }, "3F" },
  // From 64 KB on, stores to $3E alone make a 3E image.
  { "64 KB, three stores to $3E",     { 65536,    0, false, 0, 3 }, "3E" },
  { "64 KB, two stores to $3E",       { 65536,    0, false, 0, 2 }, "MB" },
  { "128 KB, three stores to $3E",    {131072,    0, false, 0, 3 }, "3E" },
  { "256 KB, three stores to $3E",    {262144,    0, false, 0, 3 }, "3E" },
  { "128 KB",                         {131072,    0, false, 0, 0 }, "MC" },
  { "128 KB, three of each",          {131072,    0, false, 3, 3 }, "3E" },
  { "16 KB",                          { 16384,    0, false, 0, 0 }, "F6" },
  { "16 KB, uniform start",           { 16384,    0, true,  0, 0 }, "F6SC" },
  { "16 KB, uniform start, stores",   { 16384,    0, true,  3, 3 }, "F6SC" },
  { "16 KB, three stores",            { 16384,    0, false, 3, 0 }, "3F" },
  { "3000 bytes",                     {  3000,    0, false, 0, 0 }, "F6" },
  { "6 KB, three of each",            {  6144,    0, false, 3, 3 }, "3E" },
  // Shorter than 2 KB: a smaller ROM chip, mirrored through the 2 KB space.
  { "one byte",                       {     1,    0, false, 0, 0 }, "2K" },
  { "two bytes",                      {     2,    0, false, 0, 0 }, "2K" },
  { "255 bytes, uniform, tiny",       {   255,    0, true,  0, 0 }, "2K" },
  { "512 bytes, uniform start",       {   512,    0, true,  0, 0 }, "2K" },
  { "1 KB, three of each",            {  1024,    0, false, 3, 3 }, "2K" },
  { "2047 bytes",                     {  2047,    0, false, 0, 0 }, "2K" },
};

TEST(CartridgeDetect, TypeBySizeHalvesStartAndStores)
{
  for(const DetectCase& c : ourDetectCases)
  {
    // Heap copy of exactly the image's size, so a read past the end is caught.
    std::vector<uInt8> image = makeImage(c.spec);
    // An empty image still gets one byte, so there is an element to point at, while the length
    // passed on stays 0.
    std::unique_ptr<uInt8[]> exact(new uInt8[image.size() + (image.empty() ? 1 : 0)]);
    std::copy(image.begin(), image.end(), exact.get());
    EXPECT_EQ(Cartridge::autodetectType(exact.get(), uInt32(image.size())), c.expected) << c.what;
  }
}

// The large homebrew schemes are found by the marker their tool chains write, in an
// image of the scheme's size only; the marker may sit anywhere, the last four bytes
// included. Without a marker the size rules hold.
TEST(CartridgeDetect, LargeHomebrewImagesByMarker)
{
  struct Case { uInt32 size; const char* marker; uInt32 at; const char* expected; };
  // The offsets test both ends of the search: 65532 + 4 = 65536 puts a marker in the very last
  // bytes, and 0 in the first. The rows expecting MB, MC, F4 or F6 hold a marker of another size's
  // scheme, or an incomplete one, and must fall back to the size rule.
  const Case cases[] = {
    { 65536, "EFEF", 0xFFF8, "EF" },      { 65536, "EFSC", 0xFFF8, "EFSC" },
    { 65536, "EFEF", 0, "EF" },           { 65536, "EFSC", 65532, "EFSC" },
    { 131072, "DFDF", 0x1FFF4, "DF" },    { 131072, "DFSC", 77, "DFSC" },
    { 262144, "BFBF", 5000, "BF" },       { 262144, "BFSC", 262140, "BFSC" },
    { 65536, "DFDF", 100, "MB" },         { 131072, "EFEF", 100, "MC" },
    { 32768, "EFEF", 100, "F4" },         { 262144, "EFSC", 100, "F6" },
    { 65536, "EFE", 100, "MB" },          // three of four bytes
  };
  for(const Case& c : cases)
  {
    std::vector<uInt8> image = makeImage({ c.size, 0, false, 0, 0 });
    // strlen leaves out the terminating zero. Copying it as well would write one byte past the
    // image for a marker in the last four bytes.
    std::memcpy(image.data() + c.at, c.marker, std::strlen(c.marker));
    EXPECT_EQ(Cartridge::autodetectType(image.data(), c.size), c.expected)
      << c.marker << " at " << c.at << " in " << c.size;
  }
  // The marker wins over the store counts of the 3F/3E rule.
  std::vector<uInt8> stores = makeImage({ 65536, 0, false, 3, 3 });
  std::memcpy(stores.data() + 0xFFF8, "EFSC", 4);
  EXPECT_EQ(Cartridge::autodetectType(stores.data(), 65536), "EFSC");
}

// Images shorter than 2 KB run as a 2K cartridge with the image repeated to fill the
// space (the loader refuses empty images, see the OSystem and bridge tests).
TEST(CartridgeFactory, TinyImagesAreMirrored)
{
  Properties props;
  props.set("Cartridge.Type", "AUTO-DETECT");
  // 3 and 2047 do not divide 2048, so the last repeat is cut short. With 3 bytes, 682 whole copies
  // fill 2046 bytes and the final two are image[0] and image[1].
  for(uInt32 size : { 1u, 3u, 512u, 1024u, 2047u })
  {
    SCOPED_TRACE(testing::Message() << size << " bytes");
    std::unique_ptr<uInt8[]> image(new uInt8[size]);
    // Neighbouring bytes differ by 7, so a copy shifted by one byte shows up. It also means $85 is
    // followed by $8C, and no store to $3F or $3E arises inside the image.
    for(uInt32 i = 0; i < size; ++i)
      image[i] = uInt8(i * 7 + 1);
    std::unique_ptr<Cartridge> cart(Cartridge::build(image.get(), size, props));
    ASSERT_NE(cart, nullptr);
    EXPECT_STREQ(cart->name(), "Cartridge2K");
    int romSize = 0;
    const uInt8* rom = cart->imageData(romSize);
    ASSERT_EQ(romSize, 2048);
    // Mismatches are counted, so a bad image gives one failure with a total instead of up to 2048
    // messages.
    int wrong = 0;
    for(uInt32 i = 0; i < 2048; ++i)
      wrong += rom[i] != image[i % size];
    EXPECT_EQ(wrong, 0);
    // The 4 KB window shows the 2 KB twice, so the reset vector reads the image too.
    EXPECT_EQ(cart->peek(0x1FFC), image[0x7FC % size]);
    // The low 11 bits select the byte: $1FFD gives $7FD, or 2045. For the 3-byte image 2045 % 3 =
    // 2, so the value is image[2] = 15.
    EXPECT_EQ(cart->peek(0x1FFD), image[0x7FD % size]);
  }
}

// Images of coprocessor schemes, by the names their ARM drivers carry.
TEST(CartridgeDetect, CoprocessorSchemesByTheirMarks)
{
  // Bytes to lay over the generated image at an offset; the caller keeps at plus the length within
  // the image.
  struct Mark { uInt32 at; std::vector<uInt8> bytes; };
  struct Case { const char* what; uInt32 size; std::vector<Mark> marks; const char* expected; };
  // The terminating zero is dropped, so a mark changes only the bytes it spells and what follows
  // keeps its generated value.
  auto text = [](const char* t) { return std::vector<uInt8>(t, t + std::strlen(t)); };
  // The CDF rows show that neither a single bare name nor three names followed by X are enough,
  // while three followed by the byte 1 are. PLUSCDFJ also contains CDFJ, so the longer name has to
  // win for the last row to give CDFJ+.
  const Case cases[] = {
    { "DPC+ driver, 32 KB",       32768, { { 0x20, text("DPC+") } }, "DPC+" },
    { "DPC+ driver, odd size",     7434, { { 0x20, text("DPC+") } }, "DPC+" },
    { "CDFJ driver",              32768, { { 0x40, text("CDFJ") } }, "CDFJ" },
    { "CDF driver",               32768, { { 0x40, text("CDF\x01") }, { 0x50, text("CDF\x01") },
                                           { 0x60, text("CDF\x01") } }, "CDF" },
    { "CDF with no version byte", 32768, { { 0x40, text("CDFX") }, { 0x50, text("CDFX") },
                                           { 0x60, text("CDFX") } }, "F4" },
    { "one CDF is no driver",     32768, { { 0x40, text("CDF") } }, "F4" },
    { "CDFJ+ driver",             32768, { { 0x40, text("PLUSCDFJ") } }, "CDFJ+" },
  };
  for(const Case& c : cases)
  {
    std::vector<uInt8> image = makeImage({ c.size, 0, false, 0, 0 });
    for(const Mark& m : c.marks)
      std::copy(m.bytes.begin(), m.bytes.end(), image.begin() + m.at);
    EXPECT_EQ(Cartridge::autodetectType(image.data(), uInt32(image.size())), c.expected) << c.what;
  }
}

TEST(CartridgeFactory, UnsupportedSchemesAreRefusedNotRunAsAnotherScheme)
{
  std::vector<uInt8> image = makeImage({ 32768, 0, false, 0, 0 });
  // Puts marks at $20, $30 and $40, the same kind that the previous test expects to be detected as
  // CDF. The image therefore points to a different scheme from the one named, and the named type
  // must still be refused.
  for(int k = 0; k < 3; ++k)
    std::copy_n("CDF\x01", 4, image.begin() + 0x20 + 16 * k);
  struct Case { const char* type; const char* line; };
  const Case cases[] = {
    { "BUS", "ERROR: Unsupported cartridge type BUS (its register map is not published)\n" },
    { "bus", "ERROR: Unsupported cartridge type BUS (its register map is not published)\n" },  // as a game record gives it
    { "4A50", "ERROR: Unsupported cartridge type 4A50 (its banking modes are not published)\n" },
  };
  for(const Case& c : cases)
  {
    Properties props;
    props.set("Cartridge.Type", c.type);
    // A non-null start value that is never dereferenced or deleted: the null check below can pass
    // only if build really returned null.
    Cartridge* cart = reinterpret_cast<Cartridge*>(1);
    const std::string err = captureCerr([&] {
      cart = Cartridge::build(image.data(), uInt32(image.size()), props);
    });
    EXPECT_EQ(cart, nullptr) << c.type;
    EXPECT_EQ(err, c.line);
  }
}

TEST(CartridgeDetect, StoreCounts)
{
  // One byte cannot hold a pair, and neither can none. The null pointer comes with a length of 5,
  // so it must be checked for itself, before any read.
  const uInt8 one[] = { 0x85 };
  EXPECT_EQ(Cartridge::countStores(one, 1, 0x3F), 0u);
  EXPECT_EQ(Cartridge::countStores(one, 0, 0x3F), 0u);
  EXPECT_EQ(Cartridge::countStores(nullptr, 5, 0x3F), 0u);
  // Pairs for $3F start at indices 0 and 2; the $3F at index 4 follows another $3F and does not
  // count. The $85 at index 5 is followed by $85, so the only $3E pair starts at 6. No load stands
  // before these stores, so this count includes bare ones.
  const uInt8 pairs[] = { 0x85, 0x3F, 0x85, 0x3F, 0x3F, 0x85, 0x85, 0x3E, 0x85 };
  EXPECT_EQ(Cartridge::countStores(pairs, sizeof(pairs), 0x3F), 2u);
  EXPECT_EQ(Cartridge::countStores(pairs, sizeof(pairs), 0x3E), 1u);
  // The last pair counts; a trailing $85 alone does not.
  EXPECT_EQ(Cartridge::countStores(pairs, 8, 0x3E), 1u);
  // Seven bytes end on the $85 at index 6, and its $3E at index 7 lies outside the length.
  EXPECT_EQ(Cartridge::countStores(pairs, 7, 0x3E), 0u);
}

struct TypeCase
{
  const char* type;
  const char* className;
};

// Every name the factory knows, in its comparison order.
const TypeCase ourTypes[] = {
  { "2K", "Cartridge2K" },   { "3E", "Cartridge3E" },     { "3F", "Cartridge3F" },
  { "4K", "Cartridge4K" },   { "AR", "CartridgeAR" },     { "DPC", "CartridgeDPC" },
  { "E0", "CartridgeE0" },   { "E7", "CartridgeE7" },     { "F4", "CartridgeF4" },
  { "F4SC", "CartridgeF4SC" }, { "F6", "CartridgeF6" },   { "F6SC", "CartridgeF6SC" },
  { "F8", "CartridgeF8" },   { "F8SC", "CartridgeF8SC" }, { "FASC", "CartridgeFASC" },
  { "FE", "CartridgeFE" },   { "MC", "CartridgeMC" },     { "MB", "CartridgeMB" },
  { "CV", "CartridgeCV" },   { "UA", "CartridgeUA" },
  { "EF", "CartridgeEF" },   { "EFSC", "CartridgeEFSC" }, { "DF", "CartridgeDF" },
  { "DFSC", "CartridgeDFSC" }, { "BF", "CartridgeBF" },   { "BFSC", "CartridgeBFSC" },
  { "DPC+", "CartridgeDPCPlus" }, { "SB", "CartridgeSB" },   { "3E+", "Cartridge3EPlus" },
  { "CDFJ", "CartridgeCDFJ" },
};

TEST(CartridgeFactory, EveryTypeNameBuildsItsClassOrIsRefused)
{
  // Names listed here may not be refused. At present every entry of ourTypes is here too, so a
  // null result fails the test. A name added to ourTypes alone may either build or be refused with
  // the invalid-type line.
  const std::vector<std::string> mustBuild = { "2K", "3E", "3F", "4K", "AR", "DPC", "E0", "E7",
                                               "F4", "F4SC", "F6", "F6SC", "F8", "F8SC",
                                               "FASC", "FE", "MC", "MB", "CV", "UA", "EF",
                                               "EFSC", "DF", "DFSC", "BF", "BFSC",
                                               "DPC+", "SB", "3E+", "CDFJ" };
  // The same 32 KB image goes to every scheme, whatever its usual size, so each must build from it
  // without complaint.
  std::vector<uInt8> image = makeImage({ 32768, 0, false, 0, 0 });
  for(const TypeCase& t : ourTypes)
  {
    SCOPED_TRACE(t.type);
    Properties props;
    props.set("Cartridge.Type", t.type);
    Cartridge* cart = nullptr;
    const std::string err = captureCerr([&] {
      cart = Cartridge::build(image.data(), uInt32(image.size()), props);
    });
    // Takes ownership once the lambda has assigned the raw pointer, so the cartridge is freed at
    // the end of each pass; a null pointer is fine here.
    std::unique_ptr<Cartridge> owner(cart);
    const bool required =
        std::find(mustBuild.begin(), mustBuild.end(), t.type) != mustBuild.end();
    if(cart)
    {
      EXPECT_STREQ(cart->name(), t.className);
      // A successful build must also print nothing on std::cerr.
      EXPECT_EQ(err, "");
    }
    else
    {
      // A scheme this build does not have is reported exactly like an unknown name.
      EXPECT_FALSE(required);
      EXPECT_EQ(err, std::string("ERROR: Invalid cartridge type ") + t.type + " ...\n");
    }
  }
}

TEST(CartridgeFactory, InvalidTypeLine)
{
  struct Bad { const char* value; const char* line; };
  // The first two lines show two blanks in a row: one belongs to the message, and the other is
  // either the value's own blank or the one in front of the dots. An empty type is an error and
  // does not start detection, and F8SCX shows that a known name as a prefix is not enough.
  const Bad cases[] = {
    { "F8 ",  "ERROR: Invalid cartridge type F8  ...\n" },  // the blank is kept
    { "",     "ERROR: Invalid cartridge type  ...\n" },
    { "XYZZY", "ERROR: Invalid cartridge type XYZZY ...\n" },
    { "F8SCX", "ERROR: Invalid cartridge type F8SCX ...\n" },
  };
  // 8 KB is a size F8 accepts, so a refusal can come only from the name.
  std::vector<uInt8> image(8192, 0xEA);
  for(const Bad& b : cases)
  {
    Properties props;
    props.set("Cartridge.Type", b.value);
    Cartridge* cart = reinterpret_cast<Cartridge*>(1);
    const std::string err = captureCerr([&] { cart = Cartridge::build(image.data(), 8192, props); });
    EXPECT_EQ(cart, nullptr) << b.value;
    EXPECT_EQ(err, b.line);
  }
}

TEST(CartridgeFactory, LowerCaseTypeArrivesUpperCased)
{
  Properties props;
  props.set("Cartridge.Type", "f8");
  // All bytes are equal, so both halves match, and detection would be expected to choose a smaller
  // type than F8. Getting CartridgeF8 shows that the name was used.
  std::vector<uInt8> image(8192, 0xEA);
  std::unique_ptr<Cartridge> cart(Cartridge::build(image.data(), 8192, props));
  ASSERT_NE(cart, nullptr);
  EXPECT_STREQ(cart->name(), "CartridgeF8");
}

TEST(CartridgeFactory, AutoDetectBuildsTheDetectedSchemeWithoutChangingProperties)
{
  struct Auto { ImageSpec spec; const char* className; };
  // Here the detected name must also lead to the right class. The 33792-byte row carries nine
  // stores of each kind and must still be AR, because its size of four tape loads decides first.
  const Auto cases[] = {
    { {  2048, 0, false, 0, 0 }, "Cartridge2K" },
    { {  4096, 0, false, 0, 0 }, "Cartridge4K" },
    { {  8192, 0, false, 0, 0 }, "CartridgeF8" },
    { { 12288, 0, false, 0, 0 }, "CartridgeFASC" },
    { { 16384, 0, false, 0, 0 }, "CartridgeF6" },
    { { 16384, 0, true,  0, 0 }, "CartridgeF6SC" },
    { { 32768, 0, false, 0, 0 }, "CartridgeF4" },
    { { 32768, 0, true,  0, 0 }, "CartridgeF4SC" },
    { {  8448, 0, false, 0, 0 }, "CartridgeAR" },
    { { 33792, 0, false, 9, 9 }, "CartridgeAR" },
    { { 10240, 0, false, 9, 9 }, "CartridgeDPC" },
    { { 10495, 0, true,  9, 9 }, "CartridgeDPC" },
    { {  8192, 0, false, 3, 0 }, "Cartridge3F" },
    { { 32768, 0, false, 3, 3 }, "Cartridge3E" },
    { { 65536, 0, false, 0, 0 }, "CartridgeMB" },
    { {131072, 0, false, 0, 0 }, "CartridgeMC" },
  };
  for(const Auto& a : cases)
  {
    Properties props;
    props.set("Cartridge.Type", "AUTO-DETECT");
    // A full copy, so the comparison after the build notices a change to any property, such as the
    // detected type being written back.
    const Properties before = props;
    std::vector<uInt8> image = makeImage(a.spec);
    std::unique_ptr<Cartridge> cart(Cartridge::build(image.data(), uInt32(image.size()), props));
    ASSERT_NE(cart, nullptr) << a.className;
    EXPECT_STREQ(cart->name(), a.className);
    EXPECT_TRUE(props == before);
    EXPECT_EQ(props.get("Cartridge.Type"), "AUTO-DETECT");
  }
}

TEST(CartridgeFactory, NoImageBuildsAZeroFilledCartridge)
{
  Properties props;
  // With a type named, nothing has to be detected from the absent image.
  props.set("Cartridge.Type", "4K");
  std::unique_ptr<Cartridge> cart(Cartridge::build(nullptr, 4096, props));
  ASSERT_NE(cart, nullptr);
  int size = 0;
  const uInt8* data = cart->imageData(size);
  ASSERT_EQ(size, 4096);
  // ASSERT stops at the first non-zero byte, so a bad image does not produce thousands of
  // messages.
  for(int i = 0; i < size; ++i)
    ASSERT_EQ(data[i], 0);
}

}  // namespace
