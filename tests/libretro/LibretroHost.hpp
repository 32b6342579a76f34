#ifndef LIBRETROHOST_HPP
#define LIBRETROHOST_HPP

// A small libretro frontend for the tests: loads the built core with dlopen, answers
// its environment calls, keeps the last picture, the sound and the memory map it was
// given, and feeds it pad, stick, mouse and key states the test sets.
#include <libretro.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class LibretroHost
{
  public:
    // Loads the core (once per process) and calls retro_init; false with a message
    // in error() when the core cannot be opened.
    LibretroHost();
    ~LibretroHost();  // retro_unload_game, retro_deinit
    LibretroHost(const LibretroHost&) = delete;
    LibretroHost& operator=(const LibretroHost&) = delete;

    bool ok() const { return myError.empty(); }
    const std::string& error() const { return myError; }

    // Before load: whether the host takes XRGB8888 (else only RGB565).
    void acceptXrgb(bool accept) { myAcceptXrgb = accept; }
    void setOption(const std::string& key, const std::string& value);

    // Content from memory (the bytes) or by path only.
    bool loadData(const std::vector<uint8_t>& bytes, const std::string& path = "game.bin");
    bool loadPath(const std::string& path);
    void run(int frames = 1);

    // The last picture as 0x00RRGGBB per pixel, whatever format the core sent.
    std::vector<uint32_t> picture() const;
    std::string pictureMd5() const;
    unsigned width() const { return myWidth; }
    unsigned height() const { return myHeight; }
    retro_pixel_format format() const { return myFormat; }

    // Stereo pairs sent since the last call.
    std::vector<int16_t> takeAudio();

    // Input the core reads on its next frames.
    void press(unsigned port, unsigned id, bool down = true) { myPad[port & 1][id & 15] = down; }
    void releaseAll();
    void stick(unsigned port, unsigned index, int16_t x) { myStick[port & 1][index & 1] = x; }
    void mouse(unsigned port, int16_t dx, bool left = false) { myMouseX[port & 1] = dx; myMouseLeft[port & 1] = left; }
    void key(unsigned keycode, bool down) { if(down) myKeys[keycode] = true; else myKeys.erase(keycode); }

    // What the core announced.
    const std::vector<retro_memory_descriptor>& memoryMap() const { return myMemoryMap; }
    bool avInfoChanged() const { return myAvChanged; }
    const retro_system_av_info& announcedAvInfo() const { return myAvInfo; }
    const std::map<std::string, std::string>& optionDefaults() const { return myDefaults; }
    unsigned portTypes(unsigned port) const { return port < myPortTypes.size() ? myPortTypes[port] : 0; }

    // The core's functions.
    void (*retro_get_system_info)(retro_system_info*);
    void (*retro_get_system_av_info)(retro_system_av_info*);
    void (*retro_set_controller_port_device)(unsigned, unsigned);
    void (*retro_reset)(void);
    size_t (*retro_serialize_size)(void);
    bool (*retro_serialize)(void*, size_t);
    bool (*retro_unserialize)(const void*, size_t);
    void (*retro_cheat_reset)(void);
    void (*retro_cheat_set)(unsigned, bool, const char*);
    unsigned (*retro_get_region)(void);
    void* (*retro_get_memory_data)(unsigned);
    size_t (*retro_get_memory_size)(unsigned);
    void (*retro_unload_game)(void);

  private:
    static LibretroHost* ourHost;
    static bool environment(unsigned cmd, void* data);
    static void video(const void* data, unsigned width, unsigned height, size_t pitch);
    static size_t audioBatch(const int16_t* data, size_t frames);
    static void inputPoll() {}
    static int16_t inputState(unsigned port, unsigned device, unsigned index, unsigned id);

    std::string myError;
    bool myLoaded = false;
    bool myAcceptXrgb = true;
    retro_pixel_format myFormat = RETRO_PIXEL_FORMAT_0RGB1555;
    std::vector<uint8_t> myFrame;
    unsigned myWidth = 0, myHeight = 0;
    std::vector<int16_t> myAudio;
    std::map<std::string, std::string> myOptions, myDefaults;
    bool myOptionsChanged = false;
    std::vector<retro_memory_descriptor> myMemoryMap;
    retro_system_av_info myAvInfo = {};
    bool myAvChanged = false;
    std::vector<unsigned> myPortTypes;
    bool myPad[2][16] = {};
    int16_t myStick[2][2] = {};
    int16_t myMouseX[2] = {};
    bool myMouseLeft[2] = {};
    std::map<unsigned, bool> myKeys;

    void (*retro_init)(void);
    void (*retro_deinit)(void);
    void (*retro_run)(void);
    bool (*retro_load_game)(const retro_game_info*);
};

#endif
