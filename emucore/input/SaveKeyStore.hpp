#ifndef SAVEKEYSTORE_HPP
#define SAVEKEYSTORE_HPP

#include "bspf.hpp"

#include <vector>

// The 32 KB of a SaveKey's (or AtariVox's) EEPROM, shared by every game as the real
// device is, and the file that keeps it between runs. A new device reads $FF
// everywhere (the self-serve score area takes $FFFF as "free").
//
// Changes are written through FileReplacer (a crash or a full disk leaves the old file
// whole) at most once a second: tick() writes once the oldest unwritten change is a
// second old, so a burst of page writes shorter than that costs one file write.
// flush() writes what is left (at exit). A file of another size is reported and left
// as it is: the device then starts blank and nothing is written over that file.
class SaveKeyStore
{
  public:
    static constexpr uInt32 kSize = 32768;
    static constexpr uInt64 kWriteIntervalMs = 1000;

    SaveKeyStore();
    SaveKeyStore(const SaveKeyStore&) = delete;
    SaveKeyStore& operator=(const SaveKeyStore&) = delete;

    // Reads path (a missing file is a blank device, created at the first write). False,
    // with a "WARNING: " line, when the file cannot be read or is not kSize bytes.
    bool open(const string& path);
    const string& path() const { return myPath; }

    uInt8 read(uInt32 address) const { return myData[address & (kSize - 1)]; }
    void write(uInt32 address, uInt8 value);
    // All kSize bytes, for a host that keeps them itself (the libretro core hands them
    // to its frontend as save RAM, which reads and writes them in place). Changes made
    // through it are not marked dirty: a store without a path writes no file anyway.
    uInt8* data() { return myData.data(); }

    // Called often (each frame) with a steady clock in milliseconds.
    void tick(uInt64 nowMs);
    // Writes unwritten changes now; true when nothing is left unwritten.
    bool flush();

    bool dirty() const { return myDirty; }
    // Files written so far.
    uInt32 fileWrites() const { return myFileWrites; }

  private:
    bool writeFile();

    std::vector<uInt8> myData;
    string myPath;
    bool myWritable = false;     // a path given, and its old contents (if any) were ours
    bool myDirty = false;
    bool myDirtyTimed = false;   // myDirtySince holds the tick that first saw the change
    uInt64 myDirtySince = 0;
    bool myFailureReported = false;
    uInt32 myFileWrites = 0;
};

#endif
