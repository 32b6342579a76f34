#ifndef OSYSTEMPSP_HPP
#define OSYSTEMPSP_HPP

#include "OSystem.hpp"

// The handheld's host-system object: SDL software frame buffer and SDL sound output,
// a 480 x 272 display limit, and the emulation loop.
class OSystemPSP : public OSystem
{
  public:
    OSystemPSP();
    ~OSystemPSP() override;

    Settings* makeSettings() override;   // SettingsPSP
    void mainLoop() override;
    uInt32 getTicks() override;
    void getScreenDimensions(int& width, int& height) override;
    void setDefaultJoyButtonMap() override {}
    void setDefaultJoyAxisMap() override {}

    // The pause between opening a sound device and its playback (1000 ms; the device
    // settles), for the sound output made next.
    void setSoundStartDelay(uInt32 milliseconds) { mySoundStartDelay = milliseconds; }

    // Current working directory of any length; "." when it cannot be read.
    static string currentDirectory();

  protected:
    FrameBuffer* makeFrameBuffer() override;
    Sound* makeSound() override;
    // The handheld's file-system layer reports every directory as missing and creates
    // none: the frontend manages its own directories.
    bool directoryExists(const string&) const override { return false; }
    bool makeDirectory(const string&) const override { return false; }

  private:
    uInt32 mySoundStartDelay = 1000;
};

#endif
