/*
 * Loads the libretro core as a shared library and plays the frontend for it, so that tests can
 * drive the core through its C API. The constructor binds the exported functions, registers the
 * callbacks and then initialises the core; a load and calls to run() follow. While it runs, the
 * core calls back into the static functions, which reach the current host through ourHost and
 * store pictures, sound and settings there. The accessors then convert or hand over what was
 * stored. Because ourHost is a single pointer, one host must be destroyed before the next is
 * built.
 */
#include "LibretroHost.hpp"

#include "MD5.hpp"

#include <dlfcn.h>

#include <cstring>

LibretroHost* LibretroHost::ourHost = nullptr;

namespace {

void* openCore(std::string& error)
{
  // The library is opened once and never closed, so the core's own globals outlive each host; a
  // failed open leaves the handle null and is tried again by the next host.
  static void* handle = nullptr;
  if(!handle)
  {
    // RTLD_NOW makes an unresolved symbol fail here, with a dlerror() text, instead of at some
    // later call into the core.
    handle = dlopen(VCS_LIBRETRO_CORE, RTLD_NOW | RTLD_LOCAL);
    if(!handle)
      error = std::string("ERROR: ") + dlerror();
  }
  return handle;
}

template<class F> void bind(void* handle, const char* name, F& fn, std::string& error)
{
  fn = reinterpret_cast<F>(dlsym(handle, name));
  // Only the first missing name is kept; later failures do not overwrite it.
  if(!fn && error.empty())
    error = std::string("ERROR: the core lacks ") + name;
}

}  // namespace

LibretroHost::LibretroHost()
{
  void* core = openCore(myError);
  if(!core)
    return;
  void (*setEnvironment)(retro_environment_t) = nullptr;
  void (*setVideo)(retro_video_refresh_t) = nullptr;
  void (*setBatch)(retro_audio_sample_batch_t) = nullptr;
  void (*setPoll)(retro_input_poll_t) = nullptr;
  void (*setState)(retro_input_state_t) = nullptr;
  bind(core, "retro_set_environment", setEnvironment, myError);
  bind(core, "retro_set_video_refresh", setVideo, myError);
  bind(core, "retro_set_audio_sample_batch", setBatch, myError);
  bind(core, "retro_set_input_poll", setPoll, myError);
  bind(core, "retro_set_input_state", setState, myError);
  bind(core, "retro_init", retro_init, myError);
  bind(core, "retro_deinit", retro_deinit, myError);
  bind(core, "retro_run", retro_run, myError);
  bind(core, "retro_load_game", retro_load_game, myError);
  bind(core, "retro_get_system_info", retro_get_system_info, myError);
  bind(core, "retro_get_system_av_info", retro_get_system_av_info, myError);
  bind(core, "retro_set_controller_port_device", retro_set_controller_port_device, myError);
  bind(core, "retro_reset", retro_reset, myError);
  bind(core, "retro_serialize_size", retro_serialize_size, myError);
  bind(core, "retro_serialize", retro_serialize, myError);
  bind(core, "retro_unserialize", retro_unserialize, myError);
  bind(core, "retro_cheat_reset", retro_cheat_reset, myError);
  bind(core, "retro_cheat_set", retro_cheat_set, myError);
  bind(core, "retro_get_region", retro_get_region, myError);
  bind(core, "retro_get_memory_data", retro_get_memory_data, myError);
  bind(core, "retro_get_memory_size", retro_get_memory_size, myError);
  bind(core, "retro_unload_game", retro_unload_game, myError);
  // All or nothing: with any name missing the core is never called, and the destructor relies on
  // the same myError test.
  if(!myError.empty())
    return;
  // Must be set before the callbacks are registered, since the core may call environment() from
  // within retro_set_environment.
  ourHost = this;
  setEnvironment(environment);
  setVideo(video);
  setBatch(audioBatch);
  setPoll(inputPoll);
  setState(inputState);
  retro_init();
}

LibretroHost::~LibretroHost()
{
  if(!myError.empty())
    return;
  // Unload comes before deinit, and ourHost is cleared last because the core may still call back
  // during both.
  if(myLoaded)
    retro_unload_game();
  retro_deinit();
  ourHost = nullptr;
}

void LibretroHost::setOption(const std::string& key, const std::string& value)
{
  myOptions[key] = value;
  myOptionsChanged = true;
}

bool LibretroHost::loadData(const std::vector<uint8_t>& bytes, const std::string& path)
{
  retro_game_info info = {};
  info.path = path.c_str();
  info.data = bytes.data();
  info.size = bytes.size();
  myLoaded = retro_load_game(&info);
  return myLoaded;
}

bool LibretroHost::loadPath(const std::string& path)
{
  // Data stays null and size 0, so the core has to open the file itself.
  retro_game_info info = {};
  info.path = path.c_str();
  myLoaded = retro_load_game(&info);
  return myLoaded;
}

void LibretroHost::run(int frames)
{
  for(int i = 0; i < frames; ++i)
    retro_run();
}

std::vector<uint32_t> LibretroHost::picture() const
{
  std::vector<uint32_t> out(std::size_t(myWidth) * myHeight);
  for(std::size_t i = 0; i < out.size(); ++i)
  {
    if(myFormat == RETRO_PIXEL_FORMAT_XRGB8888)
    {
      uint32_t p;
      std::memcpy(&p, &myFrame[4 * i], 4);
      // Drops the unused top byte, so that it cannot make equal pictures differ.
      out[i] = p & 0xFFFFFF;
    }
    else
    {
      uint16_t p;
      std::memcpy(&p, &myFrame[2 * i], 2);
      // Each channel moves to the top of its byte and the low bits stay zero: 0xFFFF becomes
      // 0xF8FCF8, not 0xFFFFFF.
      out[i] = (uint32_t(p >> 11) << 19) | (uint32_t((p >> 5) & 0x3F) << 10) | (uint32_t(p & 0x1F) << 3);
    }
  }
  return out;
}

