#include "LibretroCore.hpp"

#include "Cartridge.hpp"
#include "Console.hpp"
#include "EventHandler.hpp"
#include "FrameBuffer.hpp"
#include "HostSession.hpp"
#include "LibretroSound.hpp"
#include "M6532.hpp"
#include "MediaSource.hpp"
#include "OSystemHeadless.hpp"
#include "Properties.hpp"
#include "RandomSource.hpp"
#include "SaveKeyStore.hpp"
#include "Settings.hpp"
#include "System.hpp"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

Sound* makeSound(OSystem& host)
{
  return new LibretroSound(&host);
}

// The container around a state: magic, the machine's length, the machine, the input
// record's length, the input record, zeros up to the constant size.
constexpr char kStateMagic[4] = { 'V', 'C', 'S', 'R' };
constexpr std::size_t kStateHeader = 12;
// Room for a state that grows while the game runs (none of the schemes' records does
// today; a frontend sizes its rewind buffer once).
constexpr std::size_t kStateSlack = 256;
// Where cartridge RAM appears in the memory map: above the 8 KiB bus, as a space of
// its own (each scheme puts its RAM at other bus addresses, often split into a read
// and a write port).
constexpr std::size_t kCartRamMapStart = 0x10000;

void putU32(uInt8* p, uInt32 v)
{
  for(int i = 0; i < 4; ++i)
    p[i] = uInt8(v >> (8 * i));
}

uInt32 getU32(const uInt8* p)
{
  return uInt32(p[0]) | (uInt32(p[1]) << 8) | (uInt32(p[2]) << 16) | (uInt32(p[3]) << 24);
}

const retro_controller_description ourPortTypes[] = {
  { "Auto (the game's controller)", LibretroInput::kAuto },
  { "Joystick", LibretroInput::kJoystick },
  { "Paddles", LibretroInput::kPaddles },
  { "Keypad", LibretroInput::kKeypad },
  { "Driving controller", LibretroInput::kDriving },
  { "Booster grip", LibretroInput::kBooster },
  { "Genesis pad", LibretroInput::kGenesis },
  { "SaveKey", LibretroInput::kSaveKey },
};
const retro_controller_info ourPorts[] = {
  { ourPortTypes, sizeof(ourPortTypes) / sizeof(ourPortTypes[0]) },
  { ourPortTypes, sizeof(ourPortTypes) / sizeof(ourPortTypes[0]) },
  { nullptr, 0 },
};

// One hexadecimal field of a cheat code, at most `max`.
bool parseHex(const string& text, unsigned max, unsigned& out)
{
  if(text.empty() || text.size() > 4)
    return false;
  unsigned v = 0;
  for(char c : text)
  {
    if(!std::isxdigit(static_cast<unsigned char>(c)))
      return false;
    v = v * 16 + unsigned(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
  }
  if(v > max)
    return false;
  out = v;
  return true;
}

}  // namespace

LibretroCore::LibretroCore(const Callbacks& callbacks)
  : myCallbacks(callbacks),
    myDevice{ LibretroInput::kAuto, LibretroInput::kAuto },
    myXrgb(true),
    myWidth(0),
    myHeight(0),
    myStateSize(0)
{
}

LibretroCore::~LibretroCore()
{
  unload();
}

void LibretroCore::announce(retro_environment_t environment)
{
  LibretroOptions::announce(environment);
  environment(RETRO_ENVIRONMENT_SET_CONTROLLER_INFO, const_cast<retro_controller_info*>(ourPorts));
  bool noGame = false;
  environment(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &noGame);
}

bool LibretroCore::isLoaded() const
{
  return console() != nullptr;
}

Console* LibretroCore::console() const
{
  return mySession ? mySession->host().consolePtr() : nullptr;
}

LibretroSound& LibretroCore::sound() const
{
  return static_cast<LibretroSound&>(mySession->host().sound());
}

