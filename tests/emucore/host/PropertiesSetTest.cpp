#include "DefProps.hpp"
#include "PropertiesSet.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <set>

namespace {

// Rows of the built-in table used below (looked up by MD5).
const char* const kMagicard = "cddabfd68363a76cd30bee4e8094c646";   // Controller.Left "Keyboard"
const char* const kRaiders = "1cafa9f3f9a2fce4af6e4b85a2bbd254";    // PAL, SwapPorts "Yes"
const char* const kFireball = "a3d7c299fbcd7b637898ee0fdcfc47fc";   // AR, Paddles, window set
const char* const kBlueprint = "2432f33fd278dea5fe6ae94073627fcc";  // Phosphor "Yes", Height 250
const char* const kUnknown = "00000000000000000000000000000000";

class PropertiesSetTest : public ::testing::Test
{
  protected:
    void SetUp() override { myDir = testpaths::makeTempDir("propset"); }
    void TearDown() override { testpaths::removeTree(myDir); }

    string writeFile(const string& name, const string& text)
    {
      string path = myDir + "/" + name;
      std::ofstream(path, std::ios::binary) << text;
      return path;
    }

    static string record(const string& md5, const string& lines)
    {
      return "\"Cartridge.MD5\" \"" + md5 + "\"\n" + lines + "\"\"\n";
    }

