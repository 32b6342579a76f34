// Moviecart movies played through a whole console: the movies of tools/make_mvc.py
// (bars, a white-on-red band, a block of two cells moving one cell a frame, a 32-line
// square wave).
#include "HostFixture.hpp"

#include "Cartridge.hpp"
#include "CartridgeMVC.hpp"
#include "Event.hpp"
#include "MediaSource.hpp"
#include "PacedCapture.hpp"
#include "SoundAnalysis.hpp"
#include "StreamSound.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <sstream>

namespace {

using hostfixture::Host;

string movie(const string& name)
{
  return testpaths::binary("roms/" + name + ".mvc");
}

CartridgeMVC& cartOf(OSystem& os)
{
  return dynamic_cast<CartridgeMVC&>(os.console().cartridge());
}

// The picture as the movie draws it: rows from the first drawn one (the first visible
// line), pixels as TIA colours.
struct Picture
{
  const uInt8* frame;
  uInt32 width, height;
  uInt32 top;
  uInt8 at(uInt32 x, uInt32 line) const { return frame[(top + line) * width + x]; }
};

Picture picture(MediaSource& m)
{
  Picture p{ m.currentFrame(), m.width(), m.height(), 0 };
  while(p.top < p.height && std::all_of(p.frame + p.top * p.width, p.frame + (p.top + 1) * p.width,
                                        [](uInt8 v) { return v == 0; }))
    ++p.top;
  return p;
}

// What field `field` of a make_mvc.py movie with `visible` lines looks like, every
// pixel of every line: "" when it does, else the first difference. Cell s covers
// x = 4 + 16 s .. + 7; the rest of a line is its background (on the last line, the
// frame number).
string checkField(const Picture& p, uInt32 field, uInt32 visible)
{
  const uInt32 parity = field & 1, frame = field / 2, band = visible / 3;
  if(p.top + visible > p.height)
    return "picture starts too low (row " + std::to_string(p.top) + ")";
  for(uInt32 y = 0; y < visible; ++y)
    for(uInt32 x = 0; x < 160; ++x)
    {
      const uInt32 s = (x - 4) / 16, dx = (x - 4) % 16;
      const bool inCell = x >= 4 && x < 156 && dx < 8 && s % 2 == parity;
      uInt8 want = 0;
      if(y < band)
        want = inCell ? uInt8(((s + 1) << 4) | 8) : 0;
      else if(y < 2 * band)
        want = inCell && dx < 4 ? 0x0E : 0x44;
      else
        want = inCell && (s == frame % 9 || s == frame % 9 + 1) ? 0x1E
               : y + 1 == visible ? uInt8((2 * frame) & 0xFE) : 0;
      if(p.at(x, y) != want)
      {
        std::ostringstream why;
        why << "field " << field << ": pixel " << x << " of line " << y << " is "
            << int(p.at(x, y)) << ", not " << int(want);
        return why.str();
      }
    }
  return "";
}

// Runs frames with `event` held at `value` for them, then lets it go.
void hold(Host& host, Event::Type event, int frames)
{
  MediaSource& m = host.os().console().mediaSource();
  host.event().setEventValue(event, 1);
  for(int i = 0; i < frames; ++i)
    m.emulateFrame();
  host.event().setEventValue(event, 0);
  m.emulateFrame();
}

void run(Host& host, int frames)
{
  MediaSource& m = host.os().console().mediaSource();
  for(int i = 0; i < frames; ++i)
    m.emulateFrame();
}

std::vector<uInt8> bytes(const string& path)
{
  return testpaths::readFile(path);
}

}  // namespace

TEST(MoviecartTest, DetectedByItsMarkAndNamedLikeARom)
{
  const std::vector<uInt8> m = bytes(movie("movie_ntsc"));
  ASSERT_EQ(m.size(), 12u * 2560);
  EXPECT_EQ(Cartridge::autodetectType(m.data(), uInt32(m.size())), "MVC");
  // Cut inside a block it is still a movie (which plays its whole fields).
  EXPECT_EQ(Cartridge::autodetectType(m.data(), 5000), "MVC");
  std::vector<uInt8> other(m);
  other[3] = 1;
  EXPECT_NE(Cartridge::autodetectType(other.data(), uInt32(other.size())), "MVC");
  EXPECT_TRUE(OSystem::isRomFileName("film.MVC", 8));
}

