#include "Properties.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(PropertiesTest, KeysAndDefaults)
{
  const struct { int index; const char* key; const char* def; } keys[] = {
    { 0, "Cartridge.MD5", "" },           { 1, "Cartridge.Manufacturer", "" },
    { 2, "Cartridge.ModelNo", "" },       { 3, "Cartridge.Name", "Untitled" },
    { 4, "Cartridge.Note", "" },          { 5, "Cartridge.Rarity", "" },
    { 6, "Cartridge.Sound", "MONO" },     { 7, "Cartridge.Type", "AUTO-DETECT" },
    { 8, "Console.LeftDifficulty", "B" }, { 9, "Console.RightDifficulty", "B" },
    { 10, "Console.TelevisionType", "COLOR" }, { 11, "Console.SwapPorts", "NO" },
    { 12, "Controller.Left", "JOYSTICK" }, { 13, "Controller.Right", "JOYSTICK" },
    { 14, "Display.Format", "NTSC" },     { 15, "Display.XStart", "0" },
    { 16, "Display.Width", "160" },       { 17, "Display.YStart", "34" },
    { 18, "Display.Height", "210" },      { 19, "Display.Phosphor", "NO" },
    { 20, "Emulation.HmoveBlanks", "YES" },
  };
  Properties p;
  for(const auto& k : keys)
  {
    EXPECT_EQ(Properties::findKey(k.key), k.index) << k.key;
    EXPECT_EQ(p.value(k.index), k.def) << k.key;
    EXPECT_EQ(p.get(k.key), k.def) << k.key;
  }
  // Key names match exactly; anything else is "no such key" (21).
  EXPECT_EQ(Properties::findKey("cartridge.type"), 21);
  EXPECT_EQ(Properties::findKey("Cartridge.Type "), 21);
  EXPECT_EQ(Properties::findKey(""), 21);

  // Out-of-range indexes read empty and are ignored on store.
  EXPECT_EQ(p.value(21), "");
  EXPECT_EQ(p.value(-1), "");
  Properties q;
  q.assign(21, "x");
  q.assign(-5, "x");
  q.set("No.Such.Key", "x");
  EXPECT_EQ(q, p);
}

TEST(PropertiesTest, UpperCasingOnStoreFollowsTheKey)
{
  const struct { const char* key; const char* in; const char* stored; } cases[] = {
    { "Cartridge.Type", "f6sc", "F6SC" },
    { "Cartridge.Sound", "Stereo", "STEREO" },
    { "Controller.Left", "paddles", "PADDLES" },
    { "Controller.Right", "Booster-Grip", "BOOSTER-GRIP" },
    { "Console.SwapPorts", "Yes", "YES" },
    { "Display.Format", "pal", "PAL" },
    { "Display.Phosphor", "yes", "YES" },
    { "Emulation.HmoveBlanks", "no", "NO" },
    { "Console.LeftDifficulty", "a", "A" },
    // Not upper-cased: names, notes, digests and the numeric window values.
    { "Cartridge.Name", "lower case name", "lower case name" },
    { "Cartridge.MD5", "ABCdef", "ABCdef" },
    { "Cartridge.Note", "Uses the Paddle Controllers", "Uses the Paddle Controllers" },
    { "Display.YStart", "4x", "4x" },
  };
  for(const auto& c : cases)
  {
    Properties p;
    p.set(c.key, c.in);
    EXPECT_EQ(p.get(c.key), c.stored) << c.key;
  }
}

TEST(PropertiesTest, CopiesAreIndependent)
{
  Properties a;
  a.set("Cartridge.Name", "One");
  Properties b = a;
  b.set("Cartridge.Name", "Two");
  EXPECT_EQ(a.get("Cartridge.Name"), "One");
  a = b;
  EXPECT_EQ(a.get("Cartridge.Name"), "Two");
  a.resetToDefaults();
  EXPECT_EQ(a, Properties());
}

