// The bundled game (tools/game/default.asm -> <build>/roms/default.bin) played on the
// machine's parts: CPU, RIOT, TIA and the 4K cartridge, with joystick and switch
// events set between frames. Game state is read from its RAM variables (addresses of
// the source's RAM block) and checked against the picture.
#include "Event.hpp"
#include "NullSound.hpp"
#include "System.hpp"
#include "TIA.hpp"
#include "TestPaths.hpp"
#include "TiaHarness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// RAM variables of default.asm.
enum : uInt16
{
  kShipX = 0x82, kSaucerX = 0x83, kSaucerLeft = 0x84, kShotX = 0x85, kShotY = 0x86, kBombX = 0x87, kBombY = 0x88,
  kScore = 0x89, kLives = 0x8A, kOverTime = 0x8E
};
const uInt8 kNone = 0xF0;

// Colours and frame lines (the harness keeps all 262 lines; the picture starts after
// 3 lines of VSYNC and 37 of VBLANK).
const uInt8 kSky = 0x80, kGround = 0xC4, kDigits = 0x0E, kShip = 0x1E, kDead = 0x06;
const int kFirstVisible = 37, kDigitLines = 41, kShipLine = 215, kGroundLine = 225;

class DefaultGame : public ::testing::Test
{
  protected:
    DefaultGame()
      : h({}, testpaths::readFile(testpaths::rom("default"))),
        sound(nullptr)
    {
      sound.open();
      h.tia().setSound(sound);
    }

    uInt8 ram(uInt16 a) { return h.ram(a); }
    void set(Event::Type e, bool on) { h.event().setEventValue(e, on ? 1 : 0); }
    void frames(int n) { h.frame(n); }

    // Columns of line `line` showing colour `c`.
    std::vector<int> columns(int line, uInt8 c)
    {
      std::vector<int> xs;
      const std::vector<uInt8> r = h.row(line);
      for(size_t x = 0; x < r.size(); ++x)
        if(r[x] == c)
          xs.push_back(int(x));
      return xs;
    }

    // One frame of a simple player. It aims where the saucer will be when the shot
    // arrives (18 frames up at 3 rows per frame, the saucer moving 1, 2 or 3 pixels
    // per frame by the score), or, with `seekBombs`, steers under the falling bomb.
    void autopilot(bool seekBombs)
    {
      const int ship = ram(kShipX);
      const int score = ram(kScore);
      const int speed = score >= 0x30 ? 3 : score >= 0x10 ? 2 : 1;
      int goal = ram(kSaucerX) + (ram(kSaucerLeft) ? -1 : 1) * speed * 18;
      const bool reachable = goal >= 8 && goal <= 144;
      if(seekBombs && ram(kBombY) != kNone)
        goal = ram(kBombX) - 3;
      set(Event::J0_Right, ship < goal - 1);
      set(Event::J0_Left, ship > goal + 1);
      set(Event::J0_Fire, !seekBombs && reachable && std::abs(ship - goal) < 3);
      frames(1);
    }

    TiaHarness h;
    NullSound sound;
};

TEST_F(DefaultGame, StableNtscFramesWithTheExpectedLayout)
{
  frames(1);  // power-on: a partial frame
  for(int f = 0; f < 300; ++f)
  {
    frames(1);
    ASSERT_EQ(h.tia().scanlines(), 262u) << "frame " << f;
  }
  // Sky above the digits, white score digits, the ground, and black blanking.
  EXPECT_EQ(columns(kFirstVisible, kSky).size(), 160u);
  int digitPixels = 0;
  for(int line = kDigitLines; line < kDigitLines + 20; ++line)
    digitPixels += int(columns(line, kDigits).size());
  EXPECT_GT(digitPixels, 0);
  for(int line = kGroundLine; line < kGroundLine + 4; ++line)
    EXPECT_EQ(columns(line, kGround).size(), 160u) << line;
  EXPECT_EQ(columns(kGroundLine + 4, 0x00).size(), 160u);
  EXPECT_EQ(columns(kFirstVisible - 1, 0x00).size(), 160u);
  // The cannon is drawn where its variable says (8 pixels wide at its widest).
  const std::vector<int> ship = columns(kShipLine, kShip);
  ASSERT_FALSE(ship.empty());
  EXPECT_NEAR(ship.front(), ram(kShipX), 8);
  EXPECT_EQ(ship.back() - ship.front(), 7);
}

TEST_F(DefaultGame, JoystickMovesTheCannonWithinTheScreen)
{
  frames(2);
  const int start = ram(kShipX);
  const int startPixel = columns(kShipLine, kShip).front();
  set(Event::J0_Right, true);
  frames(10);
  EXPECT_EQ(ram(kShipX), start + 20);
  EXPECT_EQ(columns(kShipLine, kShip).front(), startPixel + 20);  // the picture follows
  set(Event::J0_Right, false);
  set(Event::J0_Left, true);
  frames(200);
  EXPECT_EQ(ram(kShipX), 8);  // stops at the left edge
  set(Event::J0_Left, false);
  set(Event::J0_Right, true);
  frames(200);
  EXPECT_EQ(ram(kShipX), 144);
}

