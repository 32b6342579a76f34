// vcsplay-run: loads a ROM (plain or ZIP) into the same console the program builds,
// runs it for a number of frames without a window and reports what it saw.
//
// --wav FILE writes what the player would have played, through the player's own sound
// path (queue, chip, band-limited mix, pacing), with the frames shown at 60.000 per
// second to an audio device taking 512-frame requests at 48 kHz (the setting "fragsize"
// sets the request size), at the player's default volume; it adds a "sound:" line with
// what the sound path saw (late or skipped writes, catch-ups, the fill in milliseconds).
//
//   vcsplay-run [--frames N] [--cpu high|low] [--type TYPE] [--seed N] [--png FILE]
//               [--save-state FILE] [--load-state FILE] [--event FRAME:ID:VALUE]...
//               [--set KEY=VALUE]... [--savekey FILE] [--lines] [--frames-png DIR]
//               [--bench] [--pro FILE] [--record MOVIE | --play MOVIE]
//               [--trace FILE [--trace-from FRAME] [--trace-frames N]
//                [--trace-symbols FILE.sym|FILE.lst]...] ROM
//
// --record writes the run's input as an input movie (the ROM's MD5, the interpreter, the
// scheme, the seed, the events as they changed, and a frame hash every 60 frames; the
// machine is reset once after the load, as the program does, so its movies and the
// program's play in both; with --load-state the movie keeps the state it starts from);
// --play runs a movie instead of --event, --frames, --cpu, --type and --seed (the movie
// says them) and checks its frame hashes: status 3 when a frame differs ("movie:" tells
// how many were checked), 2 when the movie cannot be read or is of another game.
// Prints "type:", "controllers:" (left, right), "format:", "md5:", "frames:" and "frame-md5:" lines ("lines:" with
// --lines, "fps:" with --bench). FRAME counts from 0: an event for frame F is applied
// before frame F is emulated; ID is an event's number or name ("K0_5", "P0_Resistance").
// The controllers are chosen with --set lc=KIND / rc=KIND / bc=KIND (JOYSTICK, PADDLES,
// KEYBOARD, DRIVING, BOOSTER-GRIP, GENESIS, SAVEKEY, ATARIVOX, TRAKBALL, ATARIMOUSE,
// AMIGAMOUSE); --savekey names the SaveKey's file (none by default: memory only).
// --type names the bank-switching scheme ("E0", "CV", ...) as a user's property would.
// KEY is a game property ("Display.Format") or a setting ("palette"); a property set so
// wins over the game database, as a user's choice does.
// --pro reads the player's game records (the handheld's user.pro) before the game is
// looked up.
// --trace writes one line per instruction of frames FRAME.. FRAME+N-1 (all from FRAME by
// default) to FILE, run on the TIA's stepping path; the other frames run as usual.
// --trace-symbols names the program's labels in the trace's operands from dasm's symbol
// file or listing (the listing's labels per bank).
#include "Cartridge.hpp"
#include "ConsoleStepper.hpp"
#include "FileReplacer.hpp"
#include "SymbolTable.hpp"
#include "TraceWriter.hpp"
#include "Console.hpp"
#include "Event.hpp"
#include "EventHandler.hpp"
#include "EventStreamer.hpp"
#include "HostSession.hpp"
#include "InputMovie.hpp"
#include "StateHistory.hpp"
#include "Properties.hpp"
#include "MD5.hpp"
#include "MediaSource.hpp"
#include "OSystemHeadless.hpp"
#include "RandomSource.hpp"
#include "Settings.hpp"
#include "PacedCapture.hpp"
#include "PngWriter.hpp"
#include "StreamSound.hpp"
#include "WavWriter.hpp"
#include "PropertiesSet.hpp"
#include "RegularFile.hpp"
#include "TIA.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <algorithm>
#include <vector>