// Every field draws its 5 cells of its parity, the colours and backgrounds of its
// lines, in the three layouts, on both interpreters.
TEST(MoviecartTest, EachFieldDrawsItsCellsOnItsCheckerboard)
{
  const struct { const char* name; uInt32 visible; uInt32 lines; } kMovies[] = {
    { "movie_ntsc", 192, 262 }, { "movie_old", 192, 262 }, { "movie_pal", 228, 312 },
  };
  for(const auto& mv : kMovies)
    for(const char* cpu : { "high", "low" })
    {
      SCOPED_TRACE(string(mv.name) + " / " + cpu);
      Host host;
      host.settings->setString("cpu", cpu);
      ASSERT_TRUE(host.os().createConsole(movie(mv.name)));
      MediaSource& m = host.os().console().mediaSource();
      CartridgeMVC& cart = cartOf(host.os());
      EXPECT_EQ(cart.fieldCount(), 12u);
      run(host, 2);
      for(int f = 0; f < 8; ++f)
      {
        m.emulateFrame();
        // The frame just ended shows the field before the one the kernel has begun.
        const uInt32 shown = cart.field() - 1;
        EXPECT_EQ(checkField(picture(m), shown, mv.visible), "");
        EXPECT_EQ(m.height() >= mv.visible, true);
      }
      EXPECT_EQ(host.os().console().properties().get(Properties::Display_Format),
                mv.lines == 312 ? "PAL" : "NTSC");
    }
}

// The square wave of the audio bytes, one sample a scan line, is what the TIA plays:
// 262 lines x 60 / 32 lines = 491.25 Hz; the volume control scales it down to silence.
TEST(MoviecartTest, TheSamplesOfEachLineAreTheTiasSound)
{
  constexpr double kRate = 48000.0;
  HostSession session(new OSystemHeadless([](OSystem& host) -> Sound* {
    return new StreamSound(&host, 48000, 512);
  }));
  ASSERT_TRUE(session.openOutputs());
  OSystem& os = session.host();
  ASSERT_TRUE(os.createConsole(movie("movie_long")));
  StreamSound& sound = static_cast<StreamSound&>(os.sound());
  PacedCapture capture(sound, 60.0, 512);
  MediaSource& m = os.console().mediaSource();
  auto play = [&](int frames) {
    for(int f = 0; f < frames; ++f)
    {
      m.emulateFrame();
      capture.frameShown();
    }
  };
  play(150);
  const std::vector<int16_t>& s = capture.samples();
  const double f = soundanalysis::pitch(s, 24000, 65536, kRate);
  EXPECT_NEAR(f, 60.0 * 262 / 32, 0.5);
  auto swing = [&](size_t from) {
    const auto range = std::minmax_element(s.begin() + long(from), s.begin() + long(from) + 4800);
    return *range.second - *range.first;
  };
  const int loud = swing(48000);
  EXPECT_GT(loud, 2000);

  // Stick down for 25 fields: 4 volume steps (one at once, one every 8 fields) to 4 of
  // 8, the samples 15 * 4 / 8 = 7 (of 15); then down to silence.
  auto end = [&] { return capture.samples().size() - 9600; };
  session.eventHandler().event().setEventValue(Event::J0_Down, 1);
  play(25);
  session.eventHandler().event().setEventValue(Event::J0_Down, 0);
  play(40);
  EXPECT_EQ(int(cartOf(os).volume()), CartridgeMVC::kMaxVolume / 2);
  EXPECT_NEAR(double(swing(end())) / loud, 7.0 / 15, 0.04);
  session.eventHandler().event().setEventValue(Event::J0_Down, 1);
  play(40);
  session.eventHandler().event().setEventValue(Event::J0_Down, 0);
  play(30);
  EXPECT_EQ(cartOf(os).volume(), 0);
  EXPECT_LT(swing(end()), loud / 50);
}

