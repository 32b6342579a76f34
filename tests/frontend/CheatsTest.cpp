// The cheat engine on the real core running the cheat_counter cartridge (a lives counter
// at $80, lost every 32 frames; $81 the counter as each frame began; $82 a frame
// counter, n - 1 after n frames; $83 a constant $C7, which the bus also shows at the
// RAM's seven mirrors and four ROM places).
#include "Console.hpp"
#include "CoreSetup.hpp"
#include "MediaSource.hpp"
#include "TestPaths.hpp"
#include "cheats.hpp"
#include "frontend.hpp"
#include "gamefiles.hpp"
#include "zipload.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const uint16_t LIVES = 0x80, SHOWN = 0x81, TICKS = 0x82, STILL = 0x83;

void write_bytes(const std::string& path, const std::string& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

uint8_t peek(uint16_t address)
{
  uint8_t v = 0;
  EXPECT_TRUE(vcs_peek(address, &v)) << std::hex << address;
  return v;
}

class Cheats : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
      ourHome = testpaths::makeTempDir("cheats");
      ASSERT_TRUE(ourCore.start());
    }
    static void TearDownTestSuite()
    {
      ourCore.stop();
      EXPECT_EQ(chdir("/"), 0);
      testpaths::removeTree(ourHome);
    }

    void SetUp() override
    {
      ASSERT_EQ(chdir(ourHome.c_str()), 0);
      frontend_defaults();
      ASSERT_TRUE(ensure_home_dirs());
      ASSERT_TRUE(vcs_load_rom(testpaths::rom("cheat_counter").c_str()));
      derive_game_name("cheat_counter");
      cheats_clear_all();
    }

    // One frame as the program runs it: the cheats first, then the emulation.
    static void frame()
    {
      apply_cheats();
      gOSystem->console().mediaSource().emulateFrame();
    }
    static void frames(int n)
    {
      for(int i = 0; i < n; ++i)
        frame();
    }

    static std::string ourHome;
    static coretest::Core ourCore;
};

std::string Cheats::ourHome;
coretest::Core Cheats::ourCore;

TEST_F(Cheats, SearchFindsTheLivesCounterAfterALifeIsLost)
{
  frames(2);
  ASSERT_EQ(peek(LIVES), 5);
  cheat_snapshot();
  ASSERT_TRUE(cheat_snapshot_taken());
  frames(32);
  ASSERT_EQ(peek(LIVES), 4);

  // $80 and $81 went from 5 to 4: each found once, not again at the RAM's mirrors.
  const CheatMatches& m = cheat_scan(5, 4);
  EXPECT_EQ(m.total, 2);
  ASSERT_EQ(m.kept, 2);
  EXPECT_EQ(m.address[0], 0x080);
  EXPECT_EQ(m.address[1], 0x081);
  EXPECT_EQ(&cheat_matches(), &m);

  // The other direction finds nothing; the frame counter alone moved by 32.
  EXPECT_EQ(cheat_scan(4, 5).total, 0);
  const CheatMatches& ticks = cheat_scan(1, 33);
  EXPECT_EQ(ticks.total, 1);
  EXPECT_EQ(ticks.address[0], TICKS);
}

TEST_F(Cheats, AddressesTheCoreCannotReadNeverMatch)
{
  frames(2);
  cheat_snapshot();
  // Only the 128 RIOT bytes are searched: the TIA's registers (read as 0) and the ROM's
  // $C7 bytes never match, nor the RAM's mirrors.
  const CheatMatches& m = cheat_scan(0, 0);
  ASSERT_GT(m.total, 0);
  EXPECT_LE(m.total, 128);
  EXPECT_EQ(m.address[0], 0x0084);
  const CheatMatches& still = cheat_scan(0xC7, 0xC7);
  EXPECT_EQ(still.total, 1);
  EXPECT_EQ(still.address[0], STILL);
  cheat_scan(0, 0);
  for(int i = 0; i < cheat_matches().kept; ++i)
  {
    EXPECT_GE(cheat_matches().address[i], 0x80);
    EXPECT_LE(cheat_matches().address[i], 0xFF);
  }
}

// A cartridge with RAM (EFSC: 128 bytes written at $1000-$107F, read at $1080-$10FF):
// each of its bytes is searched once, at its read address, after the RIOT's 128.
TEST_F(Cheats, CartridgeRamIsSearchedOnceAtItsReadAddresses)
{
  ASSERT_TRUE(vcs_load_rom(testpaths::rom("cartefsc").c_str()));
  std::vector<uint16_t> all(4096);
  const int n = vcs_ram_addresses(all.data(), int(all.size()));
  ASSERT_EQ(n, 256);
  for(int i = 0; i < 128; ++i)
  {
    EXPECT_EQ(all[std::size_t(i)], 0x80 + i);
    EXPECT_EQ(all[std::size_t(128 + i)], 0x1080 + i);
  }
  // A cheat on such an address writes the cartridge's RAM (through the page that reads
  // it), and the search finds the byte there, once.
  ASSERT_TRUE(vcs_poke(0x1085, 0x5A));
  cheat_snapshot();
  ASSERT_TRUE(vcs_poke(0x1085, 0x5B));
  uint8_t v = 0;
  ASSERT_TRUE(vcs_peek(0x1085, &v));
  EXPECT_EQ(v, 0x5B);
  const CheatMatches& m = cheat_scan(0x5A, 0x5B);
  ASSERT_EQ(m.total, 1);
  EXPECT_EQ(m.address[0], 0x1085);
}

