/*
 * Implements the plain functions through which the frontend drives the emulator, plus the start-up
 * that creates the host session and runs the main loop. The session and its host sit in two
 * globals, which vcs_start_session fills and vcs_shutdown clears; the functions in between look
 * them up at each call and give a failure value, or do nothing, when the console they need is
 * absent. An input movie is handed over before core_main and passes through three stages there:
 * prepared before the game loads, started once it is loaded, finished after the main loop. The
 * same functions reach the frontend as a table of pointers.
 */
#include "bridge.hpp"

#include "Cartridge.hpp"
#include "Cartridge.hpp"
#include "Console.hpp"
#include "Event.hpp"
#include "EventHandler.hpp"
#include "FrameBuffer.hpp"
#include "HostSession.hpp"
#include "OSystemPSP.hpp"
#include "PropertiesSet.hpp"
#include "Settings.hpp"
#include "Sound.hpp"
#include "System.hpp"
#include "InputMovie.hpp"
#include "StateHistory.hpp"
#include "Properties.hpp"
#include "RandomSource.hpp"
#include "UserRecordFile.hpp"
#include "core_port.hpp"
#include "frontend.hpp"

#include <SDL.h>

#include <cstdio>
#include <iostream>
#include <vector>
#include <vector>

// Points at the host that gSession owns, so it is never deleted here; vcs_shutdown sets both to
// null together.
OSystemPSP* gOSystem = nullptr;

namespace {

// Owns gOSystem and the services built beside it.
HostSession* gSession = nullptr;

// The console the bridge may work on: present and assembled.
Console* currentConsole()
{
  if(!gOSystem || !gOSystem->hasConsole())
    return nullptr;
  // console() yields a reference, so hasConsole() has to be asked first. A console that exists but
  // is not assembled counts as none for the callers.
  Console& console = gOSystem->console();
  return console.isAssembled() ? &console : nullptr;
}

bool validEvent(int event)
{
  return Event::isValid(event);
}

// The player's own game records: the "pro" setting, by default user.pro in the home
// directory (where the Cartridge screen saves them).
string userRecordsFile()
{
  // Without a host the setting reads as empty, which leads to the same default path as an unset
  // "pro".
  const string pro = gOSystem ? gOSystem->settings().getString("pro") : string();
  return pro.empty() ? string(frontend_settings.home_dir) + "/user.pro" : pro;
}

// Copies text into a fixed field of a GameRecord. snprintf ends the result with a zero and cuts
// what does not fit: a field of 8 bytes keeps at most 7 characters.
void copyText(char* out, std::size_t size, const string& text)
{
  std::snprintf(out, size, "%s", text.c_str());
}

// The keys the Cartridge screen edits, which its record states.
constexpr uInt32 kRecordKeys =
  1u << Properties::Cartridge_Type | 1u << Properties::Controller_Left |
  1u << Properties::Controller_Right | 1u << Properties::Display_Format |
  1u << Properties::Display_XStart | 1u << Properties::Display_Width |
  1u << Properties::Display_YStart | 1u << Properties::Display_Height;

}  // namespace

