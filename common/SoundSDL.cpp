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

// CPU cycles per second used to time register writes (slightly above the NTSC
// clock of 1193181.67; kept for compatibility of the timing).
constexpr double kCyclesPerSecond = 1193191.66666667;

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

// ---- register-write queue ----

SoundSDL::RegWriteQueue::RegWriteQueue(uInt32 capacity)
  : myCapacity(capacity ? capacity : 1),
    myBuffer(new RegWrite[myCapacity]),
    mySize(0),
    myHead(0),
    myTail(0)
{
}

SoundSDL::RegWriteQueue::~RegWriteQueue()
{
  delete[] myBuffer;
}

void SoundSDL::RegWriteQueue::push(const RegWrite& info)
{
  if(mySize == myCapacity)
    enlarge();
  myBuffer[myTail] = info;
  myTail = (myTail + 1) % myCapacity;
  ++mySize;
}

SoundSDL::RegWrite& SoundSDL::RegWriteQueue::front()
{
  VCS_ASSERT(mySize != 0);
  return myBuffer[myHead];
}

void SoundSDL::RegWriteQueue::pop()
{
  if(mySize != 0)
  {
    myHead = (myHead + 1) % myCapacity;
    --mySize;
  }
}

double SoundSDL::RegWriteQueue::pendingTime() const
{
  double duration = 0.0;
  for(uInt32 i = 0; i < mySize; ++i)
    duration += myBuffer[(myHead + i) % myCapacity].delta;
  return duration;
}

void SoundSDL::RegWriteQueue::enlarge()
{
  RegWrite* buffer = new RegWrite[2 * myCapacity];
  for(uInt32 i = 0; i < mySize; ++i)
    buffer[i] = myBuffer[(myHead + i) % myCapacity];
  myHead = 0;
  myTail = mySize;
  myCapacity *= 2;
  delete[] myBuffer;
  myBuffer = buffer;
}

// ---- sound output ----

SoundSDL::SoundSDL(OSystem* osystem, uInt32 startDelay, bool startPlayback)
  : Sound(osystem),
    myTIASound(31400, 31400, 1),
    myIsEnabled(osystem->settings().getBool("sound")),
    myIsOpen(false),
    myLastWriteCycle(0),
    myDisplayFrameRate(60),
    myNumChannels(1),
    myFragmentSizeLogBase2(0.0),
    myIsMuted(false),
    myVolume(100),
    myRegWriteQueue(512),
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

bool SoundSDL::openDevice(SDL_AudioSpec& desired)
{
  // Take what the device offers when it plays our samples as they are; otherwise
  // let SDL convert from exactly the format asked for.
  SDL_AudioSpec wanted = desired;
  SDL_AudioSpec granted;
  std::memset(&granted, 0, sizeof(granted));
  if(SDL_OpenAudio(&wanted, &granted) < 0)
    return false;
  if(granted.format == AUDIO_U8 && (granted.channels == 1 || granted.channels == 2) &&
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
    myRegWriteQueue.clear();
    myTIASound.reset();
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
  const uInt32 tiafreq = uInt32(settings.getInt("tiafreq"));
  settings.getInt("freq");  // the device is always asked for 44100 Hz

  SDL_AudioSpec desired;
  std::memset(&desired, 0, sizeof(desired));
  desired.freq = 44100;
  desired.format = AUDIO_U8;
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

  // The callback asks for one granted fragment at a time.
  const uInt32 fragmentBytes = std::max<uInt32>(myFormat.size,
      uInt32(myFormat.samples) * myFormat.channels);
  myFragment.assign(fragmentBytes, myFormat.silence);

  myIsOpen = true;
  myOpenFailed = false;
  myIsMuted = false;
  myFragmentSizeLogBase2 = std::log(double(myFormat.samples)) / 0.6931471805599453;

  myTIASound.setOutputRate(uInt32(myFormat.freq));
  myTIASound.setTickRate(tiafreq);
  myTIASound.setChannels(myFormat.channels);
  myTIASound.setClipVolume(settings.getBool("clipvol"));

  myVolume = uInt32(settings.getInt("volume"));
  setVolume(myVolume);

  if(settings.getBool("showinfo"))
    std::cout << "Sound enabled:" << std::endl
              << "  Volume     : " << myVolume << std::endl
              << "  Frag size  : " << fragsize << std::endl
              << "  Frequency  : " << myFormat.freq << std::endl
              << "  TIA Freq.  : " << tiafreq << std::endl
              << "  Channels   : " << myNumChannels << std::endl
              << "  Clip volume: " << (settings.getBool("clipvol") ? 1 : 0) << std::endl
              << std::endl;

  // The device settles while it plays silence for the start delay: nothing waits for
  // it, so the first frame is shown at once (the callback counts the delay down).
  mySettleBytes = uInt32(uInt64(myStartDelay) * uInt32(myFormat.freq) * myFormat.channels / 1000);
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
    myRegWriteQueue.clear();
    myIsMuted = state;
  }
}