bool LibretroCore::load(const retro_game_info* game)
{
  unload();
  if(!game || (!game->data && !game->path))
    return false;
  myName = game->path ? game->path : "game.bin";
  if(game->data)
  {
    const uInt8* bytes = static_cast<const uInt8*>(game->data);
    myContent.assign(bytes, bytes + game->size);
  }
  else
  {
    // A frontend that passes only the path (need_fullpath): the file is read as the
    // program reads it, ZIP included.
    myContent.clear();
  }

  retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
  myXrgb = myCallbacks.environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format);
  if(!myXrgb)
  {
    format = RETRO_PIXEL_FORMAT_RGB565;
    if(!myCallbacks.environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format))
    {
      std::cerr << "ERROR: the frontend takes neither XRGB8888 nor RGB565 pictures" << std::endl;
      return false;
    }
  }

  mySession.reset(new HostSession(new OSystemHeadless(makeSound)));
  if(!mySession->openOutputs(true))
  {
    std::cerr << "ERROR: Couldn't set up the frame buffer" << std::endl;
    mySession.reset();
    return false;
  }
  myOptions = LibretroOptions::read(myCallbacks.environment);
  applyOptions(myOptions, true);
  if(!build(false))
  {
    mySession.reset();
    return false;
  }

  // The largest state this game writes, plus room, fixed for the whole run.
  string machine;
  Serializer input;
  input.openMemory();
  myStateSize = 0;
  if(saveMachine(machine) && myInput.save(input))
    myStateSize = kStateHeader + machine.size() + input.data().size() + kStateSlack;
  announceGame();
  return true;
}

void LibretroCore::unload()
{
  if(mySession)
    mySession->close();
  mySession.reset();
  myCheats.clear();
  myMemoryMap.clear();
  myStateSize = 0;
}

void LibretroCore::applyOptions(const LibretroOptions::Values& values, bool initial)
{
  Settings& settings = mySession->settings();
  // The TIA takes its palette when it is made: a new palette rebuilds the machine too,
  // with its state; only a new TV format starts the game again.
  const bool rebuild = !initial && (values.format != myOptions.format || values.cpu != myOptions.cpu ||
                                    values.swapPorts != myOptions.swapPorts ||
                                    values.palette != myOptions.palette);
  const bool keepState = values.format == myOptions.format;
  myOptions = values;
  settings.setString("palette", values.palette);
  settings.setString("format", values.format);
  settings.setString("cpu", values.cpu);
  settings.setString("sp", values.swapPorts);
  myInput.setSensitivity(values.sensitivity);
  if(initial)
    return;
  if(rebuild)
  {
    build(keepState);
    announceGame();
  }
}

bool LibretroCore::build(bool keepState)
{
  Settings& settings = mySession->settings();
  settings.setString("lc", LibretroInput::controllerKind(myDevice[0]));
  settings.setString("rc", LibretroInput::controllerKind(myDevice[1]));

  string state;
  if(keepState && !saveMachine(state))
    state.clear();

  OSystem& host = mySession->host();
  RandomSource::setSeed(kSeed);
  const bool built = myContent.empty() ? host.createConsole(myName)
                                       : host.createConsole(myName, myContent.data(), uInt32(myContent.size()));
  if(!built)
    return false;
  Console& c = *console();
  if(!state.empty())
  {
    Deserializer in;
    in.openMemory(state);
    const string& md5 = c.properties().get(Properties::Cartridge_MD5);
    if(!c.system().loadState(md5, in))
      std::cerr << "WARNING: the game restarts: its state did not fit the rebuilt machine" << std::endl;
  }
  retro_system_av_info av;
  avInfo(av);
  sound().setShownRate(av.timing.fps);

  const Properties& props = c.properties();
  for(int port = 0; port < 2; ++port)
  {
    Controller& controller = c.controller(port == 0 ? Controller::Left : Controller::Right);
    myInput.plug(port, controller.type(), controller.jack());
  }
  if(!keepState)
    myInput.reset(props.get(Properties::Console_LeftDifficulty) == "A",
                  props.get(Properties::Console_RightDifficulty) == "A",
                  props.get(Properties::Console_TelevisionType) == "COLOR");

  MediaSource& media = c.mediaSource();
  myWidth = media.width();
  myHeight = media.height();
  myPicture.assign(std::size_t(myWidth) * myHeight, 0);
  myPicture565.assign(myXrgb ? 0 : std::size_t(myWidth) * myHeight, 0);
  return true;
}

