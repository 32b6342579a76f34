/*
 * Encodes state values into a memory buffer, for file and memory targets alike. The file is
 * written only in commit(), which refuses once any write has failed. Either open call first drops
 * the previous target.
 */
#include "Serializer.hpp"

Serializer::~Serializer()
{
  close();
}

bool Serializer::open(const string& filename)
{
  close();
  if(!myFile.open(filename))
    return false;
  // str() empties the buffer and clear() resets the stream's error flags; both are needed for
  // reuse.
  myMemory.str(string());
  myMemory.clear();
  myStream = &myMemory;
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
  return myStream != nullptr;
}

void Serializer::close()
{
  myFile.abandon();
  myStream = nullptr;
}

bool Serializer::commit()
{
  if(!myStream || myFailed)
  {
    close();
    return false;
  }
  if(!myFile.isOpen())
    return true;  // a memory target: the bytes stay readable through data()
  const string bytes = myMemory.str();
  // From here the file target counts as closed, whether or not the write succeeds.
  myStream = nullptr;
  if(!myFile.write(bytes.data(), bytes.size()))
  {
    myFile.abandon();
    return false;
  }
  return myFile.commit();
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
  uInt32 v = uInt32(value);
  char buf[4] = { char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff) };
  myStream->write(buf, 4);
  check();
}

void Serializer::putString(const string& str)
{
  // Throws when nothing is open, so myStream is not null below.
  putInt(int(str.size()));
  myStream->write(str.data(), std::streamsize(str.size()));
  check();
}

void Serializer::putBool(bool b)
{
  putInt(b ? int(0xFAB1FAB2u) : int(0xBAD1BAD2u));
}
