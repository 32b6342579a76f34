#include "CartridgeSignatures.hpp"

namespace {

// Absolute-mode instructions that read or write one fixed address: LDA LDX LDY STA STX
// STY BIT CMP. A hot spot answers to any of them.
bool touchesAbsolute(uInt8 op)
{
  switch(op)
  {
    case 0xAD: case 0xAE: case 0xAC: case 0x8D: case 0x8E: case 0x8C: case 0x2C: case 0xCD:
      return true;
    default:
      return false;
  }
}

// The 6507 has 13 address lines: the top three bits of an address's high byte are not
// wired, so $1FE0, $3FE0 ... $FFE0 are one address.
inline uInt8 wired(uInt8 high) { return high & 0x1F; }

// Parker Brothers' E0: three 1 KB slices, each switched by an access to $1FE0-$1FE7,
// $1FE8-$1FEF or $1FF0-$1FF7. A program switches at least two of them, from many
// places; random bytes hold such an access about 0.75 times per 8 KB.
bool e0Switches(const uInt8* image, uInt32 size)
{
  uInt32 count = 0, slices = 0;
  for(uInt32 i = 0; i + 2 < size; ++i)
    if(touchesAbsolute(image[i]) && wired(image[i + 2]) == 0x1F &&
       image[i + 1] >= 0xE0 && image[i + 1] <= 0xF7)
    {
      ++count;
      slices |= 1u << ((image[i + 1] - 0xE0) >> 3);
    }
  return count >= 6 && (slices & (slices - 1)) != 0;
}

// M Network's E7: ROM banks of the lower 2 KB selected by $1FE0-$1FE7 ($1FE7: the 1 KB
// RAM), the 256-byte RAM banks by $1FE8-$1FEB (random bytes: about 0.75 such accesses
// per 16 KB).
bool e7Switches(const uInt8* image, uInt32 size)
{
  uInt32 count = 0, spots = 0;
  for(uInt32 i = 0; i + 2 < size; ++i)
    if(touchesAbsolute(image[i]) && wired(image[i + 2]) == 0x1F &&
       image[i + 1] >= 0xE0 && image[i + 1] <= 0xEB)
    {
      ++count;
      spots |= 1u << (image[i + 1] - 0xE0);
    }
  return count >= 6 && (spots & (spots - 1)) != 0;
}

// UA Limited's scheme: an access to $0220 selects bank 0, to $0240 bank 1. A program
// that switches goes both ways.
bool uaSwitches(const uInt8* image, uInt32 size)
{
  uInt32 to0 = 0, to1 = 0;
  for(uInt32 i = 0; i + 2 < size; ++i)
    if(touchesAbsolute(image[i]) && wired(image[i + 2]) == 0x02)
    {
      to0 += image[i + 1] == 0x20;
      to1 += image[i + 1] == 0x40;
    }
  return to0 >= 1 && to1 >= 1 && to0 + to1 >= 3;
}

// Activision's FE: the address bit 13 chooses the bank, so the first 4 KB is built to
// run at $F000-$FFFF and the second at $D000-$DFFF, and a program crosses between them
// with JSR and RTS. Each half calls into its own range and into the other one's, and
// neither switches like F8 ($1FF8/$1FF9).
bool feCalls(const uInt8* image, uInt32 size)
{
  uInt32 calls[2][2] = { { 0, 0 }, { 0, 0 } };   // [half][target: 0 $Fxxx, 1 $Dxxx]
  uInt32 f8Spots = 0;
  for(uInt32 i = 0; i + 2 < size; ++i)
  {
    const uInt8 high = image[i + 2];
    if(image[i] == 0x20 && ((high & 0xF0) == 0xF0 || (high & 0xF0) == 0xD0))
      ++calls[i >= 4096][(high & 0xF0) == 0xD0];
    if(touchesAbsolute(image[i]) && wired(high) == 0x1F &&
       (image[i + 1] == 0xF8 || image[i + 1] == 0xF9))
      ++f8Spots;
  }
  return calls[0][0] >= 3 && calls[1][1] >= 3 && calls[0][1] >= 2 && calls[1][0] >= 2 &&
         f8Spots < 2;
}

// CommaVid's CV: 1 KB of RAM read at $1000-$13FF and written at $1400-$17FF. Only such
// a program stores (STA absolute, absolute,X or absolute,Y) into that range, which is
// ROM on every other 2 KB or 4 KB cartridge; random bytes hold about 0.75 such stores
// per 2 KB.
bool cvWritesRam(const uInt8* image, uInt32 size)
{
  uInt32 stores = 0;
  for(uInt32 i = 0; i + 2 < size; ++i)
  {
    const uInt8 op = image[i], high = image[i + 2];
    if((op == 0x8D || op == 0x9D || op == 0x99) &&
       (high == 0x14 || high == 0x15 || high == 0x16 || high == 0x17 ||
        high == 0xF4 || high == 0xF5 || high == 0xF6 || high == 0xF7))
      ++stores;
  }
  return stores >= 4 + size / 1024;
}

// Rows in the order they are asked. Sizes: the image sizes the scheme comes in.
// The 0840 ("Econobanking") scheme: $0800 selects bank 0, $0840 bank 1 (A12 = 0,
// A11 = 1, A6 the bank). Its programs switch with LDA of those addresses or the 3-byte
// NOP ($0C) of them or of $0FFF; a program needs two at least. Random 8 KB holds one such
// triplet in about 500 images.
bool econobankReads(const uInt8* image, uInt32 size)
{
  uInt32 count = 0;
  for(uInt32 i = 0; i + 2 < size; ++i)
  {
    const uInt8 op = image[i], low = image[i + 1], high = image[i + 2];
    if(((op == 0xAD || op == 0x0C) && high == 0x08 && (low == 0x00 || low == 0x40)) ||
       (op == 0x0C && low == 0xFF && high == 0x0F))
      ++count;
  }
  return count >= 2;
}

// The CompuMate switches its banks through the RIOT's port A: its program sets up
// SWACNT ($0281) and stores to SWCHA ($0280) at each change of bank, and touches none of
// F6's hot spots ($1FF6-$1FF9), the usual scheme of 16 KB. Random 16 KB holds a store to
// SWCHA in about one image of forty.
bool portABanks(const uInt8* image, uInt32 size)
{
  uInt32 swcha = 0, swacnt = 0, f6Spots = 0;
  for(uInt32 i = 0; i + 2 < size; ++i)
  {
    const uInt8 op = image[i], low = image[i + 1], high = image[i + 2];
    if((op == 0x8D || op == 0x8E || op == 0x8C) && wired(high) == 0x02)
    {
      swcha += low == 0x80;
      swacnt += low == 0x81;
    }
    if(touchesAbsolute(op) && wired(high) == 0x1F && low >= 0xF6 && low <= 0xF9)
      ++f6Spots;
  }
  return swcha >= 4 && swacnt >= 1 && f6Spots < 2;
}

const CartridgeSignatures::Rule ourRules[] = {
  { "E0", { 8192 },       e0Switches },
  { "FE", { 8192 },       feCalls },
  { "UA", { 8192 },       uaSwitches },
  { "0840", { 8192 },     econobankReads },
  { "E7", { 16384 },      e7Switches },
  { "CM", { 16384 },      portABanks },
  { "CV", { 2048, 4096 }, cvWritesRam },
};

}  // namespace