namespace {

// Fixed by default so two runs of the same ROM are identical.
constexpr uInt32 kDefaultSeed = 0x2600;

// The --wav device: 48 kHz, frames shown at 60.000 per second.
constexpr uInt32 kWavRate = 48000;
constexpr double kWavFramesPerSecond = 60.0;
uInt32 gWavFragment = 512;

Sound* makeStreamSound(OSystem& host)
{
  return new StreamSound(&host, kWavRate, gWavFragment);
}

struct Options
{
  uInt32 frames = 60;
  string cpu = "high";
  string type;
  uInt32 seed = kDefaultSeed;
  string png;
  string saveState;
  string loadState;
  std::vector<EventStreamer::Entry> events;
  std::vector<std::pair<string, string>> sets;
  string saveKey;
  bool lines = false;
  string framesPng;
  string wav;
  string pro;
  bool bench = false;
  string record;
  string play;
  string trace;
  uInt32 traceFrom = 0;
  uInt32 traceFrames = UINT32_MAX;
  std::vector<string> traceSymbols;
  string rom;
};

void usage(std::ostream& out)
{
  out << "usage: vcsplay-run [--frames N] [--cpu high|low] [--type TYPE] [--seed N] [--png FILE]\n"
         "                   [--save-state FILE] [--load-state FILE]\n"
         "                   [--event FRAME:ID:VALUE]... [--set KEY=VALUE]...\n"
         "                   [--savekey FILE]\n"
         "                   [--lines] [--frames-png DIR] [--bench] [--pro FILE]\n"
         "                   [--record MOVIE | --play MOVIE]\n"
         "                   [--trace FILE [--trace-from FRAME] [--trace-frames N]\n"
         "                    [--trace-symbols FILE.sym|FILE.lst]...] ROM\n"
         "--cpu low runs the faster interpreter, which leaves out the dummy bus accesses\n"
         "(the extra reads and writes of some instructions): a program that reads hot\n"
         "spots or floating TIA bits through them runs differently under it, by design.\n"
         "--wav FILE writes the sound the player would play (frames shown at 60 per second,\n"
         "a 48 kHz device taking \"fragsize\" frames a request, the player's default volume).\n"
         "ROM may be a Moviecart movie (.mvc): it plays from its file, as long as it is.\n";
  out << "types (--type; without it the image's size and marks decide):";
  for(const string& t : Cartridge::typeNames())
    out << " " << t;
  out << "\n";
}

bool parseUnsigned(const char* text, uInt32& value)
{
  if(!text || !*text || *text == '-' || *text == '+')
    return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(text, &end, 0);
  if(*end != '\0' || errno != 0 || v > UINT32_MAX)
    return false;
  value = uInt32(v);
  return true;
}

// Returns 0 on success, the exit status otherwise (after printing one line).
int parseOptions(int argc, char* argv[], Options& opt)
{
  for(int i = 1; i < argc; ++i)
  {
    const string arg = argv[i];
    auto value = [&](const char* name) -> const char* {
      if(i + 1 >= argc)
      {
        std::cerr << "ERROR: " << name << " needs a value" << std::endl;
        return nullptr;
      }
      return argv[++i];
    };
    // A file or directory name: an empty one would silently skip the output or input.
    auto path = [&](const char* name) -> const char* {
      const char* v = value(name);
      if(v && !*v)
      {
        std::cerr << "ERROR: " << name << " needs a file name, not an empty one" << std::endl;
        return nullptr;
      }
      return v;
    };
    if(arg == "--frames")
    {
      const char* v = value("--frames");
      if(!v || !parseUnsigned(v, opt.frames))
      {
        if(v) std::cerr << "ERROR: bad frame count '" << v << "'" << std::endl;
        return 2;
      }
    }
    else if(arg == "--record" || arg == "--play")
    {
      const char* v = value(arg.c_str());
      if(!v) return 2;
      (arg == "--record" ? opt.record : opt.play) = v;
      if(!opt.record.empty() && !opt.play.empty())
      {
        std::cerr << "ERROR: --record and --play do not go together" << std::endl;
        return 2;
      }
    }
    else if(arg == "--cpu")
    {
      const char* v = value("--cpu");
      if(!v) return 2;
      opt.cpu = v;
      if(opt.cpu != "high" && opt.cpu != "low")
      {
        std::cerr << "ERROR: --cpu must be high or low, not '" << v << "'" << std::endl;
        return 2;
      }
    }
    else if(arg == "--type")
    {
      const char* v = value("--type");
      if(!v) return 2;
      opt.type = v;
    }
    else if(arg == "--seed")
    {
      const char* v = value("--seed");
      if(!v || !parseUnsigned(v, opt.seed))
      {
        if(v) std::cerr << "ERROR: bad seed '" << v << "'" << std::endl;
        return 2;
      }
    }
    else if(arg == "--png")
    {
      const char* v = path("--png");
      if(!v) return 2;
      opt.png = v;
    }
    else if(arg == "--save-state")
    {
      const char* v = path("--save-state");
      if(!v) return 2;
      opt.saveState = v;
    }
    else if(arg == "--load-state")
    {
      const char* v = path("--load-state");
      if(!v) return 2;
      opt.loadState = v;
    }
    else if(arg == "--event")
    {
      const char* v = value("--event");
      if(!v) return 2;
      EventStreamer::Entry e;
      if(!EventStreamer::parseEntry(v, e))
      {
        std::cerr << "ERROR: bad event '" << v << "' (want FRAME:ID:VALUE, ID 0.."
                  << Event::kNumTypes - 1 << ")" << std::endl;
        return 2;
      }
      opt.events.push_back(e);
    }
    else if(arg == "--set")
    {
      const char* v = value("--set");
      if(!v) return 2;
      const string text = v;
      const string::size_type eq = text.find('=');
      if(eq == string::npos || eq == 0)
      {
        std::cerr << "ERROR: bad setting '" << text << "' (want KEY=VALUE)" << std::endl;
        return 2;
      }
      opt.sets.emplace_back(text.substr(0, eq), text.substr(eq + 1));
    }
    else if(arg == "--savekey")
    {
      const char* v = value("--savekey");
      if(!v) return 2;
      opt.saveKey = v;
    }
    else if(arg == "--lines")
      opt.lines = true;
    else if(arg == "--frames-png")
    {
      const char* v = path("--frames-png");
      if(!v) return 2;
      opt.framesPng = v;
    }
    else if(arg == "--wav")
    {
      const char* v = value("--wav");
      if(!v) return 2;
      opt.wav = v;
    }
    else if(arg == "--bench")
      opt.bench = true;
    else if(arg == "--pro")
    {
      const char* v = value("--pro");
      if(!v) return 2;
      opt.pro = v;
    }
    else if(arg == "--trace")
    {
      const char* v = value("--trace");
      if(!v) return 2;
      opt.trace = v;
    }
    else if(arg == "--trace-symbols")
    {
      const char* v = value("--trace-symbols");
      if(!v) return 2;
      opt.traceSymbols.push_back(v);
    }
    else if(arg == "--trace-from" || arg == "--trace-frames")
    {
      const char* v = value(arg.c_str());
      uInt32& target = arg == "--trace-from" ? opt.traceFrom : opt.traceFrames;
      if(!v || !parseUnsigned(v, target))
      {
        if(v) std::cerr << "ERROR: bad frame number for " << arg << " '" << v << "'" << std::endl;
        return 2;
      }
    }
    else if(arg == "--help" || arg == "-h")
    {
      usage(std::cout);
      return -1;
    }
    else if(!arg.empty() && arg[0] == '-' && arg != "-")
    {
      std::cerr << "ERROR: unknown option '" << arg << "'" << std::endl;
      return 2;
    }
    else if(opt.rom.empty())
      opt.rom = arg;
    else
    {
      std::cerr << "ERROR: more than one ROM given ('" << opt.rom << "', '" << arg << "')" << std::endl;
      return 2;
    }
  }
  if(opt.trace.empty() && (opt.traceFrom != 0 || opt.traceFrames != UINT32_MAX || !opt.traceSymbols.empty()))
  {
    std::cerr << "ERROR: --trace-from, --trace-frames and --trace-symbols need --trace FILE" << std::endl;
    return 2;
  }
  if(opt.rom.empty())
  {
    std::cerr << "ERROR: no ROM given" << std::endl;
    usage(std::cerr);
    return 2;
  }
  return 0;
}

int run(Options opt)
{
  // A movie played says how the run is made.
  InputMovie movie;
  if(!opt.play.empty())
  {
    string error;
    if(!movie.load(opt.play, error))
    {
      std::cerr << "ERROR: " << error << std::endl;
      return 2;
    }
    opt.cpu = movie.header().cpu;
    opt.type = movie.header().type;
    opt.seed = movie.header().seed;
    opt.frames = movie.header().frames;
    opt.events.clear();
    if(!opt.loadState.empty())
    {
      std::cerr << "ERROR: --load-state and --play do not go together (the movie says where it starts)"
                << std::endl;
      return 2;
    }
  }
  RandomSource::setSeed(opt.seed);

  HostSession session(new OSystemHeadless(opt.wav.empty() ? nullptr : makeStreamSound));
  OSystem& osystem = session.host();
  Settings& settings = session.settings();
  EventHandler& eventHandler = session.eventHandler();
  settings.setString("cpu", opt.cpu);
  settings.setString("type", opt.type);
  settings.setString("savekey", opt.saveKey);
  // A property is carried to the console by the setting of its name.
  for(const auto& kv : opt.sets)
  {
    if(!Console::overridesProperty(kv.first) && settings.getInternalPos(kv.first) < 0)
    {
      std::cerr << "ERROR: '" << kv.first << "' is neither a game property nor a setting" << std::endl;
      return 2;
    }
    settings.setString(kv.first, kv.second);
  }
  if(!opt.framesPng.empty() && mkdir(opt.framesPng.c_str(), 0777) != 0 && errno != EEXIST)
  {
    std::cerr << "ERROR: couldn't make the directory '" << opt.framesPng << "': "
              << std::strerror(errno) << std::endl;
    return 1;
  }

  if(!opt.pro.empty())
  {
    string why;
    const int fd = RegularFile::open(opt.pro, &why);
    if(fd < 0)
    {
      std::cerr << "ERROR: game records '" << opt.pro << "' cannot be read: " << why << std::endl;
      return 1;
    }
    ::close(fd);
    session.propertiesSet().readFile(opt.pro, false);
  }

  if(!opt.wav.empty())
  {
    const int fragsize = settings.getInt("fragsize");
    gWavFragment = fragsize > 0 ? uInt32(std::min(fragsize, 32768)) : 512;
  }
  if(!session.openOutputs())
  {
    std::cerr << "ERROR: Couldn't set up display." << std::endl;
    return 1;
  }

  // createConsole reports why it failed (unreadable file, unknown type...).
  if(!osystem.createConsole(opt.rom))
    return 1;
  Console& console = osystem.console();

  // A movie starts as the program starts a game it loads: with one more reset (a movie
  // of an older runner says it has none); a recording from a saved state keeps the state.
  if(!opt.record.empty() || (!opt.play.empty() && movie.header().reset))
    console.system().reset();

  if(!opt.loadState.empty() && !osystem.loadState(opt.loadState))
  {
    std::cerr << "ERROR: state file '" << opt.loadState << "' could not be loaded "
                 "(missing, of another game, or corrupt)" << std::endl;
    return 1;
  }

  EventStreamer& streamer = eventHandler.eventStreamer();
  for(const EventStreamer::Entry& e : opt.events)
    streamer.addPlayback(e);
  const string& md5 = console.properties().get(Properties::Cartridge_MD5);
  if(!opt.play.empty() && md5 != movie.header().md5)
  {
    std::cerr << "ERROR: movie '" << opt.play << "' is of another game (" << movie.header().md5
              << ", this ROM is " << md5 << ")" << std::endl;
    return 2;
  }
  if(!opt.play.empty() && !movie.header().state.empty() && !StateHistory::restore(console, movie.header().state))
  {
    std::cerr << "ERROR: movie '" << opt.play << "': its start state cannot be loaded" << std::endl;
    return 2;
  }
  if(!opt.record.empty())
  {
    InputMovie::Header header;
    header.md5 = md5;
    header.cpu = opt.cpu;
    header.type = opt.type;
    header.seed = opt.seed;
    header.reset = true;
    if(!opt.loadState.empty() && !StateHistory::capture(console, header.state))
    {
      std::cerr << "ERROR: the state loaded cannot be kept in the movie" << std::endl;
      return 1;
    }
    movie.startRecording(header);
  }
  string mismatch;

  std::unique_ptr<PacedCapture> capture;
  if(!opt.wav.empty())
    capture.reset(new PacedCapture(static_cast<StreamSound&>(osystem.sound()),
                                   kWavFramesPerSecond, gWavFragment));

  MediaSource& media = console.mediaSource();
  TIA* tia = dynamic_cast<TIA*>(&media);
  const uInt32 width = media.width(), height = media.height();
  Event& event = eventHandler.event();
  // Line counts of the frames run, as (count, lines) runs.
  std::vector<std::pair<uInt32, Int32>> lineRuns;
  // The trace: the traced frames step instruction by instruction; with a trace asked
  // for, the others run through the stepper too, so its cycle count covers them.
  FileReplacer traceFile;
  std::unique_ptr<ConsoleStepper> stepper;
  SymbolTable symbols;
  for(const string& file : opt.traceSymbols)
  {
    string error;
    if(!symbols.load(file, error))
    {
      std::cerr << "ERROR: --trace-symbols: " << error << std::endl;
      return 2;
    }
  }
  if(!opt.trace.empty())
  {
    if(!tia || !traceFile.open(opt.trace) || !traceFile.stream())
    {
      std::cerr << "ERROR: couldn't write the trace '" << opt.trace << "'" << std::endl;
      return 1;
    }
    stepper.reset(new ConsoleStepper(console));
    std::fprintf(traceFile.stream(), "%s\n", TraceWriter::header().c_str());
  }
  auto start = std::chrono::steady_clock::now();
  for(uInt32 f = 0; f < opt.frames; ++f)
  {
    streamer.frame(event);
    if(!opt.play.empty())
      movie.playInput(f, event);
    if(!opt.record.empty())
      movie.recordInput(f, event);
    if(!stepper)
      media.emulateFrame();
    else if(f >= opt.traceFrom && f - opt.traceFrom < opt.traceFrames)
    {
      std::FILE* out = traceFile.stream();
      do
      {
        stepper->openRun();
        std::fprintf(out, "%s\n", TraceWriter::line(*stepper, symbols).c_str());
      }
      while(!stepper->step());
    }
    else
      stepper->finishFrame();
    if(capture)
      capture->frameShown();
    if(!opt.record.empty() || !opt.play.empty())
    {
      const string picture = md5Hex(media.currentFrame(), std::size_t(width) * height);
      string error;
      if(!opt.record.empty())
        movie.recordFrame(f, picture);
      else if(!movie.checkFrame(f, picture, error) && mismatch.empty())
        mismatch = error;
    }
    osystem.frameDone();
    if(opt.lines && tia && !tia->frameInProgress())
    {
      if(!lineRuns.empty() && lineRuns.back().second == tia->lastFrameLines())
        ++lineRuns.back().first;
      else
        lineRuns.emplace_back(1, tia->lastFrameLines());
    }
    if(!opt.framesPng.empty())
    {
      char name[32];
      std::snprintf(name, sizeof(name), "/frame-%05u.png", unsigned(f));
      const string path = opt.framesPng + name;
      string error;
      if(!PngWriter::writeFrame(path, media.currentFrame(), width, height, media.palette(), error))
      {
        std::cerr << "ERROR: couldn't write '" << path << "': " << error << std::endl;
        return 1;
      }
    }
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::cout << "type: " << console.cartridge().typeName() << "\n"
            << "controllers: "
            << ControllerPorts::kindName(console.controller(Controller::Left).type())
            << " "
            << ControllerPorts::kindName(console.controller(Controller::Right).type())
            << "\n"
            << "format: " << console.properties().get(Properties::Display_Format) << "\n"
            << "md5: " << console.properties().get(Properties::Cartridge_MD5) << "\n"
            << "frames: " << opt.frames << "\n"
            << "frame-md5: " << md5Hex(media.currentFrame(), std::size_t(width) * height) << "\n";
  if(opt.lines)
  {
    std::cout << "lines:";
    for(const auto& run : lineRuns)
      std::cout << " " << run.first << "x" << run.second;
    std::cout << "\n";
  }
  if(!opt.play.empty())
    std::cout << "movie: " << movie.checkedFrames() << " frame hashes checked, "
              << (mismatch.empty() ? "all equal" : "a frame differs") << "\n";
  if(capture)
  {
    const SoundStream::Stats& st = static_cast<StreamSound&>(osystem.sound()).stream().stats();
    char line[256];
    std::snprintf(line, sizeof(line),
                  "sound: writes %llu late %llu skipped %llu catch-ups %u underruns %u "
                  "fill %.1f..%.1f ms\n",
                  (unsigned long long)st.writes, (unsigned long long)st.lateWrites,
                  (unsigned long long)st.skippedWrites, unsigned(st.catchUps),
                  unsigned(st.underruns), 1000 * st.minFill, 1000 * st.maxFill);
    std::cout << line;
  }
  if(opt.bench)
  {
    char fps[64];
    std::snprintf(fps, sizeof(fps), "%.0f", seconds > 0 ? opt.frames / seconds : 0.0);
    std::cout << "fps: " << fps << "\n";
  }
  std::cout.flush();

  if(!opt.png.empty())
  {
    string error;
    if(!PngWriter::writeFrame(opt.png, media.currentFrame(), width, height, media.palette(), error))
    {
      std::cerr << "ERROR: couldn't write '" << opt.png << "': " << error << std::endl;
      return 1;
    }
  }
  if(capture)
  {
    string error;
    if(!WavWriter::write(opt.wav, capture->samples(), kWavRate,
                         static_cast<StreamSound&>(osystem.sound()).stream().channels(), error))
    {
      std::cerr << "ERROR: couldn't write '" << opt.wav << "': " << error << std::endl;
      return 1;
    }
  }
  if(stepper && !traceFile.commit())
  {
    std::cerr << "ERROR: couldn't write the trace '" << opt.trace << "'" << std::endl;
    return 1;
  }
  if(!opt.saveState.empty() && !osystem.saveState(opt.saveState))
  {
    std::cerr << "ERROR: couldn't save state to '" << opt.saveState << "'" << std::endl;
    return 1;
  }
  if(!opt.record.empty())
  {
    string error;
    if(!movie.save(opt.record, opt.frames, error))
    {
      std::cerr << "ERROR: " << error << std::endl;
      return 1;
    }
  }
  if(!mismatch.empty())
  {
    std::cerr << "ERROR: movie '" << opt.play << "': " << mismatch << std::endl;
    return 3;
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
  Options opt;
  int status = parseOptions(argc, argv, opt);
  if(status != 0)
    return status < 0 ? 0 : status;
  return run(opt);
}
