/*
 * Pins down a settings store that keeps text values in two lists, one for keys with a built-in
 * default and one for the rest, and the conversions between that text and int, float and bool.
 * setString looks for the key among the internal entries first and falls back to the external
 * list, and reads search in the same order. Each test builds its own store with a null constructor
 * argument, so nothing carries over between tests. The tests at the end cover the growable array:
 * its growth steps, copying, removal and index check.
 */
#include "Array.hpp"
#include "Settings.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>
#include <vector>

namespace {

// The built-in defaults, in the order the constructor adds them.
const std::vector<std::pair<std::string, std::string>> kDefaults = {
  { "video", "soft" }, { "dirtyrects", "true" }, { "ppblend", "77" },
  { "gl_filter", "nearest" }, { "gl_aspect", "2.0" }, { "gl_fsmax", "false" },
  { "gl_lib", "" }, { "zoom", "2" }, { "fullscreen", "false" }, { "center", "true" },
  { "grabmouse", "false" }, { "palette", "standard" }, { "debugheight", "0" },
  { "sound", "true" }, { "fragsize", "512" }, { "freq", "31400" }, { "tiafreq", "31400" },
  { "volume", "100" }, { "clipvol", "true" }, { "keymap", "" }, { "joymap", "" },
  { "joyaxismap", "" }, { "joyhatmap", "" }, { "paddle", "0" }, { "sa1", "left" },
  { "sa2", "right" }, { "joymouse", "false" }, { "p1speed", "50" }, { "p2speed", "50" },
  { "p3speed", "50" }, { "p4speed", "50" }, { "pthresh", "600" }, { "showinfo", "false" },
  { "ssdir", "" }, { "ssname", "romname" }, { "sssingle", "false" }, { "romdir", "" },
  { "rombrowse", "false" }, { "lastrom", "" }, { "modtime", "" }, { "tiadefaults", "false" },
};

// Position counts as much as content: lookup by key must return the same index the entry was added
// at. Later tests use that index directly, with "zoom" as entry 7 (video is 0, gl_lib is 6).
TEST(SettingsTest, DefaultsAreInternalInConstructorOrder)
{
  Settings settings(nullptr);
  const Settings::SettingsArray& internal = settings.internalSettings();
  // Must be an ASSERT: the loop runs to internal.size() and indexes kDefaults with it, so a longer
  // list would read past the end of the vector.
  ASSERT_EQ(internal.size(), int(kDefaults.size()));
  for(int i = 0; i < internal.size(); ++i)
  {
    EXPECT_EQ(internal[i].key, kDefaults[i].first) << i;
    EXPECT_EQ(internal[i].value, kDefaults[i].second) << i;
    // A default fills only the value. The initial value stays empty until a set call passes true
    // as its last argument.
    EXPECT_EQ(internal[i].initialValue, "") << i;
    EXPECT_EQ(settings.getInternalPos(kDefaults[i].first), i);
    EXPECT_EQ(settings.getExternalPos(kDefaults[i].first), -1);
  }
  EXPECT_TRUE(settings.externalSettings().isEmpty());
}

TEST(SettingsTest, TypedReadsOfDefaults)
{
  Settings settings(nullptr);
  EXPECT_EQ(settings.getInt("fragsize"), 512);
  EXPECT_EQ(settings.getInt("freq"), 31400);
  EXPECT_EQ(settings.getInt("zoom"), 2);
  EXPECT_FLOAT_EQ(settings.getFloat("gl_aspect"), 2.0f);
  EXPECT_TRUE(settings.getBool("sound"));
  EXPECT_FALSE(settings.getBool("fullscreen"));
  EXPECT_EQ(settings.getString("palette"), "standard");
  // Text without a leading number reads as 0, so getInt alone cannot tell "standard" from a key
  // that does not exist.
  EXPECT_EQ(settings.getInt("palette"), 0);

  // Keys without a default read as empty, 0, -1.0 and false.
  for(const char* key : { "cpu", "framerate", "pro", "channels", "format", "xstart", "sp", "" })
  {
    EXPECT_EQ(settings.getString(key), "") << key;
    EXPECT_EQ(settings.getInt(key), 0) << key;
    // Only getFloat tells a missing key from unusable text: the first gives -1.0, the second 0.0,
    // as the table in the next test shows.
    EXPECT_FLOAT_EQ(settings.getFloat(key), -1.0f) << key;
    EXPECT_FALSE(settings.getBool(key)) << key;
  }
  // Lookups are case-sensitive.
  EXPECT_EQ(settings.getString("Zoom"), "");
  EXPECT_EQ(settings.getInternalPos("ZOOM"), -1);
}

// Numbers are read from the longest valid decimal prefix, after leading spaces and a sign.
// "-.25e+1x" gives -0.25 * 10 = -2.5 as a float, but 0 as an int because no digit follows the
// sign. "2.5e" drops the exponent that has no digits. A bool is true only for exactly "1" or
// "true", so the trailing space in "1 " makes it false.
TEST(SettingsTest, TypedReadsOfOddText)
{
  struct { const char* text; int asInt; float asFloat; bool asBool; } cases[] = {
    { "",              0,       0.0f,    false },
    { "12abc",         12,      12.0f,   false },
    { "  42",          42,      42.0f,   false },
    { "-17",           -17,     -17.0f,  false },
    { "+8",            8,       8.0f,    false },
    { "abc",           0,       0.0f,    false },
    { "3.75",          3,       3.75f,   false },
    { ".5",            0,       0.5f,    false },
    { "1e3",           1,       1000.0f, false },
    { "0x1F",          0,       0.0f,    false },  // decimal only
    { "inf",           0,       0.0f,    false },
    { "nan",           0,       0.0f,    false },
    { "2.5e",          2,       2.5f,    false },
    { "-.25e+1x",      0,       -2.5f,   false },
    { "1e999",         1,       FLT_MAX, false },
    { "1",             1,       1.0f,    true },
    { "true",          0,       0.0f,    true },
    { "TRUE",          0,       0.0f,    false },
    { "yes",           0,       0.0f,    false },
    { "1 ",            1,       1.0f,    false },
    { "99999999999",   INT_MAX, 99999999999.0f, false },  // clamped, never wraps
    { "-99999999999",  INT_MIN, -99999999999.0f, false },
  };
  for(const auto& c : cases)
  {
    // A fresh store for each row, so "odd" is a new key each time and a failed write cannot be
    // hidden by the previous row's value.
    Settings settings(nullptr);
    settings.setString("odd", c.text);
    // The text is stored unchanged; clamping happens on reading, so "99999999999" is still there
    // in full after getInt would return INT_MAX.
    EXPECT_EQ(settings.getString("odd"), c.text);
    EXPECT_EQ(settings.getInt("odd"), c.asInt) << '"' << c.text << '"';
    EXPECT_FLOAT_EQ(settings.getFloat("odd"), c.asFloat) << '"' << c.text << '"';
    EXPECT_EQ(settings.getBool("odd"), c.asBool) << '"' << c.text << '"';
  }
}

TEST(SettingsTest, TypedWritesFormatTheirValues)
{
  Settings settings(nullptr);
  settings.setInt("zoom", -3);
  EXPECT_EQ(settings.getString("zoom"), "-3");
  settings.setBool("sound", false);
  // A bool is written as "0" or "1" although the defaults spell it "true" and "false". Both
  // spellings read back alike, so code comparing the text itself must allow for either.
  EXPECT_EQ(settings.getString("sound"), "0");
  settings.setBool("sound", true);
  EXPECT_EQ(settings.getString("sound"), "1");
  settings.setFloat("gl_aspect", 1.5f);
  EXPECT_EQ(settings.getString("gl_aspect"), "1.5");
  settings.setFloat("gl_aspect", 2.0f);
  // No trailing zeros are written: the default "2.0" becomes "2" once set, with the same float
  // value.
  EXPECT_EQ(settings.getString("gl_aspect"), "2");
  // INT_MIN is the edge case for formatting and parsing, since its magnitude is one more than
  // INT_MAX and cannot be held as a positive int.
  settings.setInt("freq", INT_MIN);
  EXPECT_EQ(settings.getInt("freq"), INT_MIN);
}

TEST(SettingsTest, SetStringChoosesInternalOrExternalList)
{
  Settings settings(nullptr);
  int internalCount = settings.internalSettings().size();

  // A key with a default is overwritten in place.
  settings.setInt("zoom", 1);
  EXPECT_EQ(settings.internalSettings().size(), internalCount);
  EXPECT_EQ(settings.getInternalPos("zoom"), 7);
  EXPECT_EQ(settings.internalSettings()[7].value, "1");
  EXPECT_EQ(settings.getInt("zoom"), 1);
  EXPECT_EQ(settings.getExternalPos("zoom"), -1);

  // A key without one goes to the external list, once.
  settings.setString("cpu", "low");
  // Placed between the writes of "cpu" so that the positions checked below show a rewrite neither
  // moves nor repeats an entry.
  settings.setString("framerate", "50");
  settings.setString("cpu", "high");
  settings.setString("cpu", "low");
  EXPECT_EQ(settings.internalSettings().size(), internalCount);
  ASSERT_EQ(settings.externalSettings().size(), 2);
  EXPECT_EQ(settings.getExternalPos("cpu"), 0);
  EXPECT_EQ(settings.getExternalPos("framerate"), 1);
  EXPECT_EQ(settings.getString("cpu"), "low");
  EXPECT_EQ(settings.getInt("framerate"), 50);
  EXPECT_EQ(settings.getInternalPos("cpu"), -1);
}

TEST(SettingsTest, SetInternalAndExternalWithHintsAndInitialValues)
{
  Settings settings(nullptr);

  // A new internal key is appended and returns its index.
  int n = settings.internalSettings().size();
  // A hint of -1 matches no position, and the final true copies the value into the initial value
  // as well.
  EXPECT_EQ(settings.setInternal("newkey", "v1", -1, true), n);
  EXPECT_EQ(settings.internalSettings()[n].initialValue, "v1");
  // Later setString calls now treat it as internal.
  settings.setString("newkey", "v2");
  EXPECT_EQ(settings.internalSettings()[n].value, "v2");
  EXPECT_EQ(settings.internalSettings()[n].initialValue, "v1");
  EXPECT_TRUE(settings.externalSettings().isEmpty());

  // A hint whose key matches is used; a wrong or out-of-range hint falls back to search.
  struct { int hint; } hints[] = { { 7 }, { 0 }, { -5 }, { 10000 }, { n } };
  for(const auto& h : hints)
  {
    // Hint 0 is the position of "video" and n that of "newkey", so trusting a hint without
    // comparing keys would overwrite one of them. -5 and 10000 must be rejected before they are
    // used as an index.
    EXPECT_EQ(settings.setInternal("zoom", "4", h.hint), 7) << h.hint;
    EXPECT_EQ(settings.getInt("zoom"), 4);
    EXPECT_EQ(settings.getString("video"), "soft") << "hint " << h.hint << " overwrote another key";
    EXPECT_EQ(settings.getString("newkey"), "v2");
  }
  // Five hinted writes added nothing; the one extra entry is "newkey".
  EXPECT_EQ(settings.internalSettings().size(), n + 1);

  // Without use-as-initial the initial value stays; with it, it follows.
  settings.setInternal("zoom", "5", 7, false);
  EXPECT_EQ(settings.internalSettings()[7].initialValue, "");
  settings.setInternal("zoom", "6", 7, true);
  EXPECT_EQ(settings.internalSettings()[7].initialValue, "6");

  EXPECT_EQ(settings.setExternal("x", "1"), 0);
  EXPECT_EQ(settings.setExternal("y", "2", 0), 1);  // hint 0 names "x": not used
  EXPECT_EQ(settings.getString("x"), "1");
  EXPECT_EQ(settings.externalSettings()[0].initialValue, "");
  EXPECT_EQ(settings.setExternal("x", "3", 0, true), 0);
  EXPECT_EQ(settings.externalSettings()[0].initialValue, "3");
}

// The internal list is searched before the external one.
TEST(SettingsTest, InternalEntryShadowsExternalOne)
{
  Settings settings(nullptr);
  // setExternal does not consult the internal list, so "zoom" now exists in both.
  settings.setExternal("zoom", "9");
  EXPECT_EQ(settings.getInt("zoom"), 2);
  settings.setExternal("late", "ext");
  // The internal entry wins even when it is added after the external one: list order decides, not
  // age.
  settings.setInternal("late", "int");
  EXPECT_EQ(settings.getString("late"), "int");
}

// ---------------------------------------------------------------- Common::Array

TEST(ArrayTest, KeepsInsertionOrderAcrossGrowth)
{
  Common::Array<int> a;
  EXPECT_TRUE(a.isEmpty());
  EXPECT_EQ(a.capacity(), 0);
  a.push_back(0);
  EXPECT_EQ(a.capacity(), 129);  // needed size + 128
  for(int i = 1; i < 300; ++i)
    a.push_back(i);
  EXPECT_EQ(a.size(), 300);
  // Room for 129 is full at the 130th element, giving 130 + 128 = 258; the 259th gives 259 + 128 =
  // 387, which lasts to 300.
  EXPECT_EQ(a.capacity(), 259 + 128);  // regrown when 130 and 259 elements were needed
  for(int i = 0; i < 300; ++i)
    ASSERT_EQ(a[i], i);

  Common::Array<int> copy(a);
  a[0] = -1;
  EXPECT_EQ(copy[0], 0);
  EXPECT_EQ(copy.size(), 300);
  // Self-assignment must not release the buffer before copying from it.
  copy = copy;
  EXPECT_EQ(copy[299], 299);

  a.remove_at(0);
  EXPECT_EQ(a.size(), 299);
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a.back(), 299);

  Common::Array<std::string> strings;
  strings.push_back("a");
  strings.push_back("b");
  Common::Array<std::string> other;
  other = strings;
  // Pushing an array appends its elements one after another: 2 + 2 = 4, with the second "a" at
  // index 2.
  other.push_back(strings);
  ASSERT_EQ(other.size(), 4);
  EXPECT_EQ(other[2], "a");
  other.clear();
  EXPECT_TRUE(other.isEmpty());
}

TEST(ArrayDeathTest, BadIndexStopsWithTheAssertion)
{
  Common::Array<int> a;
  a.push_back(1);
  // Index 1 lies inside the allocated capacity but past the size, so only the check against the
  // size can stop it. The pattern is matched against the dying process's error output, so the
  // assertion has to be compiled in.
  EXPECT_DEATH(a[1], "idx >= 0 && idx < _size");
  EXPECT_DEATH(a[-1], "idx >= 0 && idx < _size");
  const Common::Array<int>& c = a;
  EXPECT_DEATH(c[5], "idx >= 0 && idx < _size");
  Common::Array<int> empty;
  EXPECT_DEATH(empty.remove_at(0), "idx >= 0 && idx < _size");
}

}  // namespace
