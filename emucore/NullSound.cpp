/*
 * Stands in for a synthesiser without producing any output: it keeps the masked register values,
 * the cycle of the last write and counts of opens and writes. Register writes are dropped until
 * open() has succeeded. save() and load() use the same field order, so a record passes through
 * whether or not the device is open.
 */
#include "NullSound.hpp"

#include "Deserializer.hpp"
#include "Serializer.hpp"

#include <iostream>

namespace {
// AUDC0, AUDC1, AUDF0, AUDF1, AUDV0, AUDV1: the bits the synthesiser keeps.
const uInt8 ourMasks[6] = { 0x0F, 0x0F, 0x1F, 0x1F, 0x0F, 0x0F };
}

NullSound::NullSound(OSystem* osystem)
  : Sound(osystem),
    myEnabled(true),
    myIsOpen(false),
    myIsMuted(false),
    myChannels(1),
    myFrameRate(60),
    myVolume(100),
    myOpens(0),
    myWrites(0),
    myLastWriteCycle(0),
    myRegs{}
{
}

NullSound::~NullSound()
{
}

void NullSound::setChannels(uInt32 channels)
{
  if(channels == 1 || channels == 2)
    myChannels = channels;
}

void NullSound::setFrameRate(uInt32 framerate)
{
  myLastWriteCycle = 0;
  myFrameRate = framerate;
}

void NullSound::open()
{
  // A disabled device turns open() into close(), so myOpens counts successful opens only.
  if(!myEnabled)
  {
    close();
    return;
  }
  myIsOpen = true;
  myIsMuted = false;
  myLastWriteCycle = 0;
  ++myOpens;
}

void NullSound::reset()
{
  if(!myIsOpen)
    return;
  myIsMuted = false;
  myLastWriteCycle = 0;
}

void NullSound::registerWrite(uInt16 addr, uInt8 value, Int32 cycle)
{
  if(!myIsOpen)
    return;
  // An address outside the register block changes no register, yet still moves the last write
  // cycle and the write count.
  if(addr >= kFirstRegister && addr < kFirstRegister + kRegisterCount)
    myRegs[addr - kFirstRegister] = value & ourMasks[addr - kFirstRegister];
  myLastWriteCycle = cycle;
  ++myWrites;
}

void NullSound::setVolume(uInt32 percent)
{
  if(myIsOpen && percent <= 100)
    myVolume = percent;
}

uInt8 NullSound::reg(uInt16 addr) const
{
  return (addr >= kFirstRegister && addr < kFirstRegister + kRegisterCount)
         ? myRegs[addr - kFirstRegister] : 0;
}

bool NullSound::save(Serializer& out)
{
  try
  {
    out.putString("TIASound");
    // A closed device writes zeros, which keeps the record the same length.
    for(int i = 0; i < kRegisterCount; ++i)
      out.putInt(myIsOpen ? myRegs[i] : 0);
    out.putInt(myLastWriteCycle);
  }
  catch(...)
  {
    std::cerr << "Unknown error in save state for 'TIASound'" << std::endl;
    return false;
  }
  return true;
}

bool NullSound::load(Deserializer& in)
{
  try
  {
    if(in.getString() != "TIASound")
      return false;
    // Values are collected here first, so a bad entry leaves the registers as they were.
    int regs[kRegisterCount];
    for(int i = 0; i < kRegisterCount; ++i)
    {
      regs[i] = in.getInt();
      if(regs[i] < 0 || regs[i] > ourMasks[i])
        return false;
    }
    const Int32 lastCycle = in.getInt();
    if(!validCycle(lastCycle))
      return false;
    myLastWriteCycle = lastCycle;
    // A closed device has still consumed the whole record and taken its cycle.
    if(myIsOpen)
      for(int i = 0; i < kRegisterCount; ++i)
        myRegs[i] = uInt8(regs[i]);
  }
  catch(...)
  {
    std::cerr << "Unknown error in load state for 'TIASound'" << std::endl;
    return false;
  }
  return true;
}
