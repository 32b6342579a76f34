/*
 * Keeps the property values of a game in an array indexed by key and converts them to and from
 * text records. ourKeys gives each index its name, default and casing, so its rows must stay in
 * the order of the PropertyType enum. Values are stored through assign, which applies the casing.
 * An unknown name becomes LastPropType in findKey, and validKey then turns it away.
 */
#include "Properties.hpp"

#include <cctype>
#include <istream>
#include <ostream>

namespace {

struct KeyInfo
{
  const char* name;
  const char* defaultValue;
  bool upperCase;
};

// The defaults are part of the file format: writeRecord leaves out values equal to them, so
// changing one here changes what existing records mean when read.
const KeyInfo ourKeys[Properties::kNumKeys] = {
  { "Cartridge.MD5",           "",            false },
  { "Cartridge.Manufacturer",  "",            false },
  { "Cartridge.ModelNo",       "",            false },
  { "Cartridge.Name",          "Untitled",    false },
  { "Cartridge.Note",          "",            false },
  { "Cartridge.Rarity",        "",            false },
  { "Cartridge.Sound",         "MONO",        true  },
  { "Cartridge.Type",          "AUTO-DETECT", true  },
  { "Console.LeftDifficulty",  "B",           true  },
  { "Console.RightDifficulty", "B",           true  },
  { "Console.TelevisionType",  "COLOR",       true  },
  { "Console.SwapPorts",       "NO",          true  },
  { "Controller.Left",         "JOYSTICK",    true  },
  { "Controller.Right",        "JOYSTICK",    true  },
  { "Display.Format",          "NTSC",        true  },
  { "Display.XStart",          "0",           false },
  { "Display.Width",           "160",         false },
  { "Display.YStart",          "34",          false },
  { "Display.Height",          "210",         false },
  { "Display.Phosphor",        "NO",          true  },
  { "Emulation.HmoveBlanks",   "YES",         true  },
};

// value returns a reference, so a bad key needs an object that outlives the call.
const string ourEmpty;

bool validKey(int key) { return key >= 0 && key < Properties::kNumKeys; }

}  // namespace

Properties::Properties()
{
  resetToDefaults();
}

const string& Properties::value(int key) const
{
  return validKey(key) ? myValues[key] : ourEmpty;
}

void Properties::assign(int key, const string& value)
{
  if(!validKey(key))
    return;
  string& v = myValues[key];
  v = value;
  // The cast to unsigned char matters for bytes above 127, since toupper is undefined for other
  // negative values than EOF.
  if(ourKeys[key].upperCase)
    for(char& c : v)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

void Properties::resetToDefaults()
{
  for(int i = 0; i < kNumKeys; ++i)
    assign(i, ourKeys[i].defaultValue);
}

bool Properties::readRecord(std::istream& in, uInt32* stated)
{
  resetToDefaults();
  if(stated)
    *stated = 0;
  string line;
  while(std::getline(in, line))
  {
    // Tabs are dropped everywhere, even between quotes; carriage returns are kept.
    string clean;
    clean.reserve(line.size());
    for(char c : line)
      if(c != '\t')
        clean += c;

    if(clean.empty() || clean[0] == ';')
      continue;
    // A terminator followed by a carriage return does not match here, but with its two quotes it
    // ends the record below as malformed.
    if(clean == "\"\"")
      return true;

    string::size_type q[4];
    string::size_type from = 0;
    int found = 0;
    for(; found < 4; ++found)
    {
      // For "Display.Width" "152" the quotes are at 0, 14, 16 and 20, so the key is the 13
      // characters from 1 and the value the 3 from 17.
      q[found] = clean.find('"', from);
      if(q[found] == string::npos)
        break;
      from = q[found] + 1;
    }
    if(found < 4)
      return true;  // a malformed line ends the record

    const string key = clean.substr(q[0] + 1, q[1] - q[0] - 1);
    const string value = clean.substr(q[2] + 1, q[3] - q[2] - 1);
    const int index = findKey(key);
    // A line with an unknown key is skipped without ending the record; when a key is repeated, the
    // last line wins.
    assign(index, value);
    if(stated && validKey(index))
      *stated |= 1u << index;
  }
  // Values read before the input ran out stay stored.
  return false;
}

void Properties::writeRecord(std::ostream& out) const
{
  for(int i = 0; i < kNumKeys; ++i)
  {
    // The format has no escapes: tabs would be dropped by the reader, and a quote or
    // line break would end the value, so they are dropped/cut here the same way.
    string v;
    for(char c : myValues[i])
      if(c != '\t')
        v += c;
    string::size_type cut = v.find_first_of("\"\n");
    if(cut != string::npos)
      v.erase(cut);
    // The cleaned value is compared, not the stored one, because that is what a reader would get
    // back.
    if(i == Cartridge_MD5 || v != ourKeys[i].defaultValue)
      out << '"' << ourKeys[i].name << "\" \"" << v << "\"\n";
  }
  // The blank line after the terminator is skipped when the next record is read.
  out << "\"\"\n\n";
}

int Properties::findKey(const string& name)
{
  for(int i = 0; i < kNumKeys; ++i)
    if(name == ourKeys[i].name)
      return i;
  return LastPropType;
}

const char* Properties::keyName(int key)
{
  return validKey(key) ? ourKeys[key].name : nullptr;
}

const char* Properties::defaultValue(int key)
{
  return validKey(key) ? ourKeys[key].defaultValue : nullptr;
}

bool Properties::upperCasedOnStore(int key)
{
  return validKey(key) && ourKeys[key].upperCase;
}

bool Properties::operator==(const Properties& other) const
{
  for(int i = 0; i < kNumKeys; ++i)
    if(myValues[i] != other.myValues[i])
      return false;
  return true;
}