const char* CartridgeSignatures::detect(const uInt8* image, uInt32 size)
{
  if(!image)
    return nullptr;
  for(const Rule& r : ourRules)
    if(takesSize(r, size) && r.matches(image, size))
      return r.type;
  return nullptr;
}

int CartridgeSignatures::ruleCount()
{
  return int(sizeof(ourRules) / sizeof(ourRules[0]));
}

const CartridgeSignatures::Rule& CartridgeSignatures::rule(int index)
{
  return ourRules[index];
}

bool CartridgeSignatures::takesSize(const Rule& rule, uInt32 size)
{
  for(uInt32 s : rule.sizes)
    if(s != 0 && s == size)
      return true;
  return false;
}

uInt32 CartridgeSignatures::bankStoreThreshold(uInt32 size)
{
  // A random image holds about 3 * size / 64 KB zero-page stores to a given address
  // (three store opcodes, 1/65536 per position each); twice that plus 4 is far out of
  // its reach, and a program that switches from a few places every frame reaches it.
  return 4 + uInt32((6ull * size) >> 16);
}

const char* CartridgeSignatures::bankStores(const uInt8* image, uInt32 size)
{
  // The first rule of these schemes, or STA/STX/STY in all forms often enough for the
  // image's size.
  const uInt32 threshold = bankStoreThreshold(size);
  const bool switches3F = fewStaSwitches(image, size, 0x3F) ||
                          countStores(image, size, 0x3F) >= threshold;
  const bool switches3E = fewStaSwitches(image, size, 0x3E) ||
                          countStores(image, size, 0x3E) >= threshold;
  // Large 3E images need not store to $3F at all (their ROM banks may all be selected
  // from one place), so from 64 KB on stores to $3E alone are enough.
  if(switches3E && (switches3F || size >= 65536))
    return "3E";
  return switches3F ? "3F" : nullptr;
}

uInt32 CartridgeSignatures::countStaZeroPage(const uInt8* image, uInt32 size, uInt8 address)
{
  uInt32 count = 0;
  for(uInt32 i = 0; image && i + 1 < size; ++i)
    count += image[i] == 0x85 && image[i + 1] == address;
  return count;
}

bool CartridgeSignatures::fewStaSwitches(const uInt8* image, uInt32 size, uInt8 address)
{
  return (size < 32768 ? countStaZeroPage(image, size, address)
                       : countLoadedStaZeroPage(image, size, address)) > 2;
}

uInt32 CartridgeSignatures::countLoadedStaZeroPage(const uInt8* image, uInt32 size, uInt8 address)
{
  uInt32 count = 0;
  for(uInt32 i = 1; image && i + 1 < size; ++i)
  {
    if(image[i] != 0x85 || image[i + 1] != address)
      continue;
    const uInt8 one = image[i - 1];                       // TXA, TYA, PLA
    const uInt8 two = i >= 2 ? image[i - 2] : 0;          // LDA #, zp, zp,X
    const uInt8 three = i >= 3 ? image[i - 3] : 0;        // LDA abs, abs,X, abs,Y
    count += one == 0x8A || one == 0x98 || one == 0x68 ||
             two == 0xA9 || two == 0xA5 || two == 0xB5 ||
             three == 0xAD || three == 0xBD || three == 0xB9;
  }
  return count;
}

uInt32 CartridgeSignatures::countStores(const uInt8* image, uInt32 size, uInt8 address)
{
  if(!image || size < 2)
    return 0;
  uInt32 count = 0;
  for(uInt32 i = 0; i + 1 < size; ++i)
  {
    const uInt8 op = image[i];
    if(image[i + 1] != address)
      continue;
    // STA/STX/STY zero page; STA/STX/STY absolute with the high byte $00.
    if(op == 0x85 || op == 0x86 || op == 0x84)
      ++count;
    else if((op == 0x8D || op == 0x8E || op == 0x8C) && i + 2 < size && image[i + 2] == 0x00)
      ++count;
  }
  return count;
}
