/*
 * Keeps the page table and its parallel direct-pointer tables in step, owns the attached chips,
 * and runs reset and whole-machine state over them. The constructor gives each page to the null
 * device, so a page is usable before any chip claims it through setPageAccess. Devices are reset,
 * rebased and serialized in attach order, so that order is part of the state format. The cycle
 * counter is shared by the chips and is rebased only through resetCycles or a state load.
 */
#include "System.hpp"

#include "Controller.hpp"
#include "Device.hpp"
#include "M6502.hpp"
#include "M6532.hpp"
#include "StateRecord.hpp"

#include <algorithm>

System::System(uInt16 n, uInt16 m)
  : myAddressMask(uInt16((1u << n) - 1)),
    myPageShift(m),
    myPageMask(uInt16((1u << m) - 1)),
    myNumberOfPages(uInt16(1u << (n - m))),
    myPageAccessTable(nullptr),
    myDirectPeekTable(nullptr),
    myDirectPokeTable(nullptr),
    myDevices(),
    myNumberOfDevices(0),
    myM6502(nullptr),
    myTIA(nullptr),
    myM6532(nullptr),
    myCycles(0),
    myDataBusState(0),
    myDiscardedRead(false),
    myOwnsDirectTables(true)
{
  // With n = 13 and m = 6 the address mask is 0x1FFF, the page mask 0x3F and the page count 128.
  // Requiring m >= 1 keeps the count at 32768 or less, which fits its 16 bits; n = 16 with m = 0
  // would wrap it to 0.
  VCS_ASSERT((1 <= m) && (m <= n) && (n <= 16));
  invalidateCache();

  myPageAccessTable = new PageAccess[myNumberOfPages];
  myDirectPeekTable = new uintptr_t[2 * myNumberOfPages];
  myDirectPokeTable = myDirectPeekTable + myNumberOfPages;
  PageAccess access;
  access.device = &myNullDevice;
  for(uInt32 page = 0; page < myNumberOfPages; ++page)
    setPageAccess(uInt16(page), access);
  myNullDevice.install(*this);
}

System::~System()
{
  // Attaching hands over ownership: devices and CPU are deleted here, while the null device is a
  // member and never enters this array.
  for(uInt32 i = 0; i < myNumberOfDevices; ++i)
    delete myDevices[i];
  delete myM6502;
  delete[] myPageAccessTable;
  if(myOwnsDirectTables)
    delete[] myDirectPeekTable;
  invalidateCache();
}

void System::attach(M6502* m6502)
{
  myM6502 = m6502;
  // On the console's bus shape the direct tables move into a CPU that has room for
  // them (M6502::consoleDirectTables); setPageAccess keeps them there from now on.
  uintptr_t* tables = m6502->consoleDirectTables();
  if(tables && myNumberOfPages == M6502::kConsoleBusPages && myPageShift == 6)
  {
    // The entries already set must move before the old array goes, since pages mapped so far are
    // not installed again.
    std::copy(myDirectPeekTable, myDirectPeekTable + 2 * myNumberOfPages, tables);
    if(myOwnsDirectTables)
      delete[] myDirectPeekTable;
    myOwnsDirectTables = false;
    myDirectPeekTable = tables;
    myDirectPokeTable = tables + myNumberOfPages;
  }
  myM6502->install(*this);
}

void System::attach(Device* device)
{
  VCS_ASSERT(myNumberOfDevices < 100);
  // The slot taken here fixes the device's place in reset and in the state records.
  myDevices[myNumberOfDevices++] = device;
  device->install(*this);
}

void System::attach(M6532* riot)
{
  myM6532 = riot;
  // The cast selects the Device overload; without it this call would resolve to itself and recurse
  // without end.
  attach(static_cast<Device*>(riot));
}

void System::reset()
{
  resetCycles();
  for(uInt32 i = 0; i < myNumberOfDevices; ++i)
    myDevices[i]->reset();
  if(myM6502)
    myM6502->reset();
}

void System::resetCycles()
{
  // Devices adjust while the old count is still readable, so cycle stamps they hold can be rebased
  // by it; zeroing first would lose the amount.
  for(uInt32 i = 0; i < myNumberOfDevices; ++i)
    myDevices[i]->adjustForCycleReset();
  myCycles = 0;
}

