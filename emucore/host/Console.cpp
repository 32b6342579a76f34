#include "Console.hpp"

#include "Cartridge.hpp"
#include "CartridgeAR.hpp"
#include "CartridgeArm.hpp"
#include "CartridgeCM.hpp"
#include "CartridgeMVC.hpp"
#include "ControllerProbe.hpp"
#include "EventHandler.hpp"
#include "FrameBuffer.hpp"
#include "M6502High.hpp"
#include "M6502Low.hpp"
#include "M6532.hpp"
#include "MediaSource.hpp"
#include "SoundStream.hpp"
#include "OSystem.hpp"
#include "PropertiesSet.hpp"
#include "SHA1.hpp"
#include "Settings.hpp"
#include "Sound.hpp"
#include "TIA.hpp"

#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

// Command settings that override a property when they are not empty, in the order
// they are applied ("bc" therefore wins over "lc" and "rc").
const struct { const char* setting; Properties::PropertyType key; } ourOverrides[] = {
  { "type",   Properties::Cartridge_Type },
  { "ld",     Properties::Console_LeftDifficulty },
  { "rd",     Properties::Console_RightDifficulty },
  { "tv",     Properties::Console_TelevisionType },
  { "sp",     Properties::Console_SwapPorts },
  { "lc",     Properties::Controller_Left },
  { "rc",     Properties::Controller_Right },
  { "bc",     Properties::Controller_Left },
  { "bc",     Properties::Controller_Right },
  { "format", Properties::Display_Format },
  { "xstart", Properties::Display_XStart },
  { "ystart", Properties::Display_YStart },
  { "width",  Properties::Display_Width },
  { "height", Properties::Display_Height },
  { "pp",     Properties::Display_Phosphor },
  { "hmove",  Properties::Emulation_HmoveBlanks },
};

}  // namespace

