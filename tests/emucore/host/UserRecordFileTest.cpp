/*
 * Checks that one game's property record can be put into a text file of many records while the
 * rest of the file keeps its exact bytes. recordText builds the record from the properties chosen
 * by a bit mask, withRecord places it in the file's text, and save does so for a file on disk.
 * scan reports damaged lines, and PropertiesSet reads the file before and after a save to show
 * that no record was lost.
 */
#include "PropertiesSet.hpp"
#include "TestPaths.hpp"
#include "UserRecordFile.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

const string kGame = "0123456789abcdef0123456789abcdef";

// The empty quoted string ends a record. Each entry in lines must bring its own newline, or the
// end mark would land on the same line.
string record(const string& md5, const string& lines)
{
  return "\"Cartridge.MD5\" \"" + md5 + "\"\n" + lines + "\"\"\n";
}

Properties chosen()
{
  Properties p;
  p.set(Properties::Cartridge_MD5, kGame);
  p.set(Properties::Cartridge_Type, "E0");
  p.set(Properties::Controller_Left, "PADDLES");
  p.set(Properties::Controller_Right, "JOYSTICK");
  return p;
}

// Bit n stands for property n; only properties whose bit is set are written, besides the MD5 line.
constexpr uInt32 kStated = 1u << Properties::Cartridge_Type | 1u << Properties::Controller_Left |
                           1u << Properties::Controller_Right;

TEST(UserRecordFile, RecordTextStatesTheChosenKeysEvenAtTheirDefaults)
{
  Properties p = chosen();
  // The name is set but its bit is not in kStated, so it must not appear in the text.
  p.set(Properties::Cartridge_Name, "not \"stated\"");
  EXPECT_EQ(UserRecordFile::recordText(p, kStated),
            "\"Cartridge.MD5\" \"" + kGame + "\"\n\"Cartridge.Type\" \"E0\"\n"
            "\"Controller.Left\" \"PADDLES\"\n\"Controller.Right\" \"JOYSTICK\"\n\"\"\n\n");
  // Quotes delimit values in the file, so a value is cut at its first one: the text keeps "cut "
  // with the trailing space.
  p.set(Properties::Cartridge_Name, "cut \"here");
  EXPECT_EQ(UserRecordFile::recordText(p, 1u << Properties::Cartridge_Name),
            "\"Cartridge.MD5\" \"" + kGame + "\"\n\"Cartridge.Name\" \"cut \"\n\"\"\n\n");
}

// The game's record replaced or added; every other byte of the file where it was.
TEST(UserRecordFile, OtherRecordsKeptByteForByte)
{
  // The tab, the uneven spacing and the comment lines would not survive parsing and rewriting, so
  // they reveal whether the text is really left alone.
  const string other1 = "; my notes\n" + record("aa", "\t\"Cartridge.Name\"   \"Odd  spacing\"  \n");
  const string other2 = record("bb", "\"Display.YStart\" \"40\"\n") + "\n;end\n";
  const string mine = record(kGame, "\"Cartridge.Type\" \"F8\"\n");
  const string text = UserRecordFile::recordText(chosen(), kStated);
  // With two records of the game, the new text takes the place of the first and the second is
  // removed.
  const struct { const char* what; string before; string after; } cases[] = {
    { "replaced in the middle", other1 + mine + other2, other1 + text + other2 },
    { "two of the game: one left", mine + other1 + mine + other2, text + other1 + other2 },
    { "added at the end", other1 + other2, other1 + other2 + text },
    { "added after a last line without newline", other1 + "\"\"", other1 + "\"\"\n" + text },
    { "empty file", "", text },
    // A broken record stays last, so the reader does not run the new one into it.
    { "before a record without its end line", other1 + "\"Cartridge.MD5\" \"cc\"\n\"Cartridge.Name\" \"x\"\n",
      other1 + text + "\"Cartridge.MD5\" \"cc\"\n\"Cartridge.Name\" \"x\"\n" },
  };
  for(const auto& c : cases)
    EXPECT_EQ(UserRecordFile::withRecord(c.before, kGame, text), c.after) << c.what;
}

// A damaged file: each fault reported by its line, and saving a record loses no record
// the reader found before.
TEST(UserRecordFile, DamagedFileIsReportedAndLosesNothing)
{
  const string dir = testpaths::makeTempDir("userpro");
  const string path = dir + "/user.pro";
  const string text = record("aa", "\"Cartridge.Name\" \"A\"\n") +
                      "\"Cartridge.MD5\" \"bb\"\n\"Cartridge.Name\" \"B\"\nbroken line\n"
                      "\"Display.YStart\" \"40\"\n\"\"\n" +
                      record("dd", "\"Cartridge.Bogus\" \"1\"\n") +
                      "\"Cartridge.MD5\" \"ee\"\n\"Cartridge.Name\" \"truncated\"\n";
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // read.
  std::ofstream(path, std::ios::binary) << text;

  std::vector<string> problems;
  UserRecordFile::scan(text, &problems);
  // The broken line ends bb's record; the next line starts one without an MD5.
  ASSERT_EQ(problems.size(), 3u);
  // rfind with position 0 tests for a prefix, leaving the rest of the message free to change.
  EXPECT_EQ(problems[0].rfind("line 6: 'broken line'", 0), 0u) << problems[0];
  EXPECT_EQ(problems[1].rfind("line 10: unknown key 'Cartridge.Bogus'", 0), 0u) << problems[1];
  EXPECT_EQ(problems[2].rfind("line 13: the record of ee has no end line", 0), 0u) << problems[2];

  PropertiesSet before(nullptr);
  before.readFile(path, false);

  string error;
  ASSERT_TRUE(UserRecordFile::save(path, chosen(), kStated, error)) << error;
  PropertiesSet after(nullptr);
  after.readFile(path, false);
  EXPECT_EQ(after.size(), before.size() + 1);
  for(const char* md5 : { "aa", "bb", "", "dd" })
  {
    // The empty key looks up the record without an MD5 that the line after the broken one starts.
    Properties a, b;
    EXPECT_EQ(before.findUserRecord(md5, &a), after.findUserRecord(md5, &b)) << md5;
    EXPECT_EQ(a, b) << md5;
  }
  Properties p;
  after.findByMd5(kGame, p);
  EXPECT_EQ(p.get(Properties::Cartridge_Type), "E0");
  EXPECT_EQ(p.get(Properties::Controller_Left), "PADDLES");

  // The bytes of the file outside the new record are the old ones.
  string now;
  std::ifstream in(path, std::ios::binary);
  now.assign(std::istreambuf_iterator<char>(in), {});
  const string added = UserRecordFile::recordText(chosen(), kStated);
  // The new record is not at the end, because the unfinished ee record must stay last; it is
  // searched for and cut out to compare the remainder.
  const std::size_t at = now.find(added);
  ASSERT_NE(at, string::npos);
  EXPECT_EQ(now.substr(0, at) + now.substr(at + added.size()), text);

  // A directory cannot be written as a file, so save has to return false and leave a message.
  EXPECT_FALSE(UserRecordFile::save(dir, chosen(), kStated, error));   // a directory
  EXPECT_FALSE(error.empty());
  testpaths::removeTree(dir);
}

}  // namespace