namespace {

// Paths set by vcs_set_movie; an empty one means that the feature is not asked for.
std::string gMovieRecord, gMoviePlay, gStartState;
// The frame buffer is given a pointer to this object while a movie runs, so it has to outlive the
// main loop; finish_movie detaches it.
InputMovie gMovie;

// Before the launch game loads: a movie to play says how the machine is made (its
// interpreter, scheme and power-on seed); a recording fixes the seed and notes them.
bool prepare_movie(Settings& settings)
{
  if(!gMoviePlay.empty())
  {
    string error;
    if(!gMovie.load(gMoviePlay, error))
    {
      std::cerr << "ERROR: " << error << "\n";
      return false;
    }
    // These have to be in place before frontend_load_launch_rom makes the console, or the machine
    // would be built from the player's own settings.
    settings.setString("cpu", gMovie.header().cpu);
    settings.setString("type", gMovie.header().type);
    RandomSource::setSeed(gMovie.header().seed);
  }
  else if(!gMovieRecord.empty())
    RandomSource::setSeed(RandomSource::seed());
  return true;
}

// Once the launch game runs: the movie starts with its first frame.
bool start_movie(Settings& settings)
{
  // The MD5 stays empty without a console, so a movie that names a game is then refused by the
  // comparison below.
  Console* console = currentConsole();
  const string md5 = console ? console->properties().get(Properties::Cartridge_MD5) : string();
  if(!gMoviePlay.empty())
  {
    if(md5 != gMovie.header().md5)
    {
      std::cerr << "ERROR: movie '" << gMoviePlay << "' is of another game (" << gMovie.header().md5
                << ", this ROM is " << md5 << ")\n";
      return false;
    }
    // The program resets a game once more after loading it; a movie that starts
    // without that reset runs only in vcsplay-run.
    if(!gMovie.header().reset)
    {
      std::cerr << "ERROR: movie '" << gMoviePlay << "' starts without the reset after the game "
                   "loads (recorded by an older vcsplay-run); play it with vcsplay-run\n";
      return false;
    }
    // By now core_main has loaded any state named at launch; a state held in the movie is restored
    // after it and so decides where playback begins.
    if(!gMovie.header().state.empty() && !StateHistory::restore(*console, gMovie.header().state))
    {
      std::cerr << "ERROR: movie '" << gMoviePlay << "': its start state cannot be loaded\n";
      return false;
    }
    // The flag tells the two uses apart: false plays gMovie back, true (below) records into it.
    gOSystem->frameBuffer().setMovie(&gMovie, false);
  }
  else if(!gMovieRecord.empty())
  {
    InputMovie::Header header;
    header.md5 = md5;
    // Anything but "low" runs the exact interpreter (Console).
    header.cpu = settings.getString("cpu") == "low" ? "low" : "high";
    header.type = settings.getString("type");
    header.seed = RandomSource::seed();
    header.reset = true;   // loading a game resets it once more (load_rom_file)
    // The state named at launch is already loaded, so capturing the machine here puts that
    // starting point into the movie itself, and playback does not need the state file.
    if(!gStartState.empty() && !StateHistory::capture(*console, header.state))
    {
      std::cerr << "ERROR: the state loaded cannot be kept in the movie\n";
      return false;
    }
    // The header has to be complete at this point, start state included, because recording begins
    // from it.
    gMovie.startRecording(header);
    gOSystem->frameBuffer().setMovie(&gMovie, true);
  }
  return true;
}

// After the main loop: the recording written, or the playback's verdict.
int finish_movie()
{
  // The frame count and any mismatch are read from the frame buffer, so this must run before
  // vcs_shutdown.
  FrameBuffer& fb = gOSystem->frameBuffer();
  // Ends as 0 for a good run, 1 when the recording could not be written, 3 when playback differed
  // from the recorded frames.
  int status = 0;
  if(!gMovieRecord.empty())
  {
    string error;
    if(!gMovie.save(gMovieRecord, fb.movieFrames(), error))
    {
      std::cerr << "ERROR: " << error << "\n";
      status = 1;
    }
    else
      std::cerr << "Movie: " << fb.movieFrames() << " frames recorded into '" << gMovieRecord << "'\n";
  }
  else if(!gMoviePlay.empty())
  {
    if(!fb.movieMismatch().empty())
    {
      std::cerr << "ERROR: movie '" << gMoviePlay << "': " << fb.movieMismatch() << "\n";
      status = 3;
    }
    else
      std::cerr << "Movie: " << fb.movieFrames() << " frames played, " << gMovie.checkedFrames()
                << " frame hashes equal\n";
  }
  fb.setMovie(nullptr, false);
  return status;
}

}  // namespace

// Only stores the three paths; core_main reads them, so call this first.
void vcs_set_movie(const std::string& record, const std::string& play, const std::string& state)
{
  gMovieRecord = record;
  gMoviePlay = play;
  gStartState = state;
}

int core_main(int argc, char* argv[])
{
  (void)argc;
  (void)argv;

  HostSession& session = vcs_start_session();
  PropertiesSet& propertiesSet = session.propertiesSet();
  const string pro = userRecordsFile();
  // Puts the resolved path back into the settings, so the default is written out there when "pro"
  // was empty.
  session.settings().setString("pro", pro);
  std::cerr << "User game properties: '" << pro << "'\n";
  propertiesSet.readFile(pro, false);

  // Each start-up step below runs only while this is still 0, so the first failure skips the main
  // loop but still reaches vcs_shutdown.
  int status = 0;
  const bool movie = !gMovieRecord.empty() || !gMoviePlay.empty();
  if(session.openOutputs())
  {
    // The game named on the command line, else (or when it cannot be loaded) the bundled
    // one; a movie is only of the game named.
    if(movie && !prepare_movie(session.settings()))
      status = 2;
    else if(!frontend_load_launch_rom())
    {
      // A movie fits one game only, so the bundled game is no substitute here.
      if(movie)
        status = 2;
      else
        gOSystem->createConsole("./default.bin");
    }
    // The game named starts from a saved state when one is given (a movie recorded
    // from it keeps it); one that cannot be loaded ends the start.
    if(status == 0 && !gStartState.empty() && !gOSystem->loadState(gStartState))
    {
      std::cerr << "ERROR: state file '" << gStartState << "' could not be loaded "
                   "(missing, of another game, or corrupt)\n";
      status = 2;
    }
    // Comes after the state is loaded, since a recording captures the machine as it stands now.
    if(status == 0 && movie && !start_movie(session.settings()))
      status = 2;
    if(status == 0)
    {
      gOSystem->mainLoop();
      if(movie)
        status = finish_movie();
    }
  }
  else
    std::cerr << "ERROR: Couldn't set up display.\n";

  vcs_shutdown();
  return status;
}