TEST_F(DefaultGame, FireLaunchesOneShotWithASound)
{
  frames(2);
  EXPECT_EQ(ram(kShotY), kNone);
  EXPECT_EQ(sound.reg(0x19), 0);  // AUDV0 silent
  set(Event::J0_Fire, true);
  frames(1);
  EXPECT_EQ(ram(kShotX), ram(kShipX) + 3);
  const int y = ram(kShotY);
  EXPECT_LT(y, 20);
  EXPECT_GT(sound.reg(0x19), 0);
  EXPECT_EQ(sound.reg(0x15), 4);  // AUDC0: a pure tone
  frames(4);
  EXPECT_EQ(ram(kShotY), y + 4 * 3);  // climbs; holding fire adds no second shot
  set(Event::J0_Fire, false);
  frames(40);
  EXPECT_EQ(ram(kShotY), kNone);  // gone at the top
  EXPECT_EQ(sound.reg(0x19), 0);
}

TEST_F(DefaultGame, HittingTheSaucerScoresInBcdWithANoise)
{
  frames(2);
  bool heardHit = false;
  std::vector<int> scores = { 0 };
  for(int f = 0; f < 3000 && ram(kScore) < 0x10; ++f)
  {
    autopilot(false);
    heardHit = heardHit || (sound.reg(0x16) == 8 && sound.reg(0x18) == 3 && sound.reg(0x1A) > 0);
    if(ram(kScore) != scores.back())
      scores.push_back(ram(kScore));
    if(ram(kLives) < 3)
      h.system().poke(kLives, 3);  // keep playing: this test is about scoring
  }
  // One point per hit, counted in decimal: ... 08, 09, 10.
  std::vector<int> expected;
  for(int n = 0; n <= 10; ++n)
    expected.push_back((n / 10) * 16 + n % 10);
  EXPECT_EQ(scores, expected);
  EXPECT_TRUE(heardHit);
  // The score line shows the new digits: "10" differs from the "00" of a new game.
  TiaHarness fresh({}, testpaths::readFile(testpaths::rom("default")));
  fresh.frame(3);
  bool differs = false;
  for(int line = kDigitLines; line < kDigitLines + 20; ++line)
    differs = differs || fresh.row(line) != h.row(line);
  EXPECT_TRUE(differs);
}

TEST_F(DefaultGame, BombsEndTheGameAndResetOrFireStartsAgain)
{
  frames(2);
  int f = 0;
  for(; f < 4000 && ram(kOverTime) == 0; ++f)
    autopilot(true);
  ASSERT_NE(ram(kOverTime), 0) << "no game over after " << f << " frames";
  EXPECT_EQ(ram(kLives), 0);
  set(Event::J0_Left, false);
  set(Event::J0_Right, false);
  set(Event::J0_Fire, false);
  frames(2);
  // The game stands still, with a grey cannon.
  const uInt8 saucer = ram(kSaucerX), ship = ram(kShipX);
  set(Event::J0_Right, true);
  frames(10);
  EXPECT_EQ(ram(kSaucerX), saucer);
  EXPECT_EQ(ram(kShipX), ship);
  EXPECT_FALSE(columns(kShipLine, kDead).empty());
  EXPECT_TRUE(columns(kShipLine, kShip).empty());
  set(Event::J0_Right, false);

  // RESET starts a new game at once.
  set(Event::Reset, true);
  frames(1);
  set(Event::Reset, false);
  frames(1);
  EXPECT_EQ(ram(kOverTime), 0);
  EXPECT_EQ(ram(kLives), 3);
  EXPECT_EQ(ram(kScore), 0);

  // After another game over, fire restarts only once a second has passed.
  h.system().poke(kLives, 1);
  for(f = 0; f < 4000 && ram(kOverTime) == 0; ++f)
    autopilot(true);
  ASSERT_NE(ram(kOverTime), 0);
  set(Event::J0_Left, false);
  set(Event::J0_Right, false);
  set(Event::J0_Fire, true);
  frames(30);
  EXPECT_NE(ram(kOverTime), 0);
  frames(40);
  EXPECT_EQ(ram(kOverTime), 0);
  EXPECT_EQ(ram(kLives), 3);
}

TEST_F(DefaultGame, SameInputGivesTheSameGame)
{
  TiaHarness second({}, testpaths::readFile(testpaths::rom("default")));
  for(int f = 0; f < 200; ++f)
  {
    const bool right = (f / 25) % 2 == 0, fire = f % 7 == 0;
    h.event().setEventValue(Event::J0_Right, right);
    h.event().setEventValue(Event::J0_Fire, fire);
    second.event().setEventValue(Event::J0_Right, right);
    second.event().setEventValue(Event::J0_Fire, fire);
    h.frame();
    second.frame();
  }
  for(uInt16 a = 0x80; a < 0xA0; ++a)
    EXPECT_EQ(h.ram(a), second.ram(a)) << a;
  for(int line = 0; line < 262; ++line)
    ASSERT_EQ(h.row(line), second.row(line)) << line;
}

}  // namespace
