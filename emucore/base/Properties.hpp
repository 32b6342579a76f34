#ifndef PROPERTIES_HPP
#define PROPERTIES_HPP

#include "bspf.hpp"

#include <iosfwd>

// The 21 text values describing one game (cartridge type, controllers, switch
// positions, TV format, visible window...). Values are plain strings; numeric keys are
// read with a leading-digits decimal conversion by their users. Keys marked in the key
// table are upper-cased whenever a value is stored, so comparisons elsewhere are exact.
class Properties
{
  public:
    enum PropertyType
    {
      Cartridge_MD5 = 0,
      Cartridge_Manufacturer,
      Cartridge_ModelNo,
      Cartridge_Name,
      Cartridge_Note,
      Cartridge_Rarity,
      Cartridge_Sound,
      Cartridge_Type,
      Console_LeftDifficulty,
      Console_RightDifficulty,
      Console_TelevisionType,
      Console_SwapPorts,
      Controller_Left,
      Controller_Right,
      Display_Format,
      Display_XStart,
      Display_Width,
      Display_YStart,
      Display_Height,
      Display_Phosphor,
      Emulation_HmoveBlanks,
      LastPropType  // 21: "no such key"
    };
    static constexpr int kNumKeys = LastPropType;

    Properties();  // all defaults

    // Stored value; an index outside 0..20 yields an empty text.
    const string& value(int key) const;
    // Stores the value (upper-cased for the marked keys); an index outside 0..20 is ignored.
    void assign(int key, const string& value);

    // By key name ("Cartridge.Type"); an unknown name reads empty and is ignored on store.
    const string& get(const string& name) const { return value(findKey(name)); }
    const string& get(PropertyType key) const { return value(key); }
    void set(const string& name, const string& value) { assign(findKey(name), value); }
    void set(PropertyType key, const string& value) { assign(key, value); }

    void resetToDefaults();

    // Reads one record in the user database format (lines "key" "value", ended by a
    // line that is exactly ""); starts from the defaults. True when the record ended at
    // a line (the terminator, or a malformed line), false when the input ran out first.
    // `stated`, when given, gets a bit (1 << key) for every key a line of the record
    // named.
    bool readRecord(std::istream& in, uInt32* stated = nullptr);
    // Writes the record in the same format: every value that differs from its default
    // (and always the MD5), then the terminator line.
    void writeRecord(std::ostream& out) const;

    // Index of a key name by exact comparison, or LastPropType.
    static int findKey(const string& name);
    static const char* keyName(int key);           // nullptr outside 0..20
    static const char* defaultValue(int key);      // nullptr outside 0..20
    static bool upperCasedOnStore(int key);

    bool operator==(const Properties& other) const;
    bool operator!=(const Properties& other) const { return !(*this == other); }

  private:
    string myValues[kNumKeys];
};

#endif