void LibretroCore::announceGame()
{
  Console* c = console();
  if(!c)
    return;
  // Input descriptors for the ports as they are now.
  static const struct { unsigned id; const char* text; } kPanel[] = {
    { RETRO_DEVICE_ID_JOYPAD_SELECT, "Game Select" }, { RETRO_DEVICE_ID_JOYPAD_START, "Game Reset" },
    { RETRO_DEVICE_ID_JOYPAD_L2, "Left Difficulty A/B" }, { RETRO_DEVICE_ID_JOYPAD_R2, "Right Difficulty A/B" },
    { RETRO_DEVICE_ID_JOYPAD_R3, "Colour / B&W" },
  };
  std::vector<retro_input_descriptor> desc;
  for(unsigned port = 0; port < 2; ++port)
  {
    desc.push_back({ port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_UP, "Up" });
    desc.push_back({ port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_DOWN, "Down" });
    desc.push_back({ port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Left" });
    desc.push_back({ port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Right" });
    desc.push_back({ port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_B, "Fire" });
    desc.push_back({ port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "Fire (second paddle, grip trigger, Genesis C)" });
    desc.push_back({ port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_Y, "Grip booster" });
    desc.push_back({ port, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X, "Paddle / wheel" });
    desc.push_back({ port, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_RIGHT, RETRO_DEVICE_ID_ANALOG_X, "Second paddle" });
  }
  for(const auto& p : kPanel)
    desc.push_back({ 0, RETRO_DEVICE_JOYPAD, 0, p.id, p.text });
  desc.push_back({ 0, 0, 0, 0, nullptr });
  myCallbacks.environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, desc.data());

  // RIOT RAM at its bus address (and the mirror in the stack page the 6507 sees), and
  // the cartridge's RAM in a space of its own, so cheat and achievement tools find them.
  myMemoryMap.clear();
  int size = 0;
  if(const uInt8* ram = c->riot().accessRam(size))
  {
    retro_memory_descriptor d = {};
    d.flags = RETRO_MEMDESC_SYSTEM_RAM;
    d.ptr = const_cast<uInt8*>(ram);
    d.start = 0x80;
    d.len = std::size_t(size);
    d.addrspace = "RIOT";
    myMemoryMap.push_back(d);
  }
  size = 0;
  if(const uInt8* ram = c->cartridge().accessRam(size))
    if(size > 0)
    {
      retro_memory_descriptor d = {};
      d.ptr = const_cast<uInt8*>(ram);
      d.start = kCartRamMapStart;
      d.len = std::size_t(size);
      d.addrspace = "CART";
      myMemoryMap.push_back(d);
    }
  retro_memory_map map = { myMemoryMap.data(), unsigned(myMemoryMap.size()) };
  myCallbacks.environment(RETRO_ENVIRONMENT_SET_MEMORY_MAPS, &map);
}

void LibretroCore::avInfo(retro_system_av_info& info) const
{
  std::memset(&info, 0, sizeof(info));
  const bool pal = region() == RETRO_REGION_PAL;
  const double clock = pal ? kPalClock : kNtscClock;
  // 228 colour clocks a line; 262 lines an NTSC frame, 312 a PAL one.
  info.timing.fps = clock / (228.0 * (pal ? 312 : 262));
  info.timing.sample_rate = LibretroSound::kOutputRate;
  info.geometry.base_width = info.geometry.max_width = myWidth ? myWidth : 160;
  info.geometry.base_height = info.geometry.max_height = myHeight ? myHeight : 210;
  // A TIA pixel is one colour clock wide and one (non-interlaced) line high: 12/7 as
  // wide as high on NTSC (square pixels at 6.136 MHz for 240 lines), 2.079 on PAL
  // (7.375 MHz for 288 lines).
  const double pixelAspect = pal ? 7.375e6 / clock : 6.136364e6 / clock;
  info.geometry.aspect_ratio =
    float(pixelAspect * info.geometry.base_width / info.geometry.base_height);
}

unsigned LibretroCore::region() const
{
  Console* c = console();
  return c && c->properties().get(Properties::Display_Format) == "PAL" ? RETRO_REGION_PAL
                                                                        : RETRO_REGION_NTSC;
}

void LibretroCore::setPortDevice(unsigned port, unsigned device)
{
  if(port > 1)
    return;
  if(device != LibretroInput::kAuto && std::strlen(LibretroInput::controllerKind(device)) == 0)
  {
    std::cerr << "WARNING: port " << port + 1 << ": unknown device type " << device
              << ", the game's controller stays" << std::endl;
    device = LibretroInput::kAuto;
  }
  if(myDevice[port] == device)
    return;
  myDevice[port] = device;
  if(console())
  {
    build(true);
    announceGame();
  }
}

void LibretroCore::reset()
{
  if(Console* c = console())
    c->system().reset();
}

void LibretroCore::run()
{
  Console* c = console();
  if(!c)
    return;
  bool changed = false;
  if(myCallbacks.environment(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &changed) && changed)
  {
    const unsigned oldRegion = region();
    const uInt32 oldHeight = myHeight;
    applyOptions(LibretroOptions::read(myCallbacks.environment), false);
    c = console();
    if(!c)
      return;
    if(region() != oldRegion || myHeight != oldHeight)
    {
      retro_system_av_info info;
      avInfo(info);
      myCallbacks.environment(RETRO_ENVIRONMENT_SET_SYSTEM_AV_INFO, &info);
    }
  }

  myCallbacks.inputPoll();
  myInput.apply(myCallbacks.inputState, mySession->eventHandler().event());
  for(const Cheat& cheat : myCheats)
    for(const auto& w : cheat.writes)
      c->system().rawPoke(w.first, w.second);

  c->mediaSource().emulateFrame();
  drawFrame();

  std::size_t frames = 0;
  const Int16* samples = sound().takeFrame(frames);
  // The batch callback may take fewer frames than offered; it is called until all went.
  while(frames > 0 && myCallbacks.audioBatch)
  {
    const std::size_t taken = myCallbacks.audioBatch(samples, frames);
    if(taken == 0)
      break;
    frames -= std::min(taken, frames);
    samples += 2 * taken;
  }
}

void LibretroCore::drawFrame()
{
  Console& c = *console();
  MediaSource& media = c.mediaSource();
  const FrameBuffer& fb = mySession->host().frameBuffer();
  // The frame buffer's colour table is 0x00RRGGBB here (a null frame buffer's mapRGB).
  const uInt32* table = fb.colorTable();
  const uInt8* cur = media.currentFrame();
  const uInt8* prev = media.previousFrame();
  const std::size_t n = myPicture.size();
  LibretroOptions::Flicker mode = myOptions.flicker;
  if(mode == LibretroOptions::FlickerAuto)
    mode = c.properties().get(Properties::Display_Phosphor) == "YES" ? LibretroOptions::FlickerPhosphor
                                                                     : LibretroOptions::FlickerNone;
  uInt32* out = myPicture.data();
  switch(mode)
  {
    case LibretroOptions::FlickerSimple:
      for(std::size_t i = 0; i < n; ++i)
        out[i] = table[cur[i] != 0 ? cur[i] : prev[i]];
      break;
    case LibretroOptions::FlickerAverage:
      for(std::size_t i = 0; i < n; ++i)
      {
        const uInt32 a = table[cur[i]], b = table[prev[i]];
        // Each channel halved before the sum so no channel carries into the next.
        out[i] = ((a >> 1) & 0x7F7F7F) + ((b >> 1) & 0x7F7F7F) + (a & b & 0x010101);
      }
      break;
    case LibretroOptions::FlickerPhosphor:
      for(std::size_t i = 0; i < n; ++i)
        out[i] = fb.phosphorColor(cur[i], prev[i]);
      break;
    default:
      for(std::size_t i = 0; i < n; ++i)
        out[i] = table[cur[i]];
      break;
  }
  if(myXrgb)
  {
    myCallbacks.video(out, myWidth, myHeight, myWidth * sizeof(uInt32));
    return;
  }
  uInt16* out565 = myPicture565.data();
  for(std::size_t i = 0; i < n; ++i)
  {
    const uInt32 p = out[i];
    out565[i] = uInt16(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
  }
  myCallbacks.video(out565, myWidth, myHeight, myWidth * sizeof(uInt16));
}

bool LibretroCore::saveMachine(string& bytes)
{
  Console* c = console();
  if(!c)
    return false;
  Serializer out;
  out.openMemory();
  if(!c->system().saveState(c->properties().get(Properties::Cartridge_MD5), out))
    return false;
  bytes = out.data();
  return true;
}

bool LibretroCore::serialize(void* data, std::size_t size)
{
  string machine;
  Serializer input;
  input.openMemory();
  if(!data || size < myStateSize || !saveMachine(machine) || !myInput.save(input))
    return false;
  const string inputBytes = input.data();
  const std::size_t used = kStateHeader + machine.size() + inputBytes.size();
  if(used > myStateSize)
  {
    std::cerr << "ERROR: the state (" << used << " bytes) outgrew its announced size ("
              << myStateSize << ")" << std::endl;
    return false;
  }
  uInt8* p = static_cast<uInt8*>(data);
  std::memcpy(p, kStateMagic, 4);
  putU32(p + 4, uInt32(machine.size()));
  std::memcpy(p + 8, machine.data(), machine.size());
  putU32(p + 8 + machine.size(), uInt32(inputBytes.size()));
  std::memcpy(p + 12 + machine.size(), inputBytes.data(), inputBytes.size());
  std::memset(p + used, 0, size - used);
  return true;
}

bool LibretroCore::unserialize(const void* data, std::size_t size)
{
  Console* c = console();
  const uInt8* p = static_cast<const uInt8*>(data);
  if(!c || !data || size < kStateHeader || std::memcmp(p, kStateMagic, 4) != 0)
    return false;
  const std::size_t machineSize = getU32(p + 4);
  if(machineSize > size - kStateHeader)
    return false;
  const std::size_t inputSize = getU32(p + 8 + machineSize);
  if(inputSize > size - kStateHeader - machineSize)
    return false;

  // The input record first (it changes nothing when refused), then the machine, whose
  // load leaves everything as it was when it fails.
  LibretroInput input = myInput;
  Deserializer inputIn;
  inputIn.openMemory(string(reinterpret_cast<const char*>(p + 12 + machineSize), inputSize));
  if(!input.load(inputIn) || !inputIn.atEnd())
    return false;
  Deserializer in;
  in.openMemory(string(reinterpret_cast<const char*>(p + 8), machineSize));
  if(!c->system().loadState(c->properties().get(Properties::Cartridge_MD5), in))
    return false;
  myInput = input;
  return true;
}

bool LibretroCore::cheatSet(unsigned index, bool enabled, const char* code)
{
  for(auto it = myCheats.begin(); it != myCheats.end(); ++it)
    if(it->index == index)
    {
      myCheats.erase(it);
      break;
    }
  if(!code)
    return false;
  Cheat cheat{ index, {} };
  string text = code;
  for(char& ch : text)
    if(ch == '+' || ch == ',' || ch == ';' || ch == '\t' || ch == '\n')
      ch = ' ';
  std::size_t pos = 0;
  while((pos = text.find_first_not_of(' ', pos)) != string::npos)
  {
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    const string one = text.substr(pos, end - pos);
    pos = end;
    const std::size_t sep = one.find_first_of("-:");
    unsigned address = 0, value = 0;
    if(sep == string::npos || !parseHex(one.substr(0, sep), 0x1FFF, address) ||
       !parseHex(one.substr(sep + 1), 0xFF, value))
    {
      std::cerr << "ERROR: cheat " << index << ": '" << one
                << "' is no code (want AAAA-VV: a hex address up to 1FFF, a hex byte)" << std::endl;
      return false;
    }
    cheat.writes.emplace_back(uInt16(address), uInt8(value));
  }
  if(enabled && !cheat.writes.empty())
    myCheats.push_back(cheat);
  return true;
}

void* LibretroCore::memoryData(unsigned id)
{
  Console* c = console();
  if(!c)
    return nullptr;
  int size = 0;
  switch(id)
  {
    // The RIOT's RAM is the machine's own memory; tools write it as the program does.
    case RETRO_MEMORY_SYSTEM_RAM: return const_cast<uInt8*>(c->riot().accessRam(size));
    case RETRO_MEMORY_SAVE_RAM:   return saveKeyData();
    default:                      return nullptr;
  }
}

std::size_t LibretroCore::memorySize(unsigned id)
{
  Console* c = console();
  if(!c)
    return 0;
  int size = 0;
  switch(id)
  {
    case RETRO_MEMORY_SYSTEM_RAM: c->riot().accessRam(size); return std::size_t(size);
    case RETRO_MEMORY_SAVE_RAM:   return SaveKeyStore::kSize;
    default:                      return 0;
  }
}

uInt8* LibretroCore::saveKeyData()
{
  // The session's one SaveKey store, made now if no game plugged one in yet. It has no
  // file (the core's host has no home directory and no "savekey" setting): the
  // frontend loads its save file into these bytes and writes them back. It is offered
  // for every game, so that a SaveKey chosen after loading (or by the next game's
  // record) finds what the last session saved rather than a blank device whose save
  // file then replaces the player's.
  SaveKeyStore* store = mySession->host().saveKeyStore();
  return store ? store->data() : nullptr;
}
