#ifndef RANDOM_SOURCE_HPP
#define RANDOM_SOURCE_HPP

#include "bspf.hpp"

// Pseudo-random numbers for the power-on contents of RAM (RIOT, cartridge RAM).
//
// Every generator starts from one process-wide seed, so all generators of a run
// produce the same sequence. Unless setSeed() fixed it first, the seed is the calendar
// time in whole seconds at the first construction. Tests and headless tools call
// setSeed() to make runs reproducible.
class RandomSource
{
  public:
    RandomSource();

    // state = (state * 2416 + 374441) mod 1771875, in wrapping 32-bit arithmetic.
    // Callers filling RAM store the low 8 bits, one call per byte, ascending.
    uInt32 next();

    // Fixes the seed used by every generator constructed from now on.
    static void setSeed(uInt32 seed);
    // The process-wide seed (taken from the clock now if nothing set it yet).
    static uInt32 seed();

    // Fills `size` bytes with the low 8 bits of successive values of a new generator.
    static void fill(uInt8* bytes, uInt32 size);

  private:
    uInt32 myValue;

    static uInt32 ourSeed;
    static bool ourSeedSet;
};

#endif
