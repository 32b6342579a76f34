#ifndef SETTINGS_HPP
#define SETTINGS_HPP

#include "bspf.hpp"
#include "Array.hpp"

class OSystem;

// The core's key/value store. Every value is text; typed access converts on the way.
// Keys with a built-in default are "internal" settings; keys first set at run time
// without a default are "external". Nothing is read from or written to a file.
class Settings
{
  public:
    struct Setting
    {
      string key;
      string value;
      string initialValue;  // the value when last marked as the starting one
    };
    typedef Common::Array<Setting> SettingsArray;

    // Registers itself with the host-system object (which may be null in tests).
    explicit Settings(OSystem* osystem);
    virtual ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Internal list first, then external; absent keys read "" (getString), 0 (getInt),
    // -1.0 (getFloat), false (getBool).
    const string& getString(const string& key) const;
    // Leading decimal number of the value (after optional blanks and sign), 0 when
    // there is none; values beyond the int range are clamped.
    int getInt(const string& key) const;
    float getFloat(const string& key) const;
    // True only for the values "1" and "true".
    bool getBool(const string& key) const;

    void setString(const string& key, const string& value);
    void setInt(const string& key, int value);
    void setFloat(const string& key, float value);
    void setBool(const string& key, bool value);

    // Index of the key in that list (exact, case-sensitive), or -1.
    int getInternalPos(const string& key) const;
    int getExternalPos(const string& key) const;

    // Overwrites the entry found through the hint or by search, or appends one; the
    // initial value is taken over when useAsInitial is set. Returns the entry's index.
    int setInternal(const string& key, const string& value, int pos = -1,
                    bool useAsInitial = false);
    int setExternal(const string& key, const string& value, int pos = -1,
                    bool useAsInitial = false);

    const SettingsArray& internalSettings() const { return myInternalSettings; }
    const SettingsArray& externalSettings() const { return myExternalSettings; }

  protected:
    OSystem* myOSystem;

  private:
    static int findPos(const SettingsArray& list, const string& key);
    static int setIn(SettingsArray& list, const string& key, const string& value,
                     int pos, bool useAsInitial);
    // The stored value, or nullptr when the key is in neither list.
    const string* find(const string& key) const;

    SettingsArray myInternalSettings;
    SettingsArray myExternalSettings;
};

#endif
