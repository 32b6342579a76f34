#ifndef SYSTEM_HPP
#define SYSTEM_HPP

#include "bspf.hpp"
#include "NullDevice.hpp"
#include "PageAccess.hpp"

#include <type_traits>

class Controller;

class Device;
class M6502;
class M6532;
class TIA;
class Serializer;
class Deserializer;

// The address bus: 2^n addresses in pages of 2^m bytes. RAM and ROM pages are served
// through direct pointers; registers and hot spots reach their device's peek/poke.
class System
{
  public:
    System(uInt16 n, uInt16 m);
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    void attach(M6502* m6502);
    void attach(Device* device);
    // The TIA is attached as a device and kept for tests and tools that ask for it. A
    // template only so that the bus, which the TIA is built on, needs no TIA header:
    // the conversion to Device is made where the caller knows the TIA.
    template<class Chip, typename std::enable_if<std::is_same<Chip, TIA>::value, int>::type = 0>
    void attach(Chip* tia)
    {
      myTIA = tia;
      attach(static_cast<Device*>(tia));
    }
    // The RIOT, which the CPU also knows: its timer-wait loops are run by arithmetic.
    void attach(M6532* riot);

    void reset();
    void resetCycles();

    uInt32 cycles() const { return myCycles; }
    void incrementCycles(uInt32 amount) { myCycles += amount; }

    inline uInt8 peek(uInt16 address);
    inline void poke(uInt16 address, uInt8 value);

    // The bus geometry (fixed at construction) for the CPU's inner loop, which looks
    // pages up itself with it kept in registers (a direct table index is cheaper than
    // the lookup cache). peekTable and pokeTable hold, per page, the address of the
    // page's direct pointer less the page's first bus address (0: no direct pointer),
    // so a direct access is one load from the table and one at the sum with the masked
    // address, without the page offset's mask or the wider record's index. The poke
    // table follows the peek table in one array (pokeTable == peekTable + pages).
    struct Geometry
    {
      PageAccess* table;
      const uintptr_t* peekTable;
      const uintptr_t* pokeTable;
      uInt32 addressMask;
      uInt32 pageShift;
      uInt32 pageMask;
    };
    Geometry geometry() const
    {
      return Geometry{myPageAccessTable, myDirectPeekTable, myDirectPokeTable, myAddressMask,
                      myPageShift, myPageMask};
    }

    // Side-effect-free access through the page's direct-read pointer (cheats, RAM search).
    bool rawPeek(uInt16 address, uInt8& value) const;
    bool rawPoke(uInt16 address, uInt8 value);

    const PageAccess& getPageAccess(uInt16 page) const;
    // Also tells the CPU, which keeps the page it fetches from (M6502::pageTableChanged).
    void setPageAccess(uInt16 page, const PageAccess& access);

    uInt8 getDataBusState() const { return myDataBusState; }
    // For a CPU that keeps the bus byte in a register between device accesses.
    void setDataBusState(uInt8 value) { myDataBusState = value; }
    // Set by the CPU while it performs a dummy read whose value's top two bits nothing
    // can see (M6502High: a write or a page-zero access follows): the TIA answers such a
    // read without drawing up to it.
    bool discardedRead() const { return myDiscardedRead; }
    void setDiscardedRead(bool discarded) { myDiscardedRead = discarded; }

    M6502& m6502() { return *myM6502; }

    // The two ports' controllers (an array of two that outlives the bus, its entries
    // may be replaced between frames): their records follow the devices' in a state.
    void setControllerPorts(Controller* const* ports) { myControllerPorts = ports; }
    TIA& tia() { return *myTIA; }
    M6532* m6532() const { return myM6532; }

    uInt16 numberOfPages() const { return myNumberOfPages; }
    uInt16 pageShift() const { return myPageShift; }
    uInt16 pageMask() const { return myPageMask; }
    uInt32 numberOfDevices() const { return myNumberOfDevices; }

    // Whole-machine state. loadState leaves the machine exactly as it was when the
    // file is refused or fails part-way (an in-memory snapshot is restored).
    bool saveState(const string& md5, Serializer& out);
    bool loadState(const string& md5, Deserializer& in);
    bool save(Serializer& out);
    bool load(Deserializer& in);

  private:
    bool saveAll(const string& md5, Serializer& out);
    bool loadAll(const string& md5, Deserializer& in);
    void invalidateCache() { myCacheKey = 0xFFFFFFFFu; myCacheEntry = nullptr; }

    uInt16 myAddressMask;
    uInt16 myPageShift;
    uInt16 myPageMask;
    uInt16 myNumberOfPages;
    PageAccess* myPageAccessTable;
    uintptr_t* myDirectPeekTable;   // kept by setPageAccess (see Geometry)
    uintptr_t* myDirectPokeTable;   // inside myDirectPeekTable's array
    Device* myDevices[100];
    uInt32 myNumberOfDevices;
    M6502* myM6502;
    Controller* const* myControllerPorts = nullptr;
    TIA* myTIA;
    M6532* myM6532;
    uInt32 myCycles;
    NullDevice myNullDevice;
    uInt8 myDataBusState;
    bool myDiscardedRead;
    bool myOwnsDirectTables;   // else they are the CPU's (attach)

    // One-entry lookup cache shared by peek and poke. The key is wider than any masked
    // address, so a new bus always misses first; the entry points into the table, so a
    // bank switch's setPageAccess is seen even on a hit.
    uInt32 myCacheKey;
    PageAccess* myCacheEntry;
};

inline uInt8 System::peek(uInt16 address)
{
  uInt32 key = address & myAddressMask;
  if(key != myCacheKey)
  {
    myCacheKey = key;
    myCacheEntry = &myPageAccessTable[key >> myPageShift];
  }
  const PageAccess& access = *myCacheEntry;
  uInt8 value;
  if(access.directPeekBase)
    value = access.directPeekBase[address & myPageMask];
  else
    value = access.device->peek(address);
  myDataBusState = value;
  return value;
}

inline void System::poke(uInt16 address, uInt8 value)
{
  uInt32 key = address & myAddressMask;
  if(key != myCacheKey)
  {
    myCacheKey = key;
    myCacheEntry = &myPageAccessTable[key >> myPageShift];
  }
  const PageAccess& access = *myCacheEntry;
  if(access.directPokeBase)
    access.directPokeBase[address & myPageMask] = value;
  else
    access.device->poke(address, value);
  myDataBusState = value;
}

#endif