TEST_F(Cheats, AddFillsOnlyTheEmptyEntriesOrTheSelectedOne)
{
  frames(2);
  cheat_snapshot();
  const CheatEntry taken = { CHEAT_DISABLED, 0x0099, 0x11, "mine" };
  for(int i = 0; i < CHEAT_COUNT; ++i)
    frontend_settings.cheats[i] = taken;
  for(int i : { 2, 5, 8 })
    cheat_clear(i);

  // Two matches ($80 and $81 after a life is lost) for three empty entries: two filled,
  // never a mirror or a ROM address.
  frames(32);
  ASSERT_EQ(cheat_scan(5, 4).total, 2);
  EXPECT_EQ(cheat_add_matches(5, 4, 0x42, 0), 2);
  const struct { int entry; uint16_t address; const char* comment; } filled[] = {
    { 2, 0x0080, "Cheat 0080" }, { 5, 0x0081, "Cheat 0081" },
  };
  for(const auto& f : filled)
  {
    const CheatEntry& c = frontend_settings.cheats[f.entry];
    EXPECT_EQ(c.state, CHEAT_ENABLED) << f.entry;
    EXPECT_EQ(c.address, f.address) << f.entry;
    EXPECT_EQ(c.value, 0x42) << f.entry;
    EXPECT_STREQ(c.comment, f.comment) << f.entry;
  }
  for(int i : { 0, 1, 3, 4, 6, 7, 9 })
    EXPECT_STREQ(frontend_settings.cheats[i].comment, "mine") << i;
  EXPECT_EQ(frontend_settings.cheats[8].state, CHEAT_EMPTY);

  // All ten in use: only the selected entry is overwritten, with the first match.
  frontend_settings.cheats[8] = taken;
  ASSERT_EQ(cheat_scan(0xC7, 0xC7).total, 1);
  EXPECT_EQ(cheat_add_matches(0xC7, 0xC7, 0x07, 4), 1);
  EXPECT_EQ(frontend_settings.cheats[4].address, 0x0083);
  EXPECT_EQ(frontend_settings.cheats[4].value, 0x07);
  EXPECT_EQ(frontend_settings.cheats[4].state, CHEAT_ENABLED);
  for(int i : { 0, 1, 3, 6, 7, 8, 9 })
    EXPECT_STREQ(frontend_settings.cheats[i].comment, "mine") << i;
  EXPECT_STREQ(frontend_settings.cheats[2].comment, "Cheat 0080");

  // Nothing found: nothing added.
  cheat_clear(9);
  EXPECT_EQ(cheat_scan(0xC7, 0x00).total, 0);
  EXPECT_EQ(cheat_add_matches(0xC7, 0x00, 0x07, 4), 0);
  EXPECT_EQ(frontend_settings.cheats[9].state, CHEAT_EMPTY);
}

TEST_F(Cheats, EnabledCheatHoldsTheCounterFrameAfterFrame)
{
  ASSERT_TRUE(cheat_set(0, CHEAT_ENABLED, LIVES, 5, "lives"));
  ASSERT_TRUE(cheat_set(1, CHEAT_DISABLED, TICKS, 0, "ticks"));
  frontend_settings.cheats[2] = CheatEntry{ CHEAT_EMPTY, STILL, 0x00, "" };
  frame();   // the start-up
  for(int i = 1; i < 200; ++i)
  {
    frame();
    // The game saw 5 lives at the start of every frame and loses one at most during it.
    ASSERT_EQ(peek(SHOWN), 5) << i;
    ASSERT_GE(peek(LIVES), 4) << i;
  }
  // The disabled and the empty entry did nothing: the frame counter ran on.
  EXPECT_EQ(peek(TICKS), 199);
  EXPECT_EQ(peek(STILL), 0xC7);

  // Without the cheat the counter runs down (and the game starts again after 0).
  cheat_clear(0);
  frames(160);
  EXPECT_NE(peek(SHOWN), 5);
}

