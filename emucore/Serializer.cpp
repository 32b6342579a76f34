/*
 * Encodes ints, strings and bools onto one current stream, either a temporary file or a memory
 * buffer. Each primitive ends in check(), which throws and leaves a mark that makes commit()
 * refuse the target.
 */
#include "Serializer.hpp"

#include <cstdio>
#include <unistd.h>

Serializer::~Serializer()
{
  close();
}

bool Serializer::open(const string& filename)
{
  close();
  myFilename = filename;
  // The process id keeps two running processes from sharing a temporary file.
  myTempName = filename + ".tmp." + std::to_string(getpid());
  myFile.clear();
  myFile.open(myTempName.c_str(), std::ios::out | std::ios::binary | std::ios::trunc);
  if(!myFile.is_open())
  {
    myTempName.clear();
    return false;
  }
  myStream = &myFile;
  myFailed = false;
  return true;
}

void Serializer::openMemory()
{
  close();
  myMemory.str(string());
  myMemory.clear();
  myStream = &myMemory;
  myFailed = false;
}

bool Serializer::isOpen() const
{
  return myStream == &myMemory || (myStream == &myFile && myFile.is_open());
}

void Serializer::close()
{
  if(myFile.is_open())
    myFile.close();
  myFile.clear();
  if(!myTempName.empty())
  {
    // commit() clears the temporary name, so only an uncommitted file is removed here.
    std::remove(myTempName.c_str());
    myTempName.clear();
  }
  myStream = nullptr;
}

bool Serializer::commit()
{
  if(myStream == &myMemory)
    return !myFailed;
  if(myStream != &myFile || !myFile.is_open() || myFailed)
    return false;
  myFile.flush();
  bool ok = bool(myFile);
  myFile.close();
  // Closing can fail too, so it is checked before the rename.
  ok = ok && !myFile.fail();
  if(ok)
    ok = std::rename(myTempName.c_str(), myFilename.c_str()) == 0;
  if(!ok)
    std::remove(myTempName.c_str());
  myTempName.clear();
  myStream = nullptr;
  return ok;
}

void Serializer::check()
{
  if(!myStream || !*myStream)
  {
    myFailed = true;
    throw StateError("state write failed");
  }
}

void Serializer::putInt(int value)
{
  if(!myStream)
    throw StateError("state file not open");
  // Unsigned shifts fix the byte order on any host: 0x01020304 is written as 04 03 02 01.
  uInt32 v = uInt32(value);
  char buf[4] = { char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff) };
  myStream->write(buf, 4);
  check();
}

void Serializer::putString(const string& str)
{
  putInt(int(str.size()));
  myStream->write(str.data(), std::streamsize(str.size()));
  check();
}

void Serializer::putBool(bool b)
{
  putInt(b ? int(0xFAB1FAB2u) : int(0xBAD1BAD2u));
}