TEST(PropertiesTest, RecordRoundTrip)
{
  Properties p;
  p.set("Cartridge.MD5", "1cafa9f3f9a2fce4af6e4b85a2bbd254");
  p.set("Cartridge.Name", "Raiders (PAL) [!]");
  p.set("Cartridge.Type", "f8");
  p.set("Console.SwapPorts", "yes");
  p.set("Display.Height", "193");
  p.set("Cartridge.Note", "ends in a backslash \\");

  std::stringstream file;
  p.writeRecord(file);
  p.writeRecord(file);
  Properties q, r;
  q.readRecord(file);
  EXPECT_EQ(q, p);
  EXPECT_TRUE(file.good());
  r.readRecord(file);
  EXPECT_EQ(r, p);

  // Only the MD5 and values that differ from the defaults are written.
  std::ostringstream defaults;
  Properties().writeRecord(defaults);
  EXPECT_EQ(defaults.str(), "\"Cartridge.MD5\" \"\"\n\"\"\n\n");
}

TEST(PropertiesTest, WrittenValuesSurviveTheReader)
{
  // The format has no escapes: a tab vanishes, a quote or line break ends the value.
  Properties p;
  p.set("Cartridge.Name", "Tab\there \"quoted\" rest");
  p.set("Cartridge.Note", "two\nlines");
  std::stringstream file;
  p.writeRecord(file);
  Properties q;
  q.readRecord(file);
  EXPECT_EQ(q.get("Cartridge.Name"), "Tabhere ");
  EXPECT_EQ(q.get("Cartridge.Note"), "two");
  EXPECT_EQ(q.get("Cartridge.MD5"), "");
}

TEST(PropertiesTest, ReaderLineRules)
{
  std::istringstream in(
    "; a comment \"Cartridge.Name\" \"not this\"\n"
    "\n"
    "\"Cartridge.MD5\"\t\"0123\"\n"                       // tabs between fields
    "\"Cartridge.Name\" \"A\tB\"\n"                       // tabs inside quotes vanish too
    "  junk \"Cartridge.Rarity\" x \"Rare\" trailing\n"   // text outside quotes ignored
    "\"Unknown.Key\" \"ignored\"\n"
    "\"Cartridge.Note\" \"back\\\" slash\"\n"              // no escapes: ends at the quote
    "\"Cartridge.Type\" \"e0\"\n"
    "\"\"\n"
    "\"Cartridge.MD5\" \"next\"\n");
  Properties p;
  p.readRecord(in);
  EXPECT_EQ(p.get("Cartridge.MD5"), "0123");
  EXPECT_EQ(p.get("Cartridge.Name"), "AB");
  EXPECT_EQ(p.get("Cartridge.Rarity"), "Rare");
  EXPECT_EQ(p.get("Cartridge.Note"), "back\\");
  EXPECT_EQ(p.get("Cartridge.Type"), "E0");

  // The reader stopped at the terminator; the next record starts from the defaults.
  Properties next;
  next.set("Cartridge.Name", "stale");
  next.readRecord(in);
  EXPECT_EQ(next.get("Cartridge.MD5"), "next");
  EXPECT_EQ(next.get("Cartridge.Name"), "Untitled");
}

TEST(PropertiesTest, GarbledLineEndsTheRecord)
{
  std::istringstream in(
    "\"Cartridge.MD5\" \"abc\"\n"
    "\"Cartridge.Name\" \"unterminated\n"    // three quotes
    "\"Cartridge.Type\" \"F8\"\n"
    "\"\"\n");
  Properties p;
  p.readRecord(in);
  EXPECT_EQ(p.get("Cartridge.MD5"), "abc");
  EXPECT_EQ(p.get("Cartridge.Name"), "Untitled");
  EXPECT_EQ(p.get("Cartridge.Type"), "AUTO-DETECT");
  EXPECT_TRUE(in.good());

  // Reading goes on after the garbled line: the rest forms the next record.
  Properties q;
  q.readRecord(in);
  EXPECT_EQ(q.get("Cartridge.Type"), "F8");
  EXPECT_EQ(q.get("Cartridge.MD5"), "");
}

TEST(PropertiesTest, CarriageReturnsAreKept)
{
  std::istringstream in("\"Cartridge.MD5\" \"abc\"\r\n\"\"\r\n\"Cartridge.Name\" \"X\"\r\n");
  Properties p;
  p.readRecord(in);
  // "\"\"\r" is not the terminator and has fewer than four quotes: it ends the record,
  // and the carriage return after the value is outside the quotes.
  EXPECT_EQ(p.get("Cartridge.MD5"), "abc");
  EXPECT_EQ(p.get("Cartridge.Name"), "Untitled");
}

}  // namespace
