/*
 * Keeps a byte image in memory and mirrors it to one file, delaying writes so that a burst shares
 * one. open() fills the image and decides whether the file may be replaced; write() only marks it
 * dirty. tick() and flush() both go through writeFile(), which clears the dirty state only on
 * success.
 */
#include "SaveKeyStore.hpp"

#include "FileReplacer.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

SaveKeyStore::SaveKeyStore()
  : myData(kSize, 0xFF)
{
}

bool SaveKeyStore::open(const string& path)
{
  myPath = path;
  // Stays false on the failing paths below, which makes writeFile() refuse; changes still
  // unwritten from an earlier path are dropped here.
  myWritable = false;
  myDirty = myDirtyTimed = false;
  std::fill(myData.begin(), myData.end(), 0xFF);

  std::ifstream in(path.c_str(), std::ios::binary);
  if(!in)
  {
    if(errno == ENOENT)
    {
      myWritable = true;
      return true;
    }
    std::cerr << "WARNING: the SaveKey file '" << path << "' cannot be read ("
              << std::strerror(errno) << "); the SaveKey starts empty and the file is "
                 "left as it is" << std::endl;
    return false;
  }
  std::vector<uInt8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if(bytes.size() != kSize)
  {
    std::cerr << "WARNING: the SaveKey file '" << path << "' holds " << bytes.size()
              << " bytes, not " << kSize << "; the SaveKey starts empty and the file is "
                 "left as it is" << std::endl;
    return false;
  }
  myData = bytes;
  myWritable = true;
  return true;
}

void SaveKeyStore::write(uInt32 address, uInt8 value)
{
  uInt8& byte = myData[address & (kSize - 1)];
  // Storing the value already there must not cause a file write.
  if(byte == value)
    return;
  byte = value;
  myDirty = true;
}

void SaveKeyStore::tick(uInt64 nowMs)
{
  if(!myDirty)
    return;
  if(!myDirtyTimed)
  {
    myDirtyTimed = true;
    myDirtySince = nowMs;
  }
  // Later changes don't move the start: one first seen at 5000 is written by the first tick at
  // 6000 or after.
  if(nowMs - myDirtySince < kWriteIntervalMs)
    return;
  if(!writeFile())
    myDirtySince = nowMs;  // try again a second later
}

bool SaveKeyStore::flush()
{
  return !myDirty || writeFile();
}

bool SaveKeyStore::writeFile()
{
  if(!myWritable)
    return false;
  if(!FileReplacer::writeFile(myPath, string(myData.begin(), myData.end())))
  {
    // Only the first of a run of failures is reported, as tick() keeps retrying.
    if(!myFailureReported)
      std::cerr << "WARNING: couldn't write the SaveKey file '" << myPath << "' ("
                << std::strerror(errno) << "); its old contents are kept, trying again"
                << std::endl;
    myFailureReported = true;
    return false;
  }
  myFailureReported = false;
  myDirty = myDirtyTimed = false;
  ++myFileWrites;
  return true;
}
