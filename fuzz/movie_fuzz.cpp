// libFuzzer target: any bytes as an input movie (the runner's --play file). A refused
// movie must say why and leave the movie object it was read into as it was. An accepted
// one must write out to a file that reads back to the same text, and play: its events,
// whatever their values, drive a console with every kind of controller in its ports
// (the runner plays them into the event table unchecked), the console keeps running,
// its state saves and loads back to itself, and a movie recorded from the played
// input plays back the same input.
//
// The console is picked by the movie's MD5 (its first hex digit); the frames played are
// the first four and two far ones (the middle and the last of the movie's length).
#include "FuzzConsole.hpp"
#include "FuzzSupport.hpp"

#include "Deserializer.hpp"
#include "InputMovie.hpp"
#include "MediaSource.hpp"
#include "RandomSource.hpp"

#include <memory>
#include <vector>

namespace {

// Every line: VSYNC, then 256 lines that each make the joystick port's direction and
// output bits from the line number (driving a SaveKey's I2C lines, a keypad's rows),
// dump the paddle lines and latch the fire buttons by turns (VBLANK bits 7 and 6), and
// read all six input lines and both RIOT ports.
const uInt8 kProbe[] = {
  0x78, 0xD8, 0xA2, 0xFF, 0x9A,         // F000 SEI / CLD / LDX #$FF / TXS
  0xA9, 0x02, 0x85, 0x00,               // F005 LDA #2 / STA VSYNC
  0x85, 0x02, 0x85, 0x02, 0x85, 0x02,   // F009 three lines
  0xA9, 0x00, 0x85, 0x00,               // F00F LDA #0 / STA VSYNC
  0xA0, 0x00,                           // F013 LDY #0
  0x85, 0x02,                           // F015 STA WSYNC
  0x98, 0x8D, 0x81, 0x02,               // F017 TYA / STA SWACNT
  0x4A, 0x8D, 0x80, 0x02,               // F01B LSR A / STA SWCHA
  0x98, 0x0A, 0x85, 0x01,               // F01F TYA / ASL A / STA VBLANK
  0xA5, 0x08, 0x45, 0x09, 0x45, 0x0A,   // F023 LDA INPT0 / EOR INPT1 / EOR INPT2
  0x45, 0x0B, 0x45, 0x0C, 0x45, 0x0D,   // F029 EOR INPT3 / EOR INPT4 / EOR INPT5
  0x4D, 0x80, 0x02, 0x4D, 0x82, 0x02,   // F02F EOR SWCHA / EOR SWCHB
  0x85, 0x80, 0x85, 0x09,               // F035 STA $80 / STA COLUBK
  0x88, 0xD0, 0xD9,                     // F039 DEY / BNE $F015
  0x4C, 0x05, 0xF0,                     // F03C JMP $F005
};

// The controller pairs: every kind at least once in each port.
const char* const kPairs[][2] = {
  { "JOYSTICK", "PADDLES" },     { "KEYBOARD", "DRIVING" },    { "GENESIS", "SAVEKEY" },
  { "TRAKBALL", "ATARIMOUSE" },  { "AMIGAMOUSE", "ATARIVOX" }, { "BOOSTER-GRIP", "KEYBOARD" },
  { "PADDLES", "TRAKBALL" },     { "DRIVING", "GENESIS" },     { "SAVEKEY", "BOOSTER-GRIP" },
  { "ATARIMOUSE", "AMIGAMOUSE" },
};

struct Machine
{
  std::unique_ptr<hostfixture::Host> host;
  string md5;
  string good;  // the state at the start of every input
};

std::vector<Machine> gMachines;
InputMovie gReference;   // a valid movie every input is read over
string gReferenceText;   // what it writes

string writeOut(InputMovie& movie, const string& name)
{
  const string path = fuzz::scratchPath(name);
  string error;
  fuzz::check(movie.save(path, movie.header().frames, error), "a movie could not be written");
  return fuzz::readFile(path);
}

void setUp()
{
  const string rom = fuzz::scratchPath("probe.bin");
  std::vector<uInt8> image(4096, 0xEA);
  std::copy(kProbe, kProbe + sizeof(kProbe), image.begin());
  image[0xFFC] = image[0xFFE] = 0x00;
  image[0xFFD] = image[0xFFF] = 0xF0;
  hostfixture::writeFile(rom, image);
  int n = 0;
  for(const auto& pair : kPairs)
  {
    Machine m;
    m.host.reset(new hostfixture::Host);
    m.host->settings->setString("type", "4K");
    m.host->settings->setString("cpu", n++ % 2 ? "low" : "high");
    m.host->settings->setString("lc", pair[0]);
    m.host->settings->setString("rc", pair[1]);
    RandomSource::setSeed(0x2600);
    fuzz::check(m.host->os().createConsole(rom), "the probe console could not be built");
    Console& console = m.host->os().console();
    console.mediaSource().emulateFrame();
    m.md5 = console.properties().get(Properties::Cartridge_MD5);
    m.good = fuzz::snapshot(console);
    fuzz::check(!m.good.empty(), "cannot save the probe's state");
    gMachines.push_back(std::move(m));
  }

  const string path = fuzz::scratchPath("reference.vcm");
  string text = "vcsplay-movie 1\nmd5=0123456789abcdef0123456789abcdef\ncpu=low\ntype=F8\nseed=7\n"
                "check=2\nframes=9\n0:11:1\n1#00000000000000000000000000000000\n4:21:-5\nend\n";
  fuzz::writeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  string error;
  fuzz::check(gReference.load(path, error), "the reference movie is refused");
  gReferenceText = writeOut(gReference, "reference-out.vcm");
}

bool loadState(Console& console, const string& state)
{
  Deserializer in;
  in.openMemory(state);
  return console.system().loadState(console.properties().get(Properties::Cartridge_MD5), in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if(gMachines.empty())
    setUp();
  const string path = fuzz::scratchPath("movie.vcm");
  fuzz::writeFile(path, data, size);

  InputMovie movie = gReference;
  string error;
  if(!movie.load(path, error))
  {
    fuzz::check(error.compare(0, 7, "movie '") == 0, "a refused movie does not say which file");
    fuzz::check(error.size() > path.size() + 10, "a refused movie does not say why");
    fuzz::check(writeOut(movie, "kept.vcm") == gReferenceText, "a refused movie changed the one read into");
    return 0;
  }
  const InputMovie::Header header = movie.header();
  fuzz::check(header.md5.size() == 32 && (header.cpu == "high" || header.cpu == "low") && header.check > 0,
              "an accepted movie has a bad header");

  // Written out, it reads back to the same text.
  const string text = writeOut(movie, "out.vcm");
  InputMovie again;
  fuzz::check(again.load(fuzz::scratchPath("out.vcm"), error), "a movie written out is refused");
  fuzz::check(writeOut(again, "again.vcm") == text, "a movie written out reads back to another");

  // Played into a console.
  const char digit = header.md5[0];
  Machine& m = gMachines[std::size_t(digit <= '9' ? digit - '0' : digit - 'a' + 10) % gMachines.size()];
  Console& console = m.host->os().console();
  fuzz::check(loadState(console, m.good), "the probe's state does not load");
  Event& event = m.host->event();
  std::vector<uInt32> frames;
  for(uInt32 f = 0; f < 4 && f < header.frames; ++f)
    frames.push_back(f);
  for(uInt32 f : { header.frames / 2, header.frames - 1 })
    if(header.frames > 4 && f > frames.back())
      frames.push_back(f);

  InputMovie recorded;
  InputMovie::Header recordHeader = header;
  recordHeader.check = 1;
  recorded.startRecording(recordHeader);
  std::vector<std::vector<Int32>> played;
  for(uInt32 f : frames)
  {
    movie.playInput(f, event);
    recorded.recordInput(f, event);
    played.emplace_back();
    for(int type = 0; type < Event::kNumTypes; ++type)
      played.back().push_back(event.eventValue(type));
    console.mediaSource().emulateFrame();
    const string zeros(32, '0');
    if(!movie.checkFrame(f, zeros, error))
      fuzz::check(!error.empty(), "a frame that differs does not say how");
  }

  // The machine's state after the movie's input loads back to itself.
  const string state = fuzz::snapshot(console);
  fuzz::check(!state.empty(), "the state after a movie cannot be saved");
  fuzz::check(loadState(console, state), "a state the machine saved after a movie is refused");
  fuzz::check(fuzz::snapshot(console) == state, "a state after a movie loads back to another");

  // What was played, recorded as a movie, plays back the same input.
  string recordError;
  fuzz::check(recorded.save(fuzz::scratchPath("recorded.vcm"), header.frames, recordError),
              "the recorded movie could not be written");
  InputMovie replay;
  fuzz::check(replay.load(fuzz::scratchPath("recorded.vcm"), recordError), "a recorded movie is refused");
  Event replayed;
  for(std::size_t i = 0; i < frames.size(); ++i)
  {
    replay.playInput(frames[i], replayed);
    for(int type = 0; type < Event::kNumTypes; ++type)
      fuzz::check(replayed.eventValue(type) == played[i][std::size_t(type)],
                  "a recorded movie plays back other input");
  }
  return 0;
}
