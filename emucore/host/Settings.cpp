/*
 * Keeps settings as text in two lists searched from the front, and converts to numbers or flags on
 * each read. The constructor fills the internal list from the default table. The typed setters
 * format their value and pass it to setString, which updates a key already in the internal list
 * and sends any other key to the external one. The getters share find, so a key present in both
 * lists reads its internal value.
 */
#include "Settings.hpp"
#include "OSystem.hpp"

#include <cctype>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <sstream>

namespace {
// getString returns a reference, so an absent key needs a string that outlives the call.
const string ourEmpty;

// Built-in defaults, in the order they are added.
const char* const ourDefaults[][2] = {
  { "video",       "soft" },
  { "dirtyrects",  "true" },
  { "ppblend",     "77" },
  { "gl_filter",   "nearest" },
  { "gl_aspect",   "2.0" },
  { "gl_fsmax",    "false" },
  { "gl_lib",      "" },
  { "zoom",        "2" },
  { "fullscreen",  "false" },
  { "center",      "true" },
  { "grabmouse",   "false" },
  { "palette",     "standard" },
  { "debugheight", "0" },
  { "sound",       "true" },
  { "fragsize",    "512" },
  { "freq",        "31400" },
  { "tiafreq",     "31400" },
  { "volume",      "100" },
  { "clipvol",     "true" },
  { "keymap",      "" },
  { "joymap",      "" },
  { "joyaxismap",  "" },
  { "joyhatmap",   "" },
  { "paddle",      "0" },
  { "sa1",         "left" },
  { "sa2",         "right" },
  { "joymouse",    "false" },
  { "p1speed",     "50" },
  { "p2speed",     "50" },
  { "p3speed",     "50" },
  { "p4speed",     "50" },
  { "pthresh",     "600" },
  { "showinfo",    "false" },
  { "ssdir",       "" },
  { "ssname",      "romname" },
  { "sssingle",    "false" },
  { "romdir",      "" },
  { "rombrowse",   "false" },
  { "lastrom",     "" },
  { "modtime",     "" },
  { "tiadefaults", "false" },
};
}

Settings::Settings(OSystem* osystem)
  : myOSystem(osystem)
{
  // Both lists are still empty when attach receives this object; the defaults arrive in the loop
  // below.
  if(myOSystem)
    myOSystem->attach(this);

  for(const auto& d : ourDefaults)
    setInternal(d[0], d[1]);
}

Settings::~Settings() = default;

// The pointer leads into a list element, so use it before the lists change again.
const string* Settings::find(const string& key) const
{
  int pos = getInternalPos(key);
  if(pos >= 0)
    return &myInternalSettings[pos].value;
  pos = getExternalPos(key);
  if(pos >= 0)
    return &myExternalSettings[pos].value;
  return nullptr;
}

const string& Settings::getString(const string& key) const
{
  const string* value = find(key);
  return value ? *value : ourEmpty;
}

int Settings::getInt(const string& key) const
{
  const string* value = find(key);
  if(!value)
    return 0;
  return leadingDecimal(*value);
}

// Only a plain decimal number is taken from the front of the text: no hexadecimal,
// "inf" or "nan" forms, and an out-of-range exponent is clamped to the float range.
float Settings::getFloat(const string& key) const
{
  const string* value = find(key);
  if(!value)
    return -1.0f;

  const string& s = *value;
  size_t i = 0, n = s.size();
  // Moves the index past a run of digits and returns how many there were, which lets the caller
  // tell "no digits" from "some".
  auto digits = [&](size_t& at) {
    size_t start = at;
    while(at < n && std::isdigit(static_cast<unsigned char>(s[at])))
      ++at;
    return at - start;
  };
  while(i < n && std::isspace(static_cast<unsigned char>(s[i])))
    ++i;
  size_t start = i;
  if(i < n && (s[i] == '+' || s[i] == '-'))
    ++i;
  size_t mantissa = digits(i);
  if(i < n && s[i] == '.')
  {
    ++i;
    mantissa += digits(i);
  }
  // Digits on either side of the point are enough: "5." and ".5" pass, while "-" or "abc" give 0,
  // not the -1 of an absent key.
  if(mantissa == 0)
    return 0.0f;
  // The end moves past the exponent only if the exponent has digits, so "2e+" still reads as 2.
  size_t end = i;
  if(i < n && (s[i] == 'e' || s[i] == 'E'))
  {
    ++i;
    if(i < n && (s[i] == '+' || s[i] == '-'))
      ++i;
    if(digits(i) > 0)
      end = i;
  }
  // Only the scanned part reaches strtof: "0x10" is cut to "0" and gives 0.
  float f = std::strtof(s.substr(start, end - start).c_str(), nullptr);
  // strtof turns "1e99" into infinity, which becomes FLT_MAX here.
  if(f > FLT_MAX) return FLT_MAX;
  if(f < -FLT_MAX) return -FLT_MAX;
  return f;
}

bool Settings::getBool(const string& key) const
{
  const string* value = find(key);
  return value && (*value == "1" || *value == "true");
}

void Settings::setString(const string& key, const string& value)
{
  int pos = getInternalPos(key);
  // The position found here is passed on as a hint, which saves a second search.
  if(pos >= 0)
    setInternal(key, value, pos);
  else
    setExternal(key, value);
}

void Settings::setInt(const string& key, int value)
{
  setString(key, std::to_string(value));
}

void Settings::setFloat(const string& key, float value)
{
  std::ostringstream out;
  // The stream's default precision keeps six significant digits: 0.1234567 is stored as
  // "0.123457".
  out << value;
  setString(key, out.str());
}

void Settings::setBool(const string& key, bool value)
{
  // getBool reads "1" and "true" alike, but getString on a flag set here gives "1" or "0", unlike
  // the words in the default table.
  setString(key, value ? "1" : "0");
}

int Settings::findPos(const SettingsArray& list, const string& key)
{
  for(int i = 0; i < list.size(); ++i)
    if(list[i].key == key)
      return i;
  return -1;
}

int Settings::getInternalPos(const string& key) const
{
  return findPos(myInternalSettings, key);
}

int Settings::getExternalPos(const string& key) const
{
  return findPos(myExternalSettings, key);
}

int Settings::setIn(SettingsArray& list, const string& key, const string& value,
                    int pos, bool useAsInitial)
{
  // The hint counts only if it is in range and its entry has this key; a stale hint falls back to
  // the search, so the key is neither duplicated nor written over another entry.
  int idx = (pos >= 0 && pos < list.size() && list[pos].key == key) ? pos
                                                                      : findPos(list, key);
  if(idx >= 0)
  {
    list[idx].value = value;
    if(useAsInitial)
      list[idx].initialValue = value;
    return idx;
  }

  Setting setting;
  setting.key = key;
  setting.value = value;
  if(useAsInitial)
    setting.initialValue = value;
  list.push_back(setting);
  return list.size() - 1;
}

int Settings::setInternal(const string& key, const string& value, int pos, bool useAsInitial)
{
  return setIn(myInternalSettings, key, value, pos, useAsInitial);
}

int Settings::setExternal(const string& key, const string& value, int pos, bool useAsInitial)
{
  return setIn(myExternalSettings, key, value, pos, useAsInitial);
}
