#ifndef CARTRIDGESIGNATURES_HPP
#define CARTRIDGESIGNATURES_HPP

#include "bspf.hpp"

// Bank-switching schemes recognised by the instructions their hot spots leave in the
// code: the stores, reads and calls a program of that scheme cannot do without. Type
// detection asks these rules about images that no table knows, before its size-based
// fallbacks; each rule looks only at images of the sizes its scheme comes in.
//
// A new scheme is one row of the rule table in CartridgeSignatures.cpp (its type name,
// its image sizes and its test); the test of the table measures every row's rate of
// false alarms on random images and checks it against every known image.
class CartridgeSignatures
{
  public:
    struct Rule
    {
      const char* type;
      uInt32 sizes[4];   // image sizes the rule looks at (0 ends the list)
      bool (*matches)(const uInt8* image, uInt32 size);
    };

    // The first rule that takes an image of this size and matches it, or nullptr.
    static const char* detect(const uInt8* image, uInt32 size);

    static int ruleCount();
    static const Rule& rule(int index);
    static bool takesSize(const Rule& rule, uInt32 size);

    // "3E" or "3F" when the image switches banks with stores to $3E/$3F: the first
    // rule (fewStaSwitches), or bankStoreThreshold(size) stores of every form; nullptr
    // otherwise.
    static const char* bankStores(const uInt8* image, uInt32 size);
    static uInt32 bankStoreThreshold(uInt32 size);
    static uInt32 countStaZeroPage(const uInt8* image, uInt32 size, uInt8 address);
    // More than two STA zero-page to the address; from 32 KB on only those right after
    // an instruction that loads the accumulator count (LDA in its immediate, zero-page
    // and absolute forms, TXA, TYA, PLA), since a random 64 KB image holds about one
    // bare STA $3F and a program picks the bank it stores.
    static bool fewStaSwitches(const uInt8* image, uInt32 size, uInt8 address);
    static uInt32 countLoadedStaZeroPage(const uInt8* image, uInt32 size, uInt8 address);

    // Stores to the zero-page address `address` ($3F for the 3F scheme, $3E for the
    // RAM banks of 3E): STA/STX/STY zero-page and absolute ($00xx). Overlapping
    // patterns each count.
    static uInt32 countStores(const uInt8* image, uInt32 size, uInt8 address);
};

#endif
