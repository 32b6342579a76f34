#ifndef LIBRETROCORE_HPP
#define LIBRETROCORE_HPP

#include "LibretroInput.hpp"
#include "LibretroOptions.hpp"
#include "bspf.hpp"

#include <libretro.h>

#include <memory>
#include <vector>

class Console;
class HostSession;
class LibretroSound;

// The emulator behind the libretro API: one host session without a window (the same
// console, database and state format as the program and the runner), fed a game from
// the frontend (by path or from memory), run one frame per retro_run, its picture
// converted to the frontend's pixel format and its sound handed over per frame.
class LibretroCore
{
  public:
    // The frontend's callbacks, set through retro_set_* before or after the core is made
    // (the core keeps a reference).
    struct Callbacks
    {
      retro_environment_t environment = nullptr;
      retro_video_refresh_t video = nullptr;
      retro_audio_sample_batch_t audioBatch = nullptr;
      retro_input_poll_t inputPoll = nullptr;
      retro_input_state_t inputState = nullptr;
    };

    // Colour clocks per second (NTSC 315/88 MHz; PAL 4.43361875 MHz x 4/5).
    static constexpr double kNtscClock = 315.0e6 / 88.0;
    static constexpr double kPalClock = 3546895.0;
    // The power-on RAM seed: the runner's default, so both show the same frames.
    static constexpr uInt32 kSeed = 0x2600;

    explicit LibretroCore(const Callbacks& callbacks);
    ~LibretroCore();
    LibretroCore(const LibretroCore&) = delete;
    LibretroCore& operator=(const LibretroCore&) = delete;

    // Tells the frontend about the options and the controllers (retro_set_environment).
    static void announce(retro_environment_t environment);

    bool load(const retro_game_info* game);
    void unload();
    bool isLoaded() const;
    void run();
    void reset();
    void avInfo(retro_system_av_info& info) const;
    unsigned region() const;
    void setPortDevice(unsigned port, unsigned device);

    // A state of constant size for the game: the machine in the project's state format,
    // then the core's input record, zero-padded.
    std::size_t serializeSize() const { return myStateSize; }
    bool serialize(void* data, std::size_t size);
    bool unserialize(const void* data, std::size_t size);

    // Cheat codes "AAAA-VV" (hex bus address, hex value; ':' also separates), several
    // joined by '+', ',', ';' or blanks; each enabled one is written before every frame.
    void cheatReset() { myCheats.clear(); }
    bool cheatSet(unsigned index, bool enabled, const char* code);

    // SYSTEM_RAM: the RIOT's 128 bytes. SAVE_RAM: the SaveKey's 32 KB EEPROM, kept by
    // the frontend in the game's save file.
    void* memoryData(unsigned id);
    std::size_t memorySize(unsigned id);

  private:
    struct Cheat
    {
      unsigned index;
      std::vector<std::pair<uInt16, uInt8>> writes;
    };

    // Builds the console from the content with the current options; the machine's state
    // is carried over when `keepState` (the controllers or the interpreter changed).
    bool build(bool keepState);
    void applyOptions(const LibretroOptions::Values& values, bool initial);
    void announceGame();
    void drawFrame();
    Console* console() const;
    LibretroSound& sound() const;
    // The machine's state in the project's format.
    bool saveMachine(string& bytes);
    uInt8* saveKeyData();

    const Callbacks& myCallbacks;
    std::unique_ptr<HostSession> mySession;
    string myName;
    std::vector<uInt8> myContent;
    LibretroInput myInput;
    LibretroOptions::Values myOptions;
    unsigned myDevice[2];
    bool myXrgb;
    uInt32 myWidth, myHeight;
    std::vector<uInt32> myPicture;
    std::vector<uInt16> myPicture565;
    std::size_t myStateSize;
    std::vector<Cheat> myCheats;
    std::vector<retro_memory_descriptor> myMemoryMap;
};

#endif
