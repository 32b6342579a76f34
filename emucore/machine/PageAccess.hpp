#ifndef PAGE_ACCESS_HPP
#define PAGE_ACCESS_HPP

#include "bspf.hpp"

class Device;

// How one bus page is served: direct pointers for RAM/ROM, the device for the rest.
struct PageAccess
{
  uInt8* directPeekBase = nullptr;   // reads come from here when non-null
  uInt8* directPokeBase = nullptr;   // writes go here when non-null
  Device* device = nullptr;          // never null once installed
};

#endif