HostSession& vcs_start_session()
{
  // The old session goes while gOSystem still points at its host; on the first start this deletes
  // null, which does nothing.
  delete gSession;
  gOSystem = new OSystemPSP();
  gSession = new HostSession(gOSystem);
  install_bridge_port();
  return *gSession;
}

void install_bridge_port()
{
  // Zeroed first, so an entry of CorePort that is not assigned below is null rather than garbage.
  CorePort port = {};
  port.set_event = vcs_set_event;
  port.set_paddle_event = vcs_set_paddle_event;
  port.reset = vcs_reset;
  port.peek = vcs_peek;
  port.poke = vcs_poke;
  port.load_rom = vcs_load_rom;
  port.load_state = vcs_load_state;
  port.save_state = vcs_save_state;
  port.render_to_surface = vcs_render_to_surface;
  port.pause_sound = vcs_pause_sound;
  port.ram_addresses = vcs_ram_addresses;
  port.game_record = vcs_game_record;
  port.save_game_record = vcs_save_game_record;
  port.scheme_names = vcs_scheme_names;
  port.controller_type = vcs_controller_type;
  port.set_controller = vcs_set_controller;
  set_core_port(port);
}

void vcs_shutdown()
{
  delete gSession;
  gSession = nullptr;
  gOSystem = nullptr;
  if(SDL_WasInit(SDL_INIT_VIDEO))
    SDL_Quit();
}

void vcs_render_to_surface()
{
  // currentConsole() is tested first because it also covers a null gOSystem, which the next test
  // dereferences.
  if(!currentConsole() || !gOSystem->frameBufferPtr() || !backbuffer_surface())
    return;
  gOSystem->frameBuffer().drawScaled2x1(uInt32(backbuffer_pitch()), backbuffer_pixel(0, 0));
}

void vcs_reset()
{
  if(Console* console = currentConsole())
    console->system().reset();
}

void vcs_set_paddle_event(int event, int value)
{
  vcs_set_event(event, value);
}

void vcs_set_event(int event, int value)
{
  // An event number outside the valid range is dropped here, before it reaches the event table.
  if(!gOSystem || !gOSystem->eventHandlerPtr() || !validEvent(event))
    return;
  gOSystem->eventHandler().event().setEventValue(event, value);
}

// The output is zeroed before the console is looked up, so without one the caller reads 0 along
// with false.
bool vcs_peek(uint16_t address, uint8_t* value)
{
  if(!value)
    return false;
  *value = 0;
  Console* console = currentConsole();
  return console && console->system().rawPeek(address, *value);
}

bool vcs_poke(uint16_t address, uint8_t value)
{
  Console* console = currentConsole();
  return console && console->system().rawPoke(address, value);
}

bool vcs_load_rom(const char* path)
{
  return gOSystem && path && gOSystem->createConsole(path);
}

int vcs_load_state(const char* file)
{
  // Turns a bool into a status: 0 is success here, the opposite sense to vcs_load_rom.
  return (gOSystem && file && gOSystem->loadState(file)) ? 0 : 1;
}

int vcs_save_state(const char* file)
{
  return (gOSystem && file && gOSystem->saveState(file)) ? 0 : 1;
}

void vcs_pause_sound(bool paused)
{
  if(gOSystem && gOSystem->soundPtr())
    gOSystem->sound().pause(paused);
}

int vcs_ram_addresses(uint16_t* addresses, int max)
{
  Console* console = currentConsole();
  if(!console || !addresses || max <= 0)
    return 0;
  // Both the number written and the next free slot. The loop below offers 128 addresses, so with
  // max 100 it stops after $E3 and the cartridge scan adds nothing.
  int n = 0;
  // The RIOT's RAM; the bus shows it at eight places ($80, $180, ... $980 with A12 low).
  for(uInt32 a = 0x80; a <= 0xFF && n < max; ++a)
    addresses[n++] = uint16_t(a);
  // A cartridge's RAM: each byte at the first cartridge address whose page reads it
  // directly (its read port), so a byte seen through a write port or a mirror counts once.
  int size = 0;
  const uInt8* ram = console->cartridge().accessRam(size);
  if(!ram || size <= 0)
    return n;
  System& system = console->system();
  // One flag per byte of cartridge RAM, indexed by its offset from the start of that RAM.
  std::vector<bool> seen(std::size_t(size), false);
  for(uInt32 a = 0x1000; a <= 0x1FFF && n < max; ++a)
  {
    const PageAccess& page = system.getPageAccess(uInt16(a >> system.pageShift()));
    // A page without a direct read pointer gives no address to compare with the RAM, so it is
    // passed over.
    if(!page.directPeekBase)
      continue;
    // The high bits of the address pick the page and the low bits the byte in it: with 64-byte
    // pages, $1043 is page $41, offset 3.
    const uInt8* byte = page.directPeekBase + (a & system.pageMask());
    // Pages that read from elsewhere, such as ROM, fall outside the RAM's range. The range is
    // tested first, which keeps the index into the flags within bounds.
    if(byte < ram || byte >= ram + size || seen[std::size_t(byte - ram)])
      continue;
    seen[std::size_t(byte - ram)] = true;
    addresses[n++] = uint16_t(a);
  }
  return n;
}

