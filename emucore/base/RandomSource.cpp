/*
 * Serves a linear congruential sequence from one shared seed, which each generator copies at
 * construction.
 */
#include "RandomSource.hpp"

#include <ctime>

uInt32 RandomSource::ourSeed = 0;
bool RandomSource::ourSeedSet = false;

RandomSource::RandomSource()
  : myValue(seed())
{
}

uInt32 RandomSource::next()
{
  // Only a first step from a large seed can wrap: a state of 1771874 gives 4281222025, below 2^32.
  myValue = (myValue * 2416u + 374441u) % 1771875u;
  return myValue;
}

void RandomSource::setSeed(uInt32 seed)
{
  ourSeed = seed;
  ourSeedSet = true;
}

uInt32 RandomSource::seed()
{
  if(!ourSeedSet)
  {
    ourSeed = uInt32(std::time(nullptr));
    ourSeedSet = true;
  }
  return ourSeed;
}

void RandomSource::fill(uInt8* bytes, uInt32 size)
{
  RandomSource random;
  for(uInt32 i = 0; i < size; ++i)
    bytes[i] = uInt8(random.next());
}
