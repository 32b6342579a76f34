/*
 * Writes and reads the sound state record, six register values and then the last write's cycle, in
 * the same order both ways.
 */
#include "Sound.hpp"

#include "StateRecord.hpp"

const uInt8 Sound::ourRegisterMasks[6] = { 0x0F, 0x0F, 0x1F, 0x1F, 0x0F, 0x0F };

bool Sound::saveRecord(Serializer& out, const Record& record)
{
  return StateRecord::save(out, "TIASound", [&] {
    for(int r : record.regs)
      out.putInt(r);
    out.putInt(record.lastWriteCycle);
    return true;
  });
}

bool Sound::loadRecord(Deserializer& in, Record& record)
{
  return StateRecord::load(in, "TIASound", [&] {
    for(int i = 0; i < 6; ++i)
    {
      record.regs[i] = in.getInt();
      // StreamSound narrows these to uInt8, so 256 has to be rejected here, before it could wrap
      // to 0.
      if(record.regs[i] < 0 || record.regs[i] > ourRegisterMasks[i])
        return false;
    }
    record.lastWriteCycle = in.getInt();
    return validCycle(record.lastWriteCycle);
  });
}