bool vcs_game_record(GameRecord* record)
{
  Console* console = currentConsole();
  if(!console || !record)
    return false;
  const Properties& p = console->properties();
  copyText(record->md5, sizeof(record->md5), p.get(Properties::Cartridge_MD5));
  // The type is what the running cartridge reports, not the record's Cartridge_Type property; the
  // other fields come from the properties.
  copyText(record->type, sizeof(record->type), console->cartridge().typeName());
  copyText(record->left, sizeof(record->left), p.get(Properties::Controller_Left));
  copyText(record->right, sizeof(record->right), p.get(Properties::Controller_Right));
  copyText(record->format, sizeof(record->format), p.get(Properties::Display_Format));
  record->xstart = leadingDecimal(p.get(Properties::Display_XStart));
  record->width = leadingDecimal(p.get(Properties::Display_Width));
  record->ystart = leadingDecimal(p.get(Properties::Display_YStart));
  record->height = leadingDecimal(p.get(Properties::Display_Height));
  return true;
}

// Returns 0 when saved and rebuilt, 1 when nothing was saved, 2 when the record was saved but the
// console could not be rebuilt with it.
int vcs_save_game_record(const GameRecord* record)
{
  Console* console = currentConsole();
  if(!console || !record)
    return 1;
  // Works on a copy, so the properties outside kRecordKeys keep their values and the running
  // console's own are left alone if saving fails.
  Properties p = console->properties();
  p.set(Properties::Cartridge_Type, record->type);
  p.set(Properties::Controller_Left, record->left);
  p.set(Properties::Controller_Right, record->right);
  p.set(Properties::Display_Format, record->format);
  p.set(Properties::Display_XStart, std::to_string(record->xstart));
  p.set(Properties::Display_Width, std::to_string(record->width));
  p.set(Properties::Display_YStart, std::to_string(record->ystart));
  p.set(Properties::Display_Height, std::to_string(record->height));

  const string path = userRecordsFile();
  string error;
  std::vector<string> problems;
  // Problems are printed even when the save succeeds; they are warnings, and only the returned
  // flag decides the outcome.
  const bool saved = UserRecordFile::save(path, p, kRecordKeys, error, &problems);
  for(const string& line : problems)
    std::cerr << "WARNING: " << path << ": " << line << std::endl;
  if(!saved)
  {
    std::cerr << "ERROR: couldn't save the game record in " << path << ": " << error << std::endl;
    return 1;
  }
  // Follows the file, so a failed save leaves the session's records as they were. The same key
  // mask goes to both, which keeps them in step.
  gSession->propertiesSet().insertRecord(p, false, kRecordKeys);
  return gOSystem->rebuildConsole() ? 0 : 2;
}

int vcs_scheme_names(const char** names, int max)
{
  // Static because the caller receives pointers into these strings, which must stay valid after
  // the return.
  static const std::vector<string> ourNames = Cartridge::typeNames();
  int n = 0;
  for(const string& name : ourNames)
    if(n < max && names)
      names[n++] = name.c_str();
  // Counts the names written, not those that exist: names beyond max are left out, and a null
  // array gives 0.
  return n;
}
int vcs_controller_type(int port)
{
  Console* console = currentConsole();
  // Port 0 or 1 is cast straight to a Controller::Jack, so other numbers are refused first.
  if(!console || port < 0 || port > 1)
    return -1;
  return console->controller(Controller::Jack(port)).type();
}

bool vcs_set_controller(int port, const char* kind)
{
  Console* console = currentConsole();
  if(!console || port < 0 || port > 1 || !kind)
    return false;
  // An empty kind goes back to the controller the game's properties name for that port, which
  // undoes an earlier choice.
  string name = kind;
  if(name.empty())
    name = console->properties().get(port == 0 ? Properties::Controller_Left : Properties::Controller_Right);
  console->setController(Controller::Jack(port), name);
  return true;
}
