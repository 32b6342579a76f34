#include "SoundSDL.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <iostream>

#include "Deserializer.hpp"
#include "OSystem.hpp"
#include "Serializer.hpp"
#include "Settings.hpp"

bool SoundSDL::ourWarned = false;

namespace {

constexpr uInt16 kFirstRegister = 0x15;  // AUDC0 .. AUDV1 = 0x15 .. 0x1A
constexpr int kRegisterCount = 6;

// Holds SDL's audio lock for a scope. Without an open device the lock is a no-op.
class AudioLock
{
  public:
    AudioLock() { SDL_LockAudio(); }
    ~AudioLock() { SDL_UnlockAudio(); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;
};

// The ALSA library writes its own lines on stderr for every device it fails to find
// ("ALSA lib confmisc.c: cannot find card '0'" and so on) each time SDL probes it. The
// reason SDL reports is enough: its handler is replaced by a silent one when the library
// is in the process (found at run time, so nothing here links against it).
extern "C" void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SoundSDL::quietAudioLibraries()
{
  typedef int (*SetHandler)(void (*)(const char*, int, const char*, int, const char*, ...));
  if(void* symbol = dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler"))
    reinterpret_cast<SetHandler>(symbol)(silentAlsaError);
}

void SoundSDL::warnOnce(const string& line)
{
  if(ourWarned)
    return;
  ourWarned = true;
  std::cerr << line << std::endl;
}

// ---- sound output ----

SoundSDL::SoundSDL(OSystem* osystem, uInt32 startDelay, bool startPlayback)
  : Sound(osystem),
    myIsEnabled(osystem->settings().getBool("sound")),
    myIsOpen(false),
    myLastWriteCycle(0),
    myDisplayFrameRate(60),
    myNumChannels(1),
    myIsMuted(false),
    myVolume(100),
    myOpenChannels(0),
    myOpenFragsize(0),
    myOpenFailed(false),
    myLevelSource(nullptr),
    myStartDelay(startDelay),
    myStartPlayback(startPlayback)
{
  std::memset(&myFormat, 0, sizeof(myFormat));
}

SoundSDL::~SoundSDL()
{
  close();
}

void SoundSDL::setEnabled(bool enable)
{
  myIsEnabled = enable;
  myOSystem->settings().setBool("sound", enable);
}

void SoundSDL::shiftCycleBase(int delta)
{
  AudioLock lock;
  myLastWriteCycle = rebasedCycle(myLastWriteCycle, delta);
  myStream.shiftCycleBase(delta);
}

void SoundSDL::setChannels(uInt32 channels)
{
  if(channels == 1 || channels == 2)
  {
    myNumChannels = channels;
    myOSystem->settings().setInt("channels", int(channels));
  }
}

void SoundSDL::setFrameRate(uInt32 framerate)
{
  AudioLock lock;
  myLastWriteCycle = 0;
  myDisplayFrameRate = framerate;
}

void SoundSDL::setChipClock(double hz)
{
  AudioLock lock;
  myStream.setChipClock(hz);
}

void SoundSDL::setFramePace(double framesPerSecond)
{
  AudioLock lock;
  myStream.setFramePace(framesPerSecond);
}

bool SoundSDL::openDevice(SDL_AudioSpec& desired)
{
  // Take what the device offers when it plays our samples as they are; otherwise
  // let SDL convert from exactly the format asked for.
  SDL_AudioSpec wanted = desired;
  SDL_AudioSpec granted;
  std::memset(&granted, 0, sizeof(granted));
  if(SDL_OpenAudio(&wanted, &granted) < 0)
    return false;
  if(granted.format == AUDIO_S16SYS && (granted.channels == 1 || granted.channels == 2) &&
     granted.samples != 0)
  {
    myFormat = granted;
    return true;
  }
  SDL_CloseAudio();
  wanted = desired;
  if(SDL_OpenAudio(&wanted, nullptr) < 0)
    return false;
  myFormat = wanted;  // SDL filled in size and silence
  return true;
}

void SoundSDL::open()
{
  Settings& settings = myOSystem->settings();
  if(!myIsEnabled)
  {
    close();
    if(settings.getBool("showinfo"))
      std::cout << "Sound disabled." << std::endl << std::endl;
    return;
  }

  {
    // The device may still play from an earlier open.
    AudioLock lock;
    myStream.resetChip();
    myStream.restart();
  }

  // The device is opened again only when what it was opened with changes; a failed
  // attempt is not repeated with the same parameters (each try costs time and, on a
  // machine without sound, the audio libraries' complaints).
  const int fragsizeSetting = settings.getInt("fragsize");
  const bool sameParameters = myOpenChannels == myNumChannels && myOpenFragsize == fragsizeSetting;
  if(myIsOpen && sameParameters)
  {
    AudioLock lock;
    myLastWriteCycle = 0;
    myIsMuted = false;
    return;
  }
  if(!myIsOpen && myOpenFailed && sameParameters)
    return;
  close();
  myOpenChannels = myNumChannels;
  myOpenFragsize = fragsizeSetting;
  myOpenFailed = true;   // until the device plays

  if(SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO)
  {
    // Left over from somebody else or a failed attempt: start over.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  quietAudioLibraries();

  myLastWriteCycle = 0;
  myIsOpen = false;
  myIsMuted = false;

  if(SDL_InitSubSystem(SDL_INIT_AUDIO) < 0)
  {
    warnOnce(string("WARNING: Couldn't initialize SDL audio system! (") + SDL_GetError() +
             "); playing without sound");
    return;
  }

  const uInt32 fragsize = uInt32(std::max(0, settings.getInt("fragsize")));
  // The chip runs at its own clock and the device at its own rate: neither "tiafreq"
  // nor "freq" has a say any more.
  SDL_AudioSpec desired;
  std::memset(&desired, 0, sizeof(desired));
  desired.freq = kDeviceRate;
  desired.format = AUDIO_S16SYS;
  desired.channels = Uint8(myNumChannels);
  // SDL counts samples in 16 bits; a fragment of no samples is not a size.
  desired.samples = Uint16(fragsize == 0 ? 512 : std::min<uInt32>(fragsize, 32768));
  desired.callback = callback;
  desired.userdata = this;

  if(!openDevice(desired))
  {
    warnOnce(string("WARNING: Couldn't open SDL audio system! (") + SDL_GetError() +
             "); playing without sound");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }

  // A fragment of a quarter second or more cannot keep up with the emulation.
  if(myFormat.freq <= 0 ||
     float(myFormat.samples) / float(myFormat.freq) >= 0.25f)
  {
    std::cerr << "WARNING: Sound device doesn't support realtime audio! Make "
              << "sure a sound" << std::endl
              << "         server isn't running.  Audio is disabled." << std::endl;
    SDL_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }

  myIsOpen = true;
  myOpenFailed = false;
  myIsMuted = false;
  {
    AudioLock lock;
    myStream.configure(uInt32(myFormat.freq), myFormat.channels, myFormat.samples);
  }

  myVolume = uInt32(settings.getInt("volume"));
  setVolume(myVolume);

  if(settings.getBool("showinfo"))
    std::cout << "Sound enabled:" << std::endl
              << "  Volume     : " << myVolume << std::endl
              << "  Frag size  : " << fragsize << std::endl
              << "  Frequency  : " << myFormat.freq << std::endl
              << "  TIA Freq.  : " << myStream.chipClock() << std::endl
              << "  Channels   : " << myNumChannels << std::endl
              << "  Clip volume: " << (settings.getBool("clipvol") ? 1 : 0) << std::endl
              << std::endl;

  // The device settles while it plays silence for the start delay: nothing waits for
  // it, so the first frame is shown at once (the callback counts the delay down).
  mySettleBytes = uInt32(uInt64(myStartDelay) * uInt32(myFormat.freq) * myFormat.channels * 2 / 1000);
  if(myStartPlayback)
    SDL_PauseAudio(0);
}

void SoundSDL::close()
{
  if(myIsOpen)
  {
    SDL_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    myIsOpen = false;
  }
}

void SoundSDL::mute(bool state)
{
  if(myIsOpen && state != myIsMuted)
  {
    AudioLock lock;
    myStream.restart();
    myIsMuted = state;
  }
}

void SoundSDL::reset()
{
  if(myIsOpen)
  {
    AudioLock lock;
    myStream.restart();
    myIsMuted = false;
    myLastWriteCycle = 0;
  }
}

void SoundSDL::registerWrite(uInt16 addr, uInt8 value, Int32 cycle)
{
  AudioLock lock;
  if(!myIsOpen)
    return;

  myStream.registerWrite(addr, value, cycle);
  myLastWriteCycle = cycle;
}

void SoundSDL::setVolume(uInt32 percent)
{
  if(myIsOpen && percent <= 100)
  {
    myOSystem->settings().setInt("volume", int(percent));
    AudioLock lock;
    myVolume = percent;
    myStream.setVolume(percent);
  }
}

void SoundSDL::setLevelSource(LevelSource source)
{
  AudioLock lock;
  myLevelSource = source;
}

void SoundSDL::pause(bool paused)
{
  if(myIsOpen)
    SDL_PauseAudio(paused ? 1 : 0);
}

void SoundSDL::outputLevel(bool& enabled, int& volume) const
{
  enabled = true;
  volume = 100;
  if(myLevelSource)
    myLevelSource(enabled, volume);
  volume = std::max(0, std::min(100, volume));
}

void SoundSDL::callback(void* udata, uInt8* stream, int len)
{
  SoundSDL* sound = static_cast<SoundSDL*>(udata);
  if(len <= 0)
    return;
  if(!sound->myIsOpen)
  {
    std::memset(stream, 0, size_t(len));
    return;
  }

  bool enabled;
  int volume;
  sound->outputLevel(enabled, volume);
  if(sound->mySettleBytes > 0)
  {
    enabled = false;
    sound->mySettleBytes -= std::min(sound->mySettleBytes, uInt32(len));
  }

  // The stream writes the device's samples itself (16-bit, the granted channels); a
  // request of any length is one pull. Switched off, the time still passes (the
  // writes are taken) and silence is played.
  const uInt32 channels = sound->myFormat.channels ? sound->myFormat.channels : 1;
  const uInt32 frames = uInt32(len) / (2 * channels);
  sound->myStream.setLevel(volume);
  sound->myStream.pull(reinterpret_cast<Int16*>(stream), frames);
  if(!enabled)
    std::memset(stream, 0, size_t(frames) * 2 * channels);
  std::memset(stream + size_t(frames) * 2 * channels, 0, size_t(len) - size_t(frames) * 2 * channels);
}

bool SoundSDL::save(Serializer& out)
{
  Record record = { { 0, 0, 0, 0, 0, 0 }, 0 };
  {
    AudioLock lock;
    if(myIsOpen)
      for(int i = 0; i < kRegisterCount; ++i)
        record.regs[i] = myStream.writtenRegister(uInt16(kFirstRegister + i));
    record.lastWriteCycle = myLastWriteCycle;
  }
  return saveRecord(out, record);
}

bool SoundSDL::load(Deserializer& in)
{
  Record record;
  if(!loadRecord(in, record))
    return false;
  AudioLock lock;
  myLastWriteCycle = record.lastWriteCycle;
  if(myIsOpen)
  {
    myStream.restart();
    for(int i = 0; i < kRegisterCount; ++i)
      myStream.setRegisterNow(uInt16(kFirstRegister + i), uInt8(record.regs[i]));
  }
  return true;
}