std::string LibretroHost::pictureMd5() const
{
  const std::vector<uint32_t> p = picture();
  // Only the pixels are hashed, not width or height.
  return md5Hex(reinterpret_cast<const uint8_t*>(p.data()), p.size() * 4);
}

std::vector<int16_t> LibretroHost::takeAudio()
{
  std::vector<int16_t> out;
  // The swap empties the store, so each call returns just the samples since the previous one.
  out.swap(myAudio);
  return out;
}

void LibretroHost::releaseAll()
{
  std::memset(myPad, 0, sizeof(myPad));
  std::memset(myStick, 0, sizeof(myStick));
  std::memset(myMouseX, 0, sizeof(myMouseX));
  std::memset(myMouseLeft, 0, sizeof(myMouseLeft));
  myKeys.clear();
}

bool LibretroHost::environment(unsigned cmd, void* data)
{
  LibretroHost& h = *ourHost;
  switch(cmd)
  {
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
    {
      const retro_pixel_format f = *static_cast<retro_pixel_format*>(data);
      // RGB565 is always accepted, XRGB8888 only if the test allows it; a refusal leaves myFormat
      // as it was.
      if(f == RETRO_PIXEL_FORMAT_RGB565 || (f == RETRO_PIXEL_FORMAT_XRGB8888 && h.myAcceptXrgb))
      {
        h.myFormat = f;
        return true;
      }
      return false;
    }
    case RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION:
      *static_cast<unsigned*>(data) = 2;
      return true;
    case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2:
    {
      const retro_core_options_v2* o = static_cast<const retro_core_options_v2*>(data);
      // The list ends at the entry whose key is null.
      for(const retro_core_option_v2_definition* d = o->definitions; d->key; ++d)
        h.myDefaults[d->key] = d->default_value;
      return true;
    }
    case RETRO_ENVIRONMENT_GET_VARIABLE:
    {
      retro_variable* v = static_cast<retro_variable*>(data);
      auto it = h.myOptions.find(v->key);
      if(it == h.myOptions.end())
        it = h.myDefaults.find(v->key);
      v->value = it == h.myDefaults.end() ? nullptr : it->second.c_str();
      return v->value != nullptr;
    }
    case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
      *static_cast<bool*>(data) = h.myOptionsChanged;
      // Reading the flag clears it, so a change is reported to the core once.
      h.myOptionsChanged = false;
      return true;
    case RETRO_ENVIRONMENT_SET_MEMORY_MAPS:
    {
      const retro_memory_map* m = static_cast<const retro_memory_map*>(data);
      // The descriptors are copied, but their ptr fields still point into the core's memory.
      h.myMemoryMap.assign(m->descriptors, m->descriptors + m->num_descriptors);
      return true;
    }
    case RETRO_ENVIRONMENT_SET_SYSTEM_AV_INFO:
      h.myAvInfo = *static_cast<const retro_system_av_info*>(data);
      h.myAvChanged = true;
      return true;
    case RETRO_ENVIRONMENT_SET_CONTROLLER_INFO:
    {
      h.myPortTypes.clear();
      // One count per port, up to the entry with null types.
      for(const retro_controller_info* c = static_cast<const retro_controller_info*>(data); c->types; ++c)
        h.myPortTypes.push_back(c->num_types);
      return true;
    }
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
      return true;
    default:
      return false;
  }
}

void LibretroHost::video(const void* data, unsigned width, unsigned height, size_t pitch)
{
  LibretroHost& h = *ourHost;
  if(!data)
    return;  // a duplicate frame
  const std::size_t bpp = h.myFormat == RETRO_PIXEL_FORMAT_XRGB8888 ? 4 : 2;
  h.myWidth = width;
  h.myHeight = height;
  h.myFrame.resize(std::size_t(width) * height * bpp);
  // Rows are packed as they are copied, since pitch may exceed the visible row: at 160 pixels of 2
  // bytes, row 3 lands at byte 960 but is read from 3 * pitch. picture() depends on this to index
  // without a pitch.
  for(unsigned y = 0; y < height; ++y)
    std::memcpy(&h.myFrame[y * width * bpp], static_cast<const uint8_t*>(data) + y * pitch, width * bpp);
}

size_t LibretroHost::audioBatch(const int16_t* data, size_t frames)
{
  // A frame is a left and a right sample, so 800 frames append 1600 values.
  ourHost->myAudio.insert(ourHost->myAudio.end(), data, data + 2 * frames);
  return frames;
}

int16_t LibretroHost::inputState(unsigned port, unsigned device, unsigned index, unsigned id)
{
  LibretroHost& h = *ourHost;
  if(port > 1)
    return 0;
  switch(device)
  {
    case RETRO_DEVICE_JOYPAD:
      return id < 16 && h.myPad[port][id];
    case RETRO_DEVICE_ANALOG:
      // Only the horizontal axis of the two sticks is reported; the vertical one reads as centred.
      return id == RETRO_DEVICE_ID_ANALOG_X && index < 2 ? h.myStick[port][index] : 0;
    case RETRO_DEVICE_MOUSE:
      if(id == RETRO_DEVICE_ID_MOUSE_X)
        return h.myMouseX[port];
      return id == RETRO_DEVICE_ID_MOUSE_LEFT && h.myMouseLeft[port];
    case RETRO_DEVICE_KEYBOARD:
      return h.myKeys.count(id) ? 1 : 0;
    default:
      return 0;
  }
}
