/*
 * Accepts the calls a real sound output gets and records their effect instead of playing. Being
 * open gates most of it: while closed, register writes, volume changes and reset are ignored, and
 * saved registers read as zero.
 */
#include "NullSound.hpp"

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
  // Opening while disabled closes an output that was open, so disabling takes effect at the next
  // open.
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
  // Address 0x17 goes to index 2, cut to the bits its mask keeps. An address outside 0x15..0x1A
  // stores nothing but still counts as a write and moves the last write cycle.
  if(addr >= kFirstRegister && addr < kFirstRegister + kRegisterCount)
    myRegs[addr - kFirstRegister] = value & ourRegisterMasks[addr - kFirstRegister];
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
  Record record;
  for(int i = 0; i < kRegisterCount; ++i)
    record.regs[i] = myIsOpen ? myRegs[i] : 0;
  record.lastWriteCycle = myLastWriteCycle;
  return saveRecord(out, record);
}

bool NullSound::load(Deserializer& in)
{
  Record record;
  if(!loadRecord(in, record))
    return false;
  // The cycle is taken even when closed, while the registers are restored only into an open
  // output; a failed record changes neither.
  myLastWriteCycle = record.lastWriteCycle;
  if(myIsOpen)
    for(int i = 0; i < kRegisterCount; ++i)
      myRegs[i] = uInt8(record.regs[i]);
  return true;
}