bool System::rawPeek(uInt16 address, uInt8& value) const
{
  // Unlike peek, an address beyond the bus is refused rather than mirrored: with a 13-bit bus
  // 0x2080 fails here, where peek would use 0x0080.
  if((address & myAddressMask) != address)
    return false;
  const PageAccess& access = myPageAccessTable[address >> myPageShift];
  if(!access.directPeekBase)
    return false;
  value = access.directPeekBase[address & myPageMask];
  return true;
}

bool System::rawPoke(uInt16 address, uInt8 value)
{
  if((address & myAddressMask) != address)
    return false;
  const PageAccess& access = myPageAccessTable[address >> myPageShift];
  if(!access.directPeekBase)
    return false;
  // Writes through the read pointer, so the byte changes what later reads return even on a page
  // with no direct write pointer.
  access.directPeekBase[address & myPageMask] = value;
  return true;
}

const PageAccess& System::getPageAccess(uInt16 page) const
{
  VCS_ASSERT(page < myNumberOfPages);
  return myPageAccessTable[page];
}

void System::setPageAccess(uInt16 page, const PageAccess& access)
{
  VCS_ASSERT(page < myNumberOfPages);
  VCS_ASSERT(access.device != 0);
  myPageAccessTable[page] = access;
  if(myM6502)
    myM6502->pageTableChanged();
  const uintptr_t at = uintptr_t(page) << myPageShift;
  // Page 0x40 with 64-byte pages starts at 0x1000, so the entry is base - 0x1000 and address
  // 0x1005 lands on base + 5.
  myDirectPeekTable[page] = access.directPeekBase ? reinterpret_cast<uintptr_t>(access.directPeekBase) - at : 0;
  myDirectPokeTable[page] = access.directPokeBase ? reinterpret_cast<uintptr_t>(access.directPokeBase) - at : 0;
}

bool System::save(Serializer& out)
{
  return StateRecord::save(out, "System", [&] {
    out.putInt(int(myCycles));
    return true;
  });
}

bool System::load(Deserializer& in)
{
  return StateRecord::load(in, "System", [&] {
    myCycles = uInt32(in.getInt());
    return true;
  });
}

bool System::saveAll(const string& md5, Serializer& out)
{
  out.putString(md5);
  if(!save(out))
    return false;
  if(myM6502 && !myM6502->save(out))
    return false;
  for(uInt32 i = 0; i < myNumberOfDevices; ++i)
    if(!myDevices[i]->save(out))
      return false;
  for(int port = 0; myControllerPorts && port < 2; ++port)
    if(!myControllerPorts[port]->save(out))
      return false;
  return true;
}

bool System::saveState(const string& md5, Serializer& out)
{
  if(!out.isOpen())
    return false;
  return StateRecord::guard(StateRecord::Saving, "System", [&] { return saveAll(md5, out); });
}

bool System::loadAll(const string& md5, Deserializer& in)
{
  // Same order as saveAll, but without the md5, which the caller must already have read. A failure
  // returns at once with the earlier records applied; loadState undoes that.
  if(!load(in))
    return false;
  if(myM6502 && !myM6502->load(in))
    return false;
  for(uInt32 i = 0; i < myNumberOfDevices; ++i)
    if(!myDevices[i]->load(in))
      return false;
  for(int port = 0; myControllerPorts && port < 2; ++port)
    if(!myControllerPorts[port]->load(in))
      return false;
  (void)md5;
  return true;
}

bool System::loadState(const string& md5, Deserializer& in)
{
  if(!in.isOpen())
    return false;

  // A file of another game is refused before anything changes.
  if(!StateRecord::guard(StateRecord::Loading, "System", [&] { return in.getString() == md5; }))
    return false;

  // Snapshot the machine so a file that fails part-way leaves it as it was.
  Serializer snapshot;
  snapshot.openMemory();
  if(!saveAll(md5, snapshot))
    return false;

  // Bytes after the last record mean the file is not the state this machine wrote.
  const bool ok = StateRecord::guard(StateRecord::Loading, "System",
                                     [&] { return loadAll(md5, in) && in.atEnd(); });
  if(!ok)
  {
    Deserializer restore;
    restore.openMemory(snapshot.data());
    try
    {
      // The snapshot begins with the md5 that saveAll wrote; it is read off so that loadAll starts
      // at the System record.
      restore.getString();
      loadAll(md5, restore);
    }
    catch(...)
    {
    }
  }
  return ok;
}