TEST(MoviecartTest, TheControlsMoveThroughTheMovie)
{
  Host host;
  ASSERT_TRUE(host.os().createConsole(movie("movie_long")));
  CartridgeMVC& cart = cartOf(host.os());
  MediaSource& m = host.os().console().mediaSource();
  EXPECT_EQ(cart.fieldCount(), 720u);
  run(host, 10);
  const uInt32 start = cart.field();

  // Shuttle forward: 7 fields a field while held, far past the file's first 512 KB.
  hold(host, Event::J0_Right, 60);
  EXPECT_NEAR(double(cart.field()), start + 60.0 * 7, 8.0);
  m.emulateFrame();
  EXPECT_EQ(checkField(picture(m), cart.field() - 1, 192), "");
  const uInt32 far = cart.field();
  hold(host, Event::J0_Left, 20);
  EXPECT_NEAR(double(cart.field()), far - 20.0 * 7, 8.0);

  // SELECT: back 10 seconds (600 fields at 60 a second).
  hold(host, Event::J0_Right, 50);
  const uInt32 before = cart.field();
  hold(host, Event::Select, 1);
  EXPECT_NEAR(double(cart.field()), double(before) - 600, 4.0);
  // RESET: back to the start.
  run(host, 20);
  hold(host, Event::Reset, 1);
  EXPECT_LE(cart.field(), 2u);

  // Fire pressed and let go: paused; the frame's two fields take turns; again: on.
  run(host, 10);
  hold(host, Event::J0_Fire, 2);
  EXPECT_TRUE(cart.paused());
  const uInt32 frame = cart.field() / 2;
  for(int i = 0; i < 10; ++i)
  {
    m.emulateFrame();
    EXPECT_EQ(cart.field() / 2, frame);
  }
  hold(host, Event::J0_Fire, 2);
  EXPECT_FALSE(cart.paused());
  run(host, 10);
  EXPECT_GT(cart.field() / 2, frame + 3);

  // Fire held with the stick up: brightness, not volume, and no pause when let go.
  host.event().setEventValue(Event::J0_Fire, 1);
  hold(host, Event::J0_Up, 20);
  host.event().setEventValue(Event::J0_Fire, 0);
  run(host, 2);
  EXPECT_EQ(cart.brightness(), 3);
  EXPECT_EQ(int(cart.volume()), CartridgeMVC::kMaxVolume);
  EXPECT_FALSE(cart.paused());
  // Brighter by 3 steps: the bars' colour 0x18 shows as 0x1E.
  m.emulateFrame();
  Picture bright = picture(m);
  const uInt32 bar = (cart.field() - 1) % 2;
  EXPECT_EQ(bright.at(4 + 16 * bar + 3, 10), uInt8(((bar + 1) << 4) | 0x0E));

  // The B&W switch: the same light levels without hue.
  host.event().setEventValue(Event::BW, 1);
  host.event().setEventValue(Event::Color, 0);
  run(host, 3);
  Picture grey = picture(m);
  const uInt32 cell = (cart.field() - 1) % 2;
  EXPECT_EQ(grey.at(4 + 16 * cell + 3, 10), 0x0E);
}

