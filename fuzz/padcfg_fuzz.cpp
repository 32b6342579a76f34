// libFuzzer target: any bytes as the game pad's "pad.cfg". Whatever is read keeps every
// value in its range (buttons NONE or a pad button, stick axes 0..31, dead zone
// 0..32766), no more lines are reported bad than the file has, and the configuration
// read, written out as key=value lines, reads back from the defaults to itself.
#include "FuzzSupport.hpp"

#include "input.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::string format(const PadConfig& c)
{
  std::string text;
  char line[64];
  for(int i = 0; i < PAD_CONFIG_BUTTONS; ++i)
  {
    std::snprintf(line, sizeof(line), "button%d=%s\n", i, c.button[i] < 0 ? "NONE" : pad_button_names[c.button[i]]);
    text += line;
  }
  std::snprintf(line, sizeof(line), "stick_x=%d\nstick_y=%d\ndeadzone=%d\n", c.stick_x, c.stick_y, c.dead_zone);
  return text + line;
}

bool same(const PadConfig& a, const PadConfig& b)
{
  return std::equal(a.button, a.button + PAD_CONFIG_BUTTONS, b.button) && a.stick_x == b.stick_x &&
         a.stick_y == b.stick_y && a.dead_zone == b.dead_zone;
}

int gQuiet = -1, gStderr = -1;

// Each bad line is a warning on stderr; the reader's own, not libFuzzer's, goes to
// /dev/null.
int readQuietly(const std::string& path, PadConfig& config)
{
  std::fflush(stderr);
  dup2(gQuiet, 2);
  const int bad = read_pad_config(path.c_str(), config);
  std::fflush(stderr);
  dup2(gStderr, 2);
  return bad;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  gQuiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  gStderr = dup(2);
  fuzz::check(gQuiet >= 0 && gStderr >= 0, "cannot set up a quiet stderr");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = fuzz::scratchPath("pad.cfg");
  fuzz::writeFile(path, data, size);
  PadConfig config = pad_config_defaults();
  const int bad = readQuietly(path, config);
  const int lines = int(std::count(data, data + size, uint8_t('\n'))) + 1;
  fuzz::check(bad >= 0 && bad <= lines, "more bad lines than lines");
  for(int b : config.button)
    fuzz::check(b >= -1 && b <= BTN_RTRIGGER, "a button outside the pad's");
  fuzz::check(config.stick_x >= 0 && config.stick_x <= 31 && config.stick_y >= 0 && config.stick_y <= 31,
              "a stick axis out of range");
  fuzz::check(config.dead_zone >= 0 && config.dead_zone <= 32766, "a dead zone out of range");

  const std::string text = format(config);
  fuzz::writeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  PadConfig again = pad_config_defaults();
  fuzz::check(readQuietly(path, again) == 0, "a written pad.cfg has bad lines");
  fuzz::check(same(again, config), "a written pad.cfg reads back otherwise");
  return 0;
}