void SoundSDL::reset()
{
  if(myIsOpen)
  {
    AudioLock lock;
    myRegWriteQueue.clear();
    myIsMuted = false;
    myLastWriteCycle = 0;
  }
}

void SoundSDL::registerWrite(uInt16 addr, uInt8 value, Int32 cycle)
{
  AudioLock lock;
  if(!myIsOpen)
    return;

  // Both rates are the game's frame rate in practice; a host rate of 0 (not set
  // yet) counts as equal.
  const uInt32 hostRate = myOSystem->frameRate();
  const double scale = hostRate ? double(myDisplayFrameRate) / double(hostRate) : 1.0;
  const double delta = (double(cycle) - double(myLastWriteCycle)) / kCyclesPerSecond * scale;

  myRegWriteQueue.push(RegWrite{ addr, value, delta });
  myLastWriteCycle = cycle;
}

void SoundSDL::setVolume(uInt32 percent)
{
  if(myIsOpen && percent <= 100)
  {
    myOSystem->settings().setInt("volume", int(percent));
    AudioLock lock;
    myVolume = percent;
    myTIASound.setVolume(percent);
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

  bool enabled;
  int volume;
  sound->outputLevel(enabled, volume);
  if(sound->mySettleBytes > 0)
  {
    enabled = false;
    sound->mySettleBytes -= std::min(sound->mySettleBytes, uInt32(len));
  }

  // SDL asks for one fragment; anything longer is made in buffer-sized pieces.
  uInt32 done = 0;
  const uInt32 length = uInt32(len);
  while(done < length)
  {
    const uInt32 piece = sound->myFragment.empty() ? length - done
        : std::min<uInt32>(length - done, uInt32(sound->myFragment.size()));
    if(sound->myFragment.empty())
    {
      std::memset(stream + done, sound->myFormat.silence, piece);
      done += piece;
      continue;
    }
    sound->processFragment(sound->myFragment.data(), piece);
    if(enabled)
      SDL_MixAudio(stream + done, sound->myFragment.data(), piece, (volume * 8960) / 10000);
    else
      std::memset(stream + done, sound->myFormat.silence, piece);
    done += piece;
  }
}

void SoundSDL::processFragment(uInt8* buffer, uInt32 length)
{
  if(!myIsOpen)
  {
    std::memset(buffer, myFormat.silence, length);
    return;
  }

  const uInt32 channels = myFormat.channels ? myFormat.channels : 1;
  const uInt32 frames = length / channels;
  const double frequency = double(myFormat.freq);
  // Any odd trailing byte of a stereo stream.
  if(frames * channels < length)
    std::memset(buffer + frames * channels, myFormat.silence, length - frames * channels);

  // Far behind (the emulation ran while no sound was taken): apply a stretch of
  // writes at once instead of playing them late.
  if(myDisplayFrameRate != 0 &&
     myRegWriteQueue.pendingTime() > myFragmentSizeLogBase2 / myDisplayFrameRate)
  {
    double removed = 0.0;
    while(myRegWriteQueue.count() != 0 &&
          removed < (myFragmentSizeLogBase2 - 1) / myDisplayFrameRate)
    {
      const RegWrite& info = myRegWriteQueue.front();
      removed += info.delta;
      myTIASound.setRegister(info.addr, info.value);
      myRegWriteQueue.pop();
    }
  }

  double remaining = frames;
  double position = 0.0;
  if(frames == 0)
    return;

  auto generateTo = [&](uInt32 endFrame) {
    const uInt32 start = uInt32(position);
    endFrame = std::min(endFrame, frames);
    if(endFrame > start)
      myTIASound.generateSamples(buffer + channels * start, endFrame - start);
  };

  while(myRegWriteQueue.count() != 0)
  {
    RegWrite& info = myRegWriteQueue.front();
    const double duration = remaining / frequency;

    if(info.delta > duration)
    {
      // Lands in a later fragment: finish this one with the current registers.
      generateTo(frames);
      info.delta -= duration;
      return;
    }
    if(info.delta > 0.0)
    {
      const double samples = frequency * info.delta;
      generateTo(uInt32(position + samples));
      position += samples;
      remaining -= samples;
    }
    myTIASound.setRegister(info.addr, info.value);
    myRegWriteQueue.pop();
    if(remaining <= 0.0)
      return;
  }

  generateTo(frames);
  myLastWriteCycle = 0;
}

bool SoundSDL::save(Serializer& out)
{
  Record record = { { 0, 0, 0, 0, 0, 0 }, 0 };
  {
    AudioLock lock;
    if(myIsOpen)
      for(int i = 0; i < kRegisterCount; ++i)
        record.regs[i] = myTIASound.getRegister(uInt16(kFirstRegister + i));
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
    myRegWriteQueue.clear();
    for(int i = 0; i < kRegisterCount; ++i)
      myTIASound.setRegister(uInt16(kFirstRegister + i), uInt8(record.regs[i]));
  }
  return true;
}
