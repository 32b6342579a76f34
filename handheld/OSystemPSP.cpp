#include "OSystemPSP.hpp"

#include "EventHandler.hpp"
#include "FrameBuffer.hpp"
#include "FrameBufferSoft.hpp"
#include "SettingsPSP.hpp"
#include "SoundSDL.hpp"
#include "frontend.hpp"

#include <SDL.h>

#include <cstdlib>
#include <unistd.h>

OSystemPSP::OSystemPSP()
{
  const string cwd = currentDirectory();
  setBaseDir(cwd);
  setStateDir(cwd + "/state");
}

OSystemPSP::~OSystemPSP()
{
}

string OSystemPSP::currentDirectory()
{
  // getcwd with a null buffer allocates one of the needed size (no length limit).
  char* cwd = ::getcwd(nullptr, 0);
  if(!cwd)
    return ".";
  string dir(cwd);
  std::free(cwd);
  return dir;
}

Settings* OSystemPSP::makeSettings()
{
  return new SettingsPSP(this);
}

void OSystemPSP::mainLoop()
{
  clear_screen_twice();
  // Until the frontend asks the program to end (its exit, the window's close button).
  while(!myEventHandler->doQuit() && !frontend_exit_requested())
  {
    myEventHandler->poll(getTicks());
    myFrameBuffer->update();
    // A movie played back ends the program after its last frame.
    if(myFrameBuffer->movieEnded())
      frontend_request_exit(0);
  }
}

uInt32 OSystemPSP::getTicks()
{
  return uInt32(SDL_GetTicks()) * 1000u;
}

void OSystemPSP::getScreenDimensions(int& width, int& height)
{
  width = 480;
  height = 272;
}

FrameBuffer* OSystemPSP::makeFrameBuffer()
{
  FrameBufferSoft* frameBuffer = new FrameBufferSoft(*this);
  frameBuffer->setHost(&frontend_frame_host());
  // Frames are drawn and shown where they changed, and where the frontend drew over them.
  frameBuffer->setScreenTracker(&frontend_screen_tracker());
  return frameBuffer;
}

Sound* OSystemPSP::makeSound()
{
  SoundSDL* sound = new SoundSDL(this, mySoundStartDelay);
  sound->setLevelSource(frontend_sound_level);
  return sound;
}