    string myDir;
};

TEST_F(PropertiesSetTest, UnknownGameYieldsExactlyTheDefaults)
{
  PropertiesSet set(nullptr);
  Properties p;
  p.set("Cartridge.Name", "stale value");
  set.findByMd5(kUnknown, p);
  EXPECT_EQ(p, Properties());
  EXPECT_EQ(p.get("Cartridge.Name"), "Untitled");
  EXPECT_EQ(p.get("Cartridge.Type"), "AUTO-DETECT");
  EXPECT_EQ(p.get("Display.Height"), "210");

  // The empty MD5 ends on an empty row of the table: nothing changes either.
  set.findByMd5("", p);
  EXPECT_EQ(p, Properties());
}

TEST_F(PropertiesSetTest, BuiltInRowsArriveUpperCasedWhereTheKeySaysSo)
{
  PropertiesSet set(nullptr);
  Properties p;
  set.findByMd5(kRaiders, p);
  EXPECT_EQ(p.get("Cartridge.MD5"), kRaiders);
  EXPECT_EQ(p.get("Cartridge.Name"), "Raiders of the Lost Ark (1982) (Atari) (PAL) [!]");
  EXPECT_EQ(p.get("Cartridge.Note"), "Console ports are swapped");
  EXPECT_EQ(p.get("Console.SwapPorts"), "YES");
  EXPECT_EQ(p.get("Cartridge.Type"), "F8");
  EXPECT_EQ(p.get("Display.Format"), "PAL");
  EXPECT_EQ(p.get("Display.YStart"), "64");
  EXPECT_EQ(p.get("Display.Height"), "193");
  EXPECT_EQ(p.get("Display.Width"), "160");   // empty in the row: default kept

  set.findByMd5(kFireball, p);
  EXPECT_EQ(p.get("Controller.Left"), "PADDLES");
  EXPECT_EQ(p.get("Controller.Right"), "PADDLES");
  EXPECT_EQ(p.get("Cartridge.Type"), "AR");
  EXPECT_EQ(p.get("Display.XStart"), "8");
  EXPECT_EQ(p.get("Display.Width"), "136");

  set.findByMd5(kBlueprint, p);
  EXPECT_EQ(p.get("Display.Phosphor"), "YES");
  EXPECT_EQ(p.get("Cartridge.Rarity"), "Uncommon");
}

// A game's record, lowest first: defaults < SHA-1 row < MD5 row < what the user record
// states. Magicard's MD5 row and Medieval Mayhem's SHA-1 row are looked up together so
// every level has something to lose.
TEST_F(PropertiesSetTest, LookupOrderUserThenMd5RowThenSha1Row)
{
  const string mayhem = "3cfffe08164cbebac1bc99599aaffd0bea6299a6";  // Paddles both, NTSC
  PropertiesSet set(nullptr);
  set.readFile(writeFile("user.pro",
      record(kMagicard, "\"Controller.Left\" \"paddles\"\n\"Display.YStart\" \"40\"\n"
                        "\"Display.Height\" \"230\"\n") +
      record(kUnknown, "\"Cartridge.Name\" \"lower case kept\"\n\"Cartridge.Type\" \"f6sc\"\n"
                       "\"Controller.Right\" \"Joystick\"\n")),
      false);
  EXPECT_EQ(set.size(), 2u);

  Properties p;
  set.find(kMagicard, mayhem, p);
  EXPECT_EQ(p.get("Controller.Left"), "PADDLES");    // user over the MD5 row's Keyboard
  EXPECT_EQ(p.get("Display.YStart"), "40");          // user over the MD5 row's 25
  EXPECT_EQ(p.get("Display.Height"), "230");         // user over the default
  EXPECT_EQ(p.get("Cartridge.Name"), "Magicard (CommaVid)");  // MD5 row over SHA-1 row
  EXPECT_EQ(p.get("Cartridge.Type"), "CV");          // MD5 row (SHA-1 row has none)
  EXPECT_EQ(p.get("Controller.Right"), "PADDLES");   // only the SHA-1 row says
  EXPECT_EQ(p.get("Display.Format"), "NTSC");

  set.find(kUnknown, mayhem, p);                     // a user value equal to the default
  EXPECT_EQ(p.get("Controller.Right"), "JOYSTICK");  // still wins over the row
  EXPECT_EQ(p.get("Controller.Left"), "PADDLES");
  EXPECT_EQ(p.get("Cartridge.Name"), "lower case kept");
  EXPECT_EQ(p.get("Cartridge.Type"), "F6SC");

  set.find(kUnknown, "", p);                         // no SHA-1: that table is skipped
  EXPECT_EQ(p.get("Controller.Left"), "JOYSTICK");
  set.find("ffffffffffffffffffffffffffffffff", mayhem, p);   // SHA-1 row alone
  EXPECT_EQ(p.get("Cartridge.Name"), "Medieval Mayhem (2006) (Darrell Spice Jr.)");
  EXPECT_EQ(p.get("Cartridge.Type"), "AUTO-DETECT");

  // A record the loader files for an unknown game states only its MD5 and name.
  Properties filed;
  filed.set(Properties::Cartridge_MD5, kMagicard);
  filed.set(Properties::Cartridge_Name, "magicard.bin");
  set.insertRecord(filed, true);
  set.find(kMagicard, "", p);
  EXPECT_EQ(p.get("Cartridge.Name"), "magicard.bin");
  EXPECT_EQ(p.get("Controller.Left"), "KEYBOARD");
  EXPECT_EQ(p.get("Cartridge.Type"), "CV");
}

TEST_F(PropertiesSetTest, Sha1TableIsSortedAndWellFormed)
{
  ASSERT_GT(kDefPropsSha1Rows, 0);
  for(int i = 0; i < kDefPropsSha1Rows; ++i)
  {
    const char* sha1 = DefPropsSha1[i].sha1;
    ASSERT_EQ(std::strlen(sha1), 40u) << i;
    EXPECT_EQ(std::strspn(sha1, "0123456789abcdef"), 40u) << sha1;
    if(i > 0)
    {
      EXPECT_LT(std::strcmp(DefPropsSha1[i - 1].sha1, sha1), 0) << sha1;
    }
    EXPECT_TRUE(DefPropsSha1[i].fields[Properties::Cartridge_MD5] == nullptr) << sha1;
    Properties p;
    EXPECT_TRUE(PropertiesSet::findBuiltInSha1(sha1, p)) << sha1;
  }
  Properties p;
  EXPECT_FALSE(PropertiesSet::findBuiltInSha1(string(40, '0'), p));
  EXPECT_FALSE(PropertiesSet::findBuiltInSha1("330c2c67", p));  // a prefix finds nothing
}

TEST_F(PropertiesSetTest, UserFileRecordRules)
{
  const string md5 = "0123456789abcdef0123456789abcdef";
  struct Case
  {
    const char* what;
    string text;
    uInt32 records;
    const char* name;   // Cartridge.Name found for md5 afterwards
  };
  const Case cases[] = {
    { "later duplicate wins",
      record(md5, "\"Cartridge.Name\" \"first\"\n") + record(md5, "\"Cartridge.Name\" \"second\"\n"),
      1, "second" },
    { "last terminator without a final newline keeps its record",
      record(md5, "\"Cartridge.Name\" \"first\"\n") + "\"Cartridge.MD5\" \"" + md5 +
          "\"\n\"Cartridge.Name\" \"last\"\n\"\"",
      1, "last" },
    { "final record without terminator is dropped",
      record(md5, "\"Cartridge.Name\" \"kept\"\n") + "\"Cartridge.MD5\" \"" + md5 + "\"\n\"Cartridge.Name\" \"lost\"\n",
      1, "kept" },
    // "\"\"\r" is not the terminator, but with fewer than four quotes it ends the
    // record all the same; the carriage returns lie outside the quotes.
    { "CRLF lines still form records",
      "\"Cartridge.MD5\" \"" + md5 + "\"\r\n\"Cartridge.Name\" \"x\"\r\n\"\"\r\n",
      1, "x" },
    { "upper-case digest never matches",
      record("0123456789ABCDEF0123456789ABCDEF", "\"Cartridge.Name\" \"upper\"\n"),
      1, "Untitled" },
    { "garbled line ends a record early; the rest starts another",
      record(md5, "\"Cartridge.Name\" \"before\"\n\"Cartridge.Note\" broken\n\"Cartridge.Type\" \"F8\"\n"),
      2, "before" },
  };
  for(const Case& c : cases)
  {
    PropertiesSet set(nullptr);
    set.readFile(writeFile("case.pro", c.text), true);
    EXPECT_EQ(set.size(), c.records) << c.what;
    Properties p;
    set.findByMd5(md5, p);
    EXPECT_EQ(p.get("Cartridge.Name"), c.name) << c.what;
  }

  PropertiesSet set(nullptr);
  set.readFile(myDir + "/missing.pro", true);
  set.readFile("", true);
  EXPECT_EQ(set.size(), 0u);
}

TEST_F(PropertiesSetTest, InsertReplacesAndKeepsTheNewSaveFlag)
{
  PropertiesSet set(nullptr);
  // Keys inserted in sorted order; every record is found and replaced by its key.
  std::set<string> keys;
  for(int i = 0; i < 200; ++i)
  {
    char md5[33];
    std::snprintf(md5, sizeof(md5), "%032x", i);
    Properties p;
    p.set("Cartridge.MD5", md5);
    p.set("Cartridge.Name", string("game ") + md5);
    set.insertRecord(p, i % 2 == 0);
    keys.insert(md5);
  }
  EXPECT_EQ(set.size(), 200u);
  for(const string& k : keys)
  {
    Properties p;
    bool save = false;
    ASSERT_TRUE(set.findUserRecord(k, &p, &save)) << k;
    EXPECT_EQ(p.get("Cartridge.Name"), "game " + k);
  }

  Properties replaced;
  replaced.set("Cartridge.MD5", *keys.begin());
  replaced.set("Cartridge.Name", "replaced");
  set.insertRecord(replaced, false);
  EXPECT_EQ(set.size(), 200u);
  Properties p;
  bool save = true;
  ASSERT_TRUE(set.findUserRecord(*keys.begin(), &p, &save));
  EXPECT_EQ(p.get("Cartridge.Name"), "replaced");
  EXPECT_FALSE(save);
  EXPECT_FALSE(set.findUserRecord("not there"));
}

// A user file of many records in sorted (or reverse, or any) order keeps the tree
// shallow: lookups cost a logarithmic number of comparisons, not one per record.
TEST_F(PropertiesSetTest, RecordTreeStaysBalancedWhateverTheOrder)
{
  const int kRecords = 20000;
  auto key = [](int i) {
    char md5[33];
    std::snprintf(md5, sizeof(md5), "%032x", i);
    return string(md5);
  };
  struct Order { const char* what; std::function<int(int)> index; };
  const Order orders[] = {
    { "ascending", [](int i) { return i; } },
    { "descending", [&](int i) { return kRecords - 1 - i; } },
    { "interleaved", [&](int i) { return (i * 7919) % kRecords; } },
  };
  for(const Order& o : orders)
  {
    string text;
    for(int i = 0; i < kRecords; ++i)
      text += record(key(o.index(i)), "\"Cartridge.Name\" \"n" + std::to_string(o.index(i)) + "\"\n");
    PropertiesSet set(nullptr);
    set.readFile(writeFile("many.pro", text), false);
    ASSERT_EQ(set.size(), uInt32(kRecords)) << o.what;
    // An AVL tree of n nodes has fewer than 1.45 log2(n + 2) levels (~21 here).
    EXPECT_LE(set.height(), 21u) << o.what;
    for(int i : { 0, 1, kRecords / 2, kRecords - 1 })
    {
      Properties p;
      ASSERT_TRUE(set.findUserRecord(key(i), &p)) << o.what << " " << i;
      EXPECT_EQ(p.get("Cartridge.Name"), "n" + std::to_string(i)) << o.what;
    }
    EXPECT_FALSE(set.findUserRecord(key(kRecords))) << o.what;
  }
}

TEST_F(PropertiesSetTest, WrittenFileReadsBackTheSavedRecords)
{
  PropertiesSet set(nullptr);
  Properties a, b;
  a.set("Cartridge.MD5", "bbbb");
  a.set("Cartridge.Name", "B game");
  a.set("Controller.Left", "Paddles");
  b.set("Cartridge.MD5", "aaaa");
  b.set("Cartridge.Name", "A game");
  set.insertRecord(a, true);
  set.insertRecord(b, false);  // not flagged for saving
  const string path = myDir + "/out.pro";
  ASSERT_TRUE(set.writeFile(path));

  PropertiesSet back(nullptr);
  back.readFile(path, true);
  EXPECT_EQ(back.size(), 1u);
  Properties p;
  ASSERT_TRUE(back.findUserRecord("bbbb", &p));
  EXPECT_EQ(p, a);
  EXPECT_FALSE(set.writeFile(myDir + "/no/such/dir/out.pro"));
}

// The generated table keeps the layout lookups depend on: a binary search tree in
// breadth-first order whose empty rows have only empty rows below them.
TEST_F(PropertiesSetTest, BuiltInTableLayout)
{
  auto md5Of = [](int i) {
    const char* m = DefProps[i][0];
    return string(m ? m : "");
  };
  int games = 0;
  for(int i = 0; i < kDefPropsRows; ++i)
  {
    const string m = md5Of(i);
    if(m.empty())
    {
      for(int f = 0; f < kDefPropsFields; ++f)
        EXPECT_TRUE(!DefProps[i][f] || !*DefProps[i][f]) << "row " << i;
      for(int c : { 2 * i + 1, 2 * i + 2 })
      {
        if(c < kDefPropsRows)
        {
          EXPECT_TRUE(md5Of(c).empty()) << "row " << c << " below empty row " << i;
        }
      }
      continue;
    }
    ++games;
    EXPECT_EQ(m.size(), 32u) << "row " << i;
    EXPECT_EQ(m.find_first_not_of("0123456789abcdef"), string::npos) << "row " << i;
  }
  EXPECT_EQ(games, kDefPropsGames);
  EXPECT_GT(games, 1000);

  // An in-order walk visits the digests in strictly ascending order, and every game is
  // found by the lookup.
  string previous;
  int visited = 0;
  std::function<void(int)> walk = [&](int i) {
    if(i >= kDefPropsRows || md5Of(i).empty())
      return;
    walk(2 * i + 1);
    EXPECT_LT(previous, md5Of(i));
    previous = md5Of(i);
    ++visited;
    Properties p;
    EXPECT_TRUE(PropertiesSet::findBuiltIn(md5Of(i), p)) << md5Of(i);
    walk(2 * i + 2);
  };
  walk(0);
  EXPECT_EQ(visited, games);
}

// Records generated from the metadata list: digest lower-cased, TV system as the
// display format, a mapper hint only where it agrees with the image size.
TEST_F(PropertiesSetTest, GeneratedRecordsFromTheMetadataList)
{
  const struct { const char* md5; const char* name; const char* format; const char* type; } cases[] = {
    // "F8 Atari 8K" hint on an 8192-byte image
    { "00b7b4cbec81570642283e7fc1ef17af", "Congo Bongo (USA)", "NTSC", "F8" },
    // no mapper hint, no TV system: the format stays the default
    { "005ea4b9f089336ab7ae46440513a9d3", "Miner 2049er (1982)(Tigervision)[b2]", "NTSC", "AUTO-DETECT" },
    // an F6SC (16K) hint on an 8192-byte image contradicts the size: no type
    { "493de059b32f84ab29cde6213964aeee", "Stargate (Europe)", "PAL", "AUTO-DETECT" },
    // likewise an E7 (16K) hint on an 8192-byte image
    { "9295570a141cdec18074c55dc7229d08", "Bump 'n' Jump (Europe)", "PAL", "AUTO-DETECT" },
    { "ede4ab11ca346bd023b2c21d941e0c50", "Activision Decathlon, The (France)", "SECAM", "AUTO-DETECT" },
  };
  PropertiesSet set(nullptr);
  for(const auto& c : cases)
  {
    Properties p;
    set.findByMd5(c.md5, p);
    EXPECT_EQ(p.get("Cartridge.Name"), c.name) << c.md5;
    EXPECT_EQ(p.get("Display.Format"), c.format) << c.md5;
    EXPECT_EQ(p.get("Cartridge.Type"), c.type) << c.md5;
  }
}

}  // namespace