Console::Console(const uInt8* image, uInt32 size, const string& md5, OSystem& osystem)
  : ControllerPorts(osystem.eventHandler().event()),
    myOSystem(&osystem)
{
  // Catalogues that give no MD5 know an image by its SHA-1.
  const string sha1 = image ? sha1Hex(image, size) : string();
  if(osystem.propSetPtr())
    osystem.propSet().find(md5, sha1, myProperties);
  // State files are keyed by this value: a game no source knows still carries its digest.
  if(myProperties.get(Properties::Cartridge_MD5).empty())
    myProperties.set(Properties::Cartridge_MD5, md5);

  applyOverrides();
  const bool formatGiven = isGiven(Properties::Display_Format, md5, sha1);
  // Detection stays off for a game whose record (or the player) names a controller.
  const bool controllersGiven = isGiven(Properties::Controller_Left, md5, sha1) ||
                                isGiven(Properties::Controller_Right, md5, sha1);

  // Built before the rest of the machine: finding the TV format runs the program.
  std::unique_ptr<Cartridge> cart(Cartridge::build(image, size, myProperties));
  if(!cart)
    return;  // the factory reported the type
  // The loader hands over a file's first 512 KB; a movie plays from its file.
  if(CartridgeMVC* movie = dynamic_cast<CartridgeMVC*>(cart.get()))
    movie->streamFrom(osystem.movieFile());
  // The CompuMate's keyboard takes both jacks, whatever the properties name there.
  const bool compuMate = cart->typeName() == CartridgeCM::kTypeName;
  if(myProperties.get(Properties::Cartridge_Type) == "AUTO-DETECT" && !Cartridge::isCartridgeSize(size))
    std::cerr << "WARNING: a ROM image of " << size << " bytes fits no cartridge's size; running it as "
              << Cartridge::autodetectType(image, size) << std::endl;
  if(!formatGiven || !controllersGiven)
  {
    Watch watch;
    if(watchProgram(image, size, watch))
    {
      if(!formatGiven && watch.pal)
        myProperties.set(Properties::Display_Format, "PAL");
      if(!controllersGiven && !compuMate)
        chooseControllers(watch);
    }
  }

  if(myProperties.get(Properties::Display_Format) == "PAL" &&
     myProperties.get(Properties::Display_Height) == "210")
    myProperties.set(Properties::Display_Height, "250");

  int screenWidth = 0, screenHeight = 0;
  osystem.getScreenDimensions(screenWidth, screenHeight);
  if(2 * Int64(leadingDecimal(myProperties.get(Properties::Display_Width))) > screenWidth ||
     leadingDecimal(myProperties.get(Properties::Display_Height)) > screenHeight)
  {
    if(osystem.frameBufferPtr())
      osystem.frameBuffer().showMessage("PAL ROMS not supported, screen too small");
    return;
  }

  OSystem* host = &osystem;
  setSaveKeyStore([host] { return host->saveKeyStore(); });
  createPorts();
  if(compuMate)
  {
    setController(Controller::Left, "COMPUMATE");
    setController(Controller::Right, "COMPUMATE");
  }

  Settings& settings = osystem.settings();
  mySystem = new System(13, 6);
  mySystem->setControllerPorts(myControllers);
  const System* system = mySystem;
  setSaveKeyClock([system] { return system->cycles(); });

  // Owned here until attached: a cartridge that cannot be built frees them again.
  std::unique_ptr<M6502> cpu;
  if(settings.getString("cpu") == "low")
    cpu.reset(new M6502Low(1));
  else
    cpu.reset(new M6502High(1));
  std::unique_ptr<M6532> riot(new M6532(*this));
  std::unique_ptr<TIA> tia(new TIA(*this, settings.getString("palette")));
  if(osystem.soundPtr())
    tia->setSound(osystem.sound());

  // The Supercharger times its RAM writes by the CPU's distinct bus accesses, which
  // only the cycle-exact interpreter performs (dummy reads included) and counts.
  if(dynamic_cast<CartridgeAR*>(cart.get()) && !dynamic_cast<M6502High*>(cpu.get()))
  {
    cpu.reset(new M6502High(1));
    std::cout << "Supercharger cartridge: running the M6502High CPU (its RAM writes are "
                 "timed by the CPU's bus accesses)" << std::endl;
  }

  myRiot = riot.get();
  myMediaSource = tia.get();
  myCart = cart.get();
  mySystem->attach(cpu.release());
  mySystem->attach(riot.release());
  mySystem->attach(tia.release());
  mySystem->attach(cart.release());

  mySystem->reset();

  uInt32 framerate = uInt32(settings.getInt("framerate"));
  if(framerate == 0)
    framerate = (myProperties.get(Properties::Display_Format) == "PAL") ? 50 : 60;
  osystem.setFramerate(framerate);

  setUpVideo();

  if(osystem.soundPtr())
  {
    // The output keeps its device open from game to game; open reopens it only when
    // the channel count (or another parameter) changed.
    Sound& sound = osystem.sound();
    sound.setChannels(myProperties.get(Properties::Cartridge_Sound) == "STEREO" ? 2 : 1);
    sound.setFrameRate(framerate);
    sound.setChipClock(myProperties.get(Properties::Display_Format) == "PAL"
                       ? SoundStream::kPalChipClock : SoundStream::kNtscChipClock);
    sound.open();
  }

  myIsAssembled = true;
}

void Console::applyOverrides()
{
  Settings& settings = myOSystem->settings();
  for(const auto& o : ourOverrides)
  {
    const string& value = settings.getString(o.setting);
    if(!value.empty())
      myProperties.set(o.key, value);
  }
  // Then settings named like a property ("Display.Format"), which tools set for any key.
  for(int key = 0; key < Properties::kNumKeys; ++key)
  {
    const string& value = settings.getString(Properties::keyName(key));
    if(!value.empty())
      myProperties.set(Properties::PropertyType(key), value);
  }
}

bool Console::overridesProperty(const string& setting)
{
  for(const auto& o : ourOverrides)
    if(setting == o.setting)
      return true;
  return Properties::findKey(setting) != Properties::LastPropType;
}

bool Console::isGiven(Properties::PropertyType key, const string& md5, const string& sha1) const
{
  Settings& settings = myOSystem->settings();
  if(!settings.getString(Properties::keyName(key)).empty())
    return true;
  for(const auto& o : ourOverrides)
    if(o.key == key && !settings.getString(o.setting).empty())
      return true;

  Properties row;
  row.set(key, "");
  if(PropertiesSet::findBuiltIn(md5, sha1, row) && !row.get(key).empty())
    return true;

  uInt32 stated = 0;
  return myOSystem->propSetPtr() &&
         myOSystem->propSet().findUserRecord(md5, nullptr, nullptr, &stated) &&
         (stated & (1u << key)) != 0;
}

