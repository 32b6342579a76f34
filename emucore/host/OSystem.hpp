#ifndef OSYSTEM_HPP
#define OSYSTEM_HPP

#include "bspf.hpp"

#include <vector>

class Console;
class EventHandler;
class FrameBuffer;
class PropertiesSet;
class SaveKeyStore;
class Settings;
class Sound;

// The host-system object: owns the frame buffer, the sound output and the current
// console, and points to the event handler, settings and game database that the host
// session (HostSession) builds beside it. Exactly one exists per process.
class OSystem
{
  public:
    OSystem();
    virtual ~OSystem();
    OSystem(const OSystem&) = delete;
    OSystem& operator=(const OSystem&) = delete;

    // Largest ROM image read from a plain file or accepted from a ZIP member.
    static constexpr uInt32 kMaxRomSize = 524288;

    // Whether a file or archive member name ends in ".rom", ".a26", ".bin" or ".mvc" (a
    // Moviecart movie; any case): the one rule both ZIP readers use to pick the game's
    // member.
    static bool isRomFileName(const char* name, std::size_t length);

    virtual bool create();
    virtual void setFramerate(uInt32 framerate) { myFrameRate = framerate; }
    virtual void mainLoop() = 0;
    virtual uInt32 getTicks() = 0;  // microseconds
    virtual void getScreenDimensions(int& width, int& height) = 0;
    virtual void setDefaultJoyButtonMap();
    virtual void setDefaultJoyAxisMap();
    virtual void setDefaultJoyHatMap() {}
    virtual void pollHook(int) {}
    virtual bool joyHook() { return false; }
    virtual void cursorHook(int) {}
    virtual void stateChanged(bool paused) { (void)paused; }

    // The settings of this kind of host (the core's defaults unless a host changes
    // them), made and owned by the host session.
    virtual Settings* makeSettings();

    // Host services. The SDL-based kinds are made by the two factory hooks below so
    // that the core never includes SDL; a headless host overrides them.
    bool createFrameBuffer();
    void createSound();

    // Builds a console for a ROM file (plain or ZIP). The running console is replaced
    // only when the new one assembled; on any failure the old one keeps running.
    // An empty name rebuilds the console for the last ROM.
    bool createConsole(const string& romfile = "");
    // The same for an image already in memory (plain or a ZIP archive), as a libretro
    // frontend hands it over; `name` stands for the file in the database and messages.
    bool createConsole(const string& name, const uInt8* data, uInt32 size);
    // Builds the console again from the image the running one was built from (the file
    // may be gone: a ZIP member is read from a temporary file), looking its properties
    // up afresh; the running console is replaced only on success.
    bool rebuildConsole();

    // Reads a ROM image (first 512 KiB of a plain file, or the first ".rom"/".a26"/".bin"
    // member of a ZIP archive; only regular files, opened without blocking), computes its MD5 and registers a record for a game the
    // database does not know. On success *image is a new[] buffer the caller deletes.
    bool openROM(const string& file, string& md5, uInt8** image, int* size);

    // Machine state of the current console, keyed by its "Cartridge.MD5". A save goes
    // to a temporary file that replaces the old one only when complete; a refused or
    // failed load leaves the machine as it was. False without a console.
    bool saveState(const string& file);
    bool loadState(const string& file);

    // The one SaveKey's contents, shared by every game of the run, made at the first
    // use: the file of the "savekey" setting (a tool's choice; no default), else
    // savekey.dat in the base directory,
    // else memory only. Written at most once a second by frameDone and at destruction.
    SaveKeyStore* saveKeyStore();
    // After each emulated frame: the host's periodic work (the SaveKey file).
    void frameDone();

    void setBaseDir(const string& dir);
    void setStateDir(const string& dir);

    // Set by the objects themselves at construction (and cleared at their destruction).
    void attach(EventHandler* eventHandler) { myEventHandler = eventHandler; }
    void attach(Settings* settings) { mySettings = settings; }
    void attach(PropertiesSet* propset) { myPropSet = propset; }

    EventHandler& eventHandler() const { return *myEventHandler; }
    FrameBuffer& frameBuffer() const { return *myFrameBuffer; }
    Sound& sound() const { return *mySound; }
    Settings& settings() const { return *mySettings; }
    PropertiesSet& propSet() const { return *myPropSet; }
    Console& console() const { return *myConsole; }

    EventHandler* eventHandlerPtr() const { return myEventHandler; }
    FrameBuffer* frameBufferPtr() const { return myFrameBuffer; }
    Sound* soundPtr() const { return mySound; }
    Settings* settingsPtr() const { return mySettings; }
    PropertiesSet* propSetPtr() const { return myPropSet; }
    Console* consolePtr() const { return myConsole; }
    bool hasConsole() const { return myConsole != nullptr; }

    uInt32 frameRate() const { return myFrameRate; }
    const string& baseDir() const { return myBaseDir; }
    const string& stateDir() const { return myStateDir; }
    const string& propertiesFile() const { return myPropertiesFile; }
    const string& romFile() const { return myRomFile; }
    // The file a Moviecart movie plays from: the ROM file, or the temporary copy of a
    // movie unpacked from a ZIP archive.
    const string& movieFile() const { return myMovieFile.empty() ? myRomFile : myMovieFile; }
    const string& features() const { return myFeatures; }

  protected:
    // Replaces the console by one built from the image (kept by the console as a copy).
    bool assembleConsole(const uInt8* image, int size, const string& md5);
    // Registers a record named after the file for a game the database does not know.
    void registerImage(const string& file, const string& md5, const uInt8* image, uInt32 size);

    // Factories of the host's frame buffer and sound output (SDL kinds in the program).
    virtual FrameBuffer* makeFrameBuffer() = 0;
    virtual Sound* makeSound() = 0;

    // File-system layer used by setBaseDir/setStateDir: the handheld reports every
    // directory as missing and creates none.
    virtual bool directoryExists(const string& dir) const;
    virtual bool makeDirectory(const string& dir) const;

    EventHandler* myEventHandler;
    FrameBuffer* myFrameBuffer;
    Sound* mySound;
    Settings* mySettings;
    PropertiesSet* myPropSet;
    Console* myConsole;
    uInt32 myFrameRate;
    string myBaseDir;
    string myStateDir;
    string myPropertiesFile;
    string myRomFile;
    std::vector<uInt8> myRomImage;   // the image of the running console's ROM
    string myRomMd5;
    string myMovieFile;   // a movie's temporary copy out of an archive, removed when replaced
    string myFeatures;
    SaveKeyStore* mySaveKeyStore = nullptr;
    // Why the last openROM failed ("No such file or directory", "empty file" ...).
    string myOpenFailure;
};

#endif
