// The libretro API: plain functions the frontend calls, each handed to the one core
// object. The API has no context argument, so the callbacks and the core live here.
#include "LibretroCore.hpp"

#include <libretro.h>

#include <cstring>
#include <memory>

namespace {
LibretroCore::Callbacks ourCallbacks;
std::unique_ptr<LibretroCore> ourCore;
}

RETRO_API unsigned retro_api_version(void)
{
  return RETRO_API_VERSION;
}

RETRO_API void retro_set_environment(retro_environment_t cb)
{
  ourCallbacks.environment = cb;
  LibretroCore::announce(cb);
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t cb) { ourCallbacks.video = cb; }
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t cb) { ourCallbacks.audioBatch = cb; }
RETRO_API void retro_set_input_poll(retro_input_poll_t cb) { ourCallbacks.inputPoll = cb; }
RETRO_API void retro_set_input_state(retro_input_state_t cb) { ourCallbacks.inputState = cb; }

RETRO_API void retro_init(void)
{
  ourCore.reset(new LibretroCore(ourCallbacks));
}

RETRO_API void retro_deinit(void)
{
  ourCore.reset();
}

RETRO_API void retro_get_system_info(struct retro_system_info* info)
{
  std::memset(info, 0, sizeof(*info));
  info->library_name = "vcsplay";
  info->library_version = VCSPLAY_VERSION;
  info->valid_extensions = "a26|bin|rom|zip";
  // The core reads the file, ZIP archives included, as the program does; Debian's
  // RetroArch cannot read an archive's member for a core itself. A frontend that hands
  // the bytes over anyway is served from memory.
  info->need_fullpath = true;
  info->block_extract = true;
}

RETRO_API void retro_get_system_av_info(struct retro_system_av_info* info)
{
  if(ourCore)
    ourCore->avInfo(*info);
}

RETRO_API void retro_set_controller_port_device(unsigned port, unsigned device)
{
  if(ourCore)
    ourCore->setPortDevice(port, device);
}

RETRO_API void retro_reset(void)
{
  if(ourCore)
    ourCore->reset();
}

RETRO_API void retro_run(void)
{
  if(ourCore)
    ourCore->run();
}

RETRO_API size_t retro_serialize_size(void)
{
  return ourCore ? ourCore->serializeSize() : 0;
}

RETRO_API bool retro_serialize(void* data, size_t size)
{
  return ourCore && ourCore->serialize(data, size);
}

RETRO_API bool retro_unserialize(const void* data, size_t size)
{
  return ourCore && ourCore->unserialize(data, size);
}

RETRO_API void retro_cheat_reset(void)
{
  if(ourCore)
    ourCore->cheatReset();
}

RETRO_API void retro_cheat_set(unsigned index, bool enabled, const char* code)
{
  if(ourCore)
    ourCore->cheatSet(index, enabled, code);
}

RETRO_API bool retro_load_game(const struct retro_game_info* game)
{
  return ourCore && ourCore->load(game);
}

RETRO_API bool retro_load_game_special(unsigned, const struct retro_game_info*, size_t)
{
  return false;
}

RETRO_API void retro_unload_game(void)
{
  if(ourCore)
    ourCore->unload();
}

RETRO_API unsigned retro_get_region(void)
{
  return ourCore ? ourCore->region() : RETRO_REGION_NTSC;
}

RETRO_API void* retro_get_memory_data(unsigned id)
{
  return ourCore ? ourCore->memoryData(id) : nullptr;
}

RETRO_API size_t retro_get_memory_size(unsigned id)
{
  return ourCore ? ourCore->memorySize(id) : 0;
}
