/*
 * Decodes the integers, strings and booleans of a saved state from a copy held in memory. Both
 * ways of opening end in myMemory, and myStream points to it only while open, so a null myStream
 * is the closed state. Strings and booleans start with getInt, which makes the closed check for
 * them.
 */
#include "Deserializer.hpp"

#include "RegularFile.hpp"

Deserializer::~Deserializer()
{
  close();
}

bool Deserializer::open(const string& filename)
{
  close();
  string bytes;
  if(!RegularFile::read(filename, bytes, kMaxFileSize, true))
    return false;
  openMemory(bytes);
  return true;
}

void Deserializer::openMemory(const string& bytes)
{
  close();
  myMemory.str(bytes);
  myMemory.clear();
  myStream = &myMemory;
}

bool Deserializer::isOpen() const
{
  return myStream != nullptr;
}

void Deserializer::close()
{
  myMemory.str(string());
  // Replacing the text does not reset the end and fail flags of earlier reads, which would make
  // reads after reopening fail.
  myMemory.clear();
  myStream = nullptr;
}

bool Deserializer::atEnd()
{
  return !myStream || myStream->peek() == std::char_traits<char>::eof();
}

int Deserializer::getInt()
{
  if(!myStream)
    throw StateError("state file not open");
  unsigned char buf[4];
  myStream->read(reinterpret_cast<char*>(buf), 4);
  if(myStream->gcount() != 4 || !*myStream)
    throw StateError("state file ended");
  // The lowest byte comes first: 01 02 00 00 gives 1 + 2 * 256 = 513.
  uInt32 v = uInt32(buf[0]) | uInt32(buf[1]) << 8 | uInt32(buf[2]) << 16 | uInt32(buf[3]) << 24;
  return int(v);
}

string Deserializer::getString()
{
  int len = getInt();
  // Checked before the string is allocated, since a negative length would become a huge size_t.
  if(len < 0 || len > kMaxStringLength)
    throw StateError("bad string length in state file");
  string str(size_t(len), '\0');
  if(len > 0)
  {
    myStream->read(&str[0], len);
    if(myStream->gcount() != len || !*myStream)
      throw StateError("state file ended");
  }
  return str;
}

bool Deserializer::getBool()
{
  uInt32 v = uInt32(getInt());
  if(v == 0xFAB1FAB2u)
    return true;
  if(v == 0xBAD1BAD2u)
    return false;
  throw StateError("bad bool in state file");
}