TEST_F(Cheats, ToggleAllFollowsTheFirstUsedEntry)
{
  struct Case { uint8_t before[4]; uint8_t after[4]; bool changed; } cases[] = {
    { { 2, 1, 2, 0 }, { 1, 1, 1, 0 }, true },
    { { 0, 1, 2, 1 }, { 0, 2, 2, 2 }, true },
    { { 0, 0, 0, 2 }, { 0, 0, 0, 1 }, true },
    { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, false },
  };
  for(const Case& c : cases)
  {
    cheats_clear_all();
    for(int i = 0; i < 4; ++i)
      frontend_settings.cheats[i * 3].state = c.before[i];
    EXPECT_EQ(cheat_toggle_all(), c.changed);
    for(int i = 0; i < 4; ++i)
      EXPECT_EQ(frontend_settings.cheats[i * 3].state, c.after[i]) << i;
  }
}

TEST_F(Cheats, EntriesRefuseWhatTheBusOrTheStatesCannotHold)
{
  struct Case { int state; unsigned address, value; bool ok; } cases[] = {
    { 1, 0x0080, 0xFF, true }, { 2, 0x1FFF, 0, true },
    { 0, 0x0080, 1, false }, { 3, 0x0080, 1, false }, { 1, 0x2000, 1, false },
    { 1, 0xFFFF, 1, false }, { 1, 0x0080, 0x100, false },
  };
  for(const Case& c : cases)
  {
    frontend_settings.cheats[3] = CheatEntry{ 1, 0x0099, 0x11, "before" };
    EXPECT_EQ(cheat_set(3, c.state, c.address, c.value, "a comment longer than twenty-five"), c.ok)
      << c.state << " " << c.address << " " << c.value;
    const CheatEntry& e = frontend_settings.cheats[3];
    EXPECT_STREQ(e.comment, c.ok ? "a comment longer than twe" : "before");
    EXPECT_EQ(e.address, c.ok ? c.address : 0x0099);
  }
  EXPECT_FALSE(cheat_set(CHEAT_COUNT, 1, 0x80, 1, ""));
  EXPECT_FALSE(cheat_set(-1, 1, 0x80, 1, ""));
}

TEST_F(Cheats, AnotherGameBringsItsOwnCheatsAndNeverThePreviousOnes)
{
  const std::string other = testpaths::rom("cart4k_ramfill");
  ASSERT_TRUE(cheat_set(0, CHEAT_ENABLED, 0x00FE, 0x00, "counter game"));

  // A game that fails to load leaves the running game and its cheats alone.
  EXPECT_NE(load_rom((ourHome + "/missing.bin").c_str(), false), 0);
  EXPECT_EQ(frontend_settings.cheats[0].state, CHEAT_ENABLED);
  EXPECT_STREQ(frontend_settings.game_name, "cheat_counter");

  // The next game without a cheat file: no cheats, and its RAM stays as it wrote it.
  ASSERT_EQ(load_rom(other.c_str(), false), 0);
  EXPECT_STREQ(frontend_settings.game_name, "cart4k_ramfill");
  for(const CheatEntry& c : frontend_settings.cheats)
    EXPECT_EQ(c.state, CHEAT_EMPTY);
  frames(3);
  EXPECT_EQ(peek(0x00FE), 0x4B);

  // With its own file: exactly that file's entries.
  write_bytes(ourHome + "/cht/cart4k_ramfill.cht", "1,fd,77,its own\n");
  ASSERT_TRUE(cheat_set(5, CHEAT_ENABLED, 0x00FE, 0x00, "left over"));
  ASSERT_EQ(load_rom(other.c_str(), false), 0);
  EXPECT_EQ(frontend_settings.cheats[0].address, 0x00FD);
  EXPECT_STREQ(frontend_settings.cheats[0].comment, "its own");
  EXPECT_EQ(frontend_settings.cheats[5].state, CHEAT_EMPTY);
  frames(3);
  EXPECT_EQ(peek(0x00FD), 0x77);
  EXPECT_EQ(peek(0x00FE), 0x4B);

  // A game whose cheat file cannot even be named (the path would be too long) still
  // starts without the previous game's cheats.
  const std::string longName = ourHome + "/" + std::string(250, 'x') + ".bin";
  write_bytes(longName, std::string(reinterpret_cast<const char*>(testpaths::readFile(other).data()), 4096));
  ASSERT_EQ(load_rom(longName.c_str(), false), 0);
  for(const CheatEntry& c : frontend_settings.cheats)
    EXPECT_EQ(c.state, CHEAT_EMPTY);
  std::remove(longName.c_str());

  // A slot of another game is refused and the cheats stay this game's.
  ASSERT_EQ(load_rom(other.c_str(), false), 0);
  ASSERT_TRUE(vcs_load_rom(testpaths::rom("cheat_counter").c_str()));
  const std::string state = ourHome + "/save/counter.sta";
  ASSERT_EQ(vcs_save_state(state.c_str()), 0);
  ASSERT_EQ(load_rom(other.c_str(), false), 0);
  EXPECT_NE(vcs_load_state(state.c_str()), 0);
  EXPECT_EQ(frontend_settings.cheats[0].address, 0x00FD);
}

}  // namespace