bool Console::watchProgram(const uInt8* image, uInt32 size, Watch& watch)
{
  // A machine of its own, built like this one but drawing nothing, with a line limit
  // far above any TV's, so that a frame ends only at the program's VSYNC. Its events
  // are its own: nothing the player holds while the game loads changes what it sees.
  constexpr int kFrames = 60;        // about a second of the program
  constexpr int kSettled = 20;       // the last frames, past any start-up
  constexpr Int32 kLongestFrame = 600;
  constexpr Int32 kNtscMaxLines = 285;
  constexpr Int32 kTvMinLines = 220;    // frames a TV shows: NTSC's 262 and PAL's 312,
  constexpr Int32 kTvMaxLines = 330;    // give or take a few lines

  Properties properties = myProperties;
  properties.set(Properties::Display_Height, "0");
  Event idle;
  Console parts(nullptr, idle, properties);
  System system(13, 6);
  Cartridge* cart = Cartridge::build(image, size, properties);
  if(!cart)
    return false;
  // Coprocessor code decides what a frame shows; the frames' lengths come from the
  // 6507's own timing (a kernel waits for the RIOT timer after its calls). A 64th of the
  // ARM's time keeps the check quick whatever that code does: at most about ten million
  // ARM clocks over its 60 to 240 frames.
  if(CartridgeArm* arm = dynamic_cast<CartridgeArm*>(cart))
    arm->limitArm(64);
  M6502* cpu = new M6502High(1);
  TIA* tia = new TIA(parts, myOSystem->settings().getString("palette"));
  const System* bus = &system;
  ControllerProbe* probes[2];
  for(int port = 0; port < 2; ++port)
  {
    probes[port] = new ControllerProbe(Controller::Jack(port), idle,
                                       [bus] { return bus->cycles(); },
                                       [bus] { return bus->discardedRead(); },
                                       [tia] { return tia->dumpActive(); });
    parts.plugController(Controller::Jack(port), probes[port]);
  }
  system.attach(cpu);
  system.attach(new M6532(parts));
  system.attach(tia);
  system.attach(cart);
  system.reset();
  tia->setLineLimit(kLongestFrame);

  int palFrames = 0;
  uInt32 dumpReleases = 0;
  // Each call runs one frame, or a budget of instructions when the program is slow.
  for(int call = 0; call < 4 * kFrames && tia->frameCount() < kFrames; ++call)
  {
    tia->emulateFrame();
    if(tia->frameInProgress())
      continue;
    const Int32 lines = tia->lastFrameLines();
    for(ControllerProbe* probe : probes)
      probe->endFrame(lines >= kTvMinLines && lines <= kTvMaxLines,
                      tia->dumpReleases() != dumpReleases);
    dumpReleases = tia->dumpReleases();
    if(tia->frameCount() <= kFrames - kSettled)
      continue;
    if(lines > kNtscMaxLines && lines <= kLongestFrame)
      ++palFrames;
  }
  // Most of the settled frames, each ended by VSYNC (a frame cut by the limit is longer).
  watch.pal = palFrames * 4 >= kSettled * 3;
  for(int port = 0; port < 2; ++port)
  {
    watch.controllers[port] = probes[port]->verdict();
    watch.reasons[port] = probes[port]->reason();
  }
  return true;
}

void Console::chooseControllers(const Watch& watch)
{
  static const Properties::PropertyType keys[2] = { Properties::Controller_Left,
                                                    Properties::Controller_Right };
  for(int port = 0; port < 2; ++port)
  {
    if(watch.controllers[port] == Controller::Joystick)
      continue;
    const char* kind = kindName(watch.controllers[port]);
    myProperties.set(keys[port], kind);
    std::cout << "Controller detected: " << (port == 0 ? "left" : "right") << " port "
              << kind << " (the program " << watch.reasons[port] << ")" << std::endl;
  }
}

void Console::setUpVideo()
{
  if(!myOSystem || !myOSystem->frameBufferPtr() || !myMediaSource)
    return;
  FrameBuffer& fb = myOSystem->frameBuffer();
  fb.initialize("", 2 * myMediaSource->width(), myMediaSource->height(), true);
  fb.enablePhosphor(myProperties.get(Properties::Display_Phosphor) == "YES");
  fb.setPalette(myMediaSource->palette());
}