// The state holds the position, not the movie; a load resumes where the save was.
TEST(MoviecartTest, AStateHoldsThePositionAndResumesThere)
{
  const string dir = testpaths::makeTempDir("mvcstate");
  const string state = dir + "/m.sta";
  for(const char* cpu : { "high", "low" })
  {
    SCOPED_TRACE(cpu);
    Host host;
    host.settings->setString("cpu", cpu);
    OSystem& os = host.os();
    ASSERT_TRUE(os.createConsole(movie("movie_long")));
    MediaSource& m = os.console().mediaSource();
    hold(host, Event::J0_Right, 40);   // beyond the first 512 KB
    hold(host, Event::J0_Down, 9);     // a volume step
    ASSERT_TRUE(os.saveState(state));
    const uInt32 field = cartOf(os).field();
    auto digests = [&] {
      std::vector<string> d;
      for(int i = 0; i < 20; ++i)
      {
        m.emulateFrame();
        d.push_back(md5Hex(m.currentFrame(), std::size_t(m.width()) * m.height()));
      }
      return d;
    };
    const std::vector<string> after = digests();
    run(host, 30);
    ASSERT_TRUE(os.loadState(state));
    EXPECT_EQ(cartOf(os).field(), field);
    EXPECT_EQ(digests(), after);
    EXPECT_EQ(int(cartOf(os).volume()), CartridgeMVC::kMaxVolume - 2);
    EXPECT_LT(testpaths::readFile(state).size(), 32u * 1024);
  }
  testpaths::removeTree(dir);
}

// A movie cut inside a field plays its whole fields and stops on the last, silent; a
// damaged field ends it there; a state past the end of the movie loaded is refused.
TEST(MoviecartTest, CutOrDamagedMoviesEndCleanly)
{
  const string dir = testpaths::makeTempDir("mvccut");
  const std::vector<uInt8> whole = bytes(movie("movie_ntsc"));
  struct { const char* what; std::vector<uInt8> bytes; uInt32 fields; uInt32 lastShown; } cases[] = {
    { "cut", std::vector<uInt8>(whole.begin(), whole.begin() + 9 * 2560 + 1000), 9, 8 },
    { "damaged", whole, 12, 6 },
  };
  cases[1].bytes[7 * 2560 + 1] = 'X';
  for(auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    const string path = dir + "/" + c.what + ".mvc";
    hostfixture::writeFile(path, c.bytes);
    Host host;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(host.os().createConsole(path));
    CartridgeMVC& cart = cartOf(host.os());
    run(host, 30);
    const string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("WARNING: "), string::npos) << err;
    EXPECT_EQ(cart.fieldCount(), c.fields);
    EXPECT_TRUE(cart.ended());
    EXPECT_LE(cart.field(), c.lastShown);
    EXPECT_GE(cart.field(), c.lastShown - 1);
    // Still a picture (the last frame), and rewinding plays again.
    MediaSource& m = host.os().console().mediaSource();
    const Picture last = picture(m);
    EXPECT_TRUE(checkField(last, cart.field(), 192).empty() ||
                checkField(last, cart.field() ^ 1, 192).empty()) << checkField(last, cart.field(), 192);
    hold(host, Event::Reset, 1);
    EXPECT_FALSE(cart.ended());
  }

  // Less than a field: refused with the reason.
  const string tiny = dir + "/tiny.mvc";
  hostfixture::writeFile(tiny, std::vector<uInt8>(whole.begin(), whole.begin() + 2000));
  Host host;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(host.os().createConsole(tiny));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ERROR: a Moviecart file of 2000 bytes"),
            string::npos);

  // The file cut short while it plays (beyond the part read at loading): the movie
  // stops at the cut; a state saved past it is refused and changes nothing.
  const string shrinking = dir + "/shrinking.mvc";
  hostfixture::writeFile(shrinking, bytes(movie("movie_long")));
  Host play;
  ASSERT_TRUE(play.os().createConsole(shrinking));
  hold(play, Event::J0_Right, 60);
  ASSERT_GT(cartOf(play.os()).field(), 400u);
  ASSERT_TRUE(play.os().saveState(dir + "/far.sta"));
  hold(play, Event::Reset, 1);
  ASSERT_EQ(truncate(shrinking.c_str(), 300 * 2560), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(play.os().loadState(dir + "/far.sta"));
  EXPECT_LE(cartOf(play.os()).field(), 2u);
  hold(play, Event::J0_Right, 60);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(cartOf(play.os()).ended());
  EXPECT_LT(cartOf(play.os()).field(), 300u);
  testpaths::removeTree(dir);
}
