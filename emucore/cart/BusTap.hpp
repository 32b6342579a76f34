#ifndef BUSTAP_HPP
#define BUSTAP_HPP

#include "PageAccess.hpp"
#include "bspf.hpp"

#include <vector>

class Device;
class System;

// The pages below the cartridge window ($0000-$0FFF: TIA, RIOT RAM and RIOT, and their
// mirrors) that a scheme watches for its hot spots. The scheme takes them over and hands
// every access on to whatever answered there before: through that page's direct pointer
// when it had one (RIOT RAM), else to its device. The console's parts keep working as
// they did; only the cartridge sees the access first.
class BusTap
{
  public:
    // Takes over, for `owner` (the cartridge), every page of $0000-$0FFF whose first
    // address a gives watched(a) true. Called once, from the cartridge's install().
    void take(System& system, Device* owner, bool (*watched)(uInt16 pageAddress));

    // The access handed on to the page's previous owner (address below $1000).
    uInt8 peek(uInt16 address);
    void poke(uInt16 address, uInt8 value);

  private:
    std::vector<PageAccess> myPrevious;  // one per page of $0000-$0FFF
    uInt16 myShift = 6;
    uInt16 myOffsetMask = 0x3F;
};

#endif
