/*
 * Offers the player's settings to the frontend and reads the choices back as a Values record. One
 * table holds keys, choices and defaults: announce hands it over as it stands or flattens it into
 * plain variable strings, and read then asks for the keys one at a time. Table and reader are tied
 * by spelling alone, so a renamed key or choice has to change in both. An option the frontend
 * gives no value for leaves its field as Values initialises it.
 */
#include "LibretroOptions.hpp"

#include <cstdlib>
#include <cstring>

namespace {

retro_core_option_v2_category ourCategories[] = {
  { "video", "Video", "Palette, TV format and how flickering objects are shown." },
  { "system", "System", "The emulated processor." },
  { "input", "Input", "Paddles, driving wheel and the controller ports." },
  { nullptr, nullptr, nullptr },
};

// Each category name must match a key in ourCategories, and each default must be one of its own
// choices. The entry with a null key ends the loop in announce.
retro_core_option_v2_definition ourDefinitions[] = {
  { "vcsplay_palette", "Palette", nullptr,
    "The colour table: the standard one, the console's original measurements, or z26's.",
    nullptr, "video",
    { { "standard", "Standard" }, { "original", "Original" }, { "z26", "z26" }, { nullptr, nullptr } },
    "standard" },
  { "vcsplay_tv_format", "TV format", nullptr,
    "Auto takes the game's record, or tells PAL from NTSC by the frame length. Restarts the game.",
    nullptr, "video",
    { { "auto", "Auto" }, { "NTSC", "NTSC (60 Hz)" }, { "PAL", "PAL (50 Hz)" }, { nullptr, nullptr } },
    "auto" },
  { "vcsplay_flicker", "Flicker", nullptr,
    "How two consecutive frames combine. Auto uses phosphor for games known to flicker. "
    "Simple shows the previous frame where the new one is black; average mixes them; "
    "phosphor lets a lit pixel fade.",
    nullptr, "video",
    { { "auto", "Auto" }, { "none", "None" }, { "simple", "Simple" }, { "average", "Average" },
      { "phosphor", "Phosphor" }, { nullptr, nullptr } },
    "auto" },
  { "vcsplay_cpu", "CPU interpreter", nullptr,
    "Both run every program alike; high is the faster one.", nullptr, "system",
    { { "high", "High" }, { "low", "Low" }, { nullptr, nullptr } },
    "high" },
  { "vcsplay_paddle_sensitivity", "Paddle and wheel sensitivity", nullptr,
    "How fast a stick or a mouse turns the paddles and the driving wheel.", nullptr, "input",
    { { "25", "25 %" }, { "50", "50 %" }, { "75", "75 %" }, { "100", "100 %" }, { "150", "150 %" },
      { "200", "200 %" }, { "300", "300 %" }, { nullptr, nullptr } },
    "100" },
  { "vcsplay_swap_ports", "Swap controller ports", nullptr,
    "Auto takes the game's record. Restarts the game.", nullptr, "input",
    { { "auto", "Auto" }, { "NO", "No" }, { "YES", "Yes" }, { nullptr, nullptr } },
    "auto" },
  { nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, { { nullptr, nullptr } }, nullptr },
};

retro_core_options_v2 ourOptions = { ourCategories, ourDefinitions };

// Gives null when there is no callback, the call is refused or no value is set, so a caller needs
// one test.
const char* value(retro_environment_t environment, const char* key)
{
  retro_variable var = { key, nullptr };
  if(environment && environment(RETRO_ENVIRONMENT_GET_VARIABLE, &var) && var.value)
    return var.value;
  return nullptr;
}

}  // namespace

void LibretroOptions::announce(retro_environment_t environment)
{
  // Stays 0 if the frontend doesn't answer the query, which leads to the plain list below.
  unsigned version = 0;
  if(environment(RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION, &version) && version >= 2 &&
     environment(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2, &ourOptions))
    return;
  // "Description; first|second|..." with the default first, for frontends without v2.
  static string texts[sizeof(ourDefinitions) / sizeof(ourDefinitions[0])];
  // Static, like the strings it points into, so the pointers outlive this call. The size counts
  // the table's null entry, which leaves room for the terminator.
  static retro_variable vars[sizeof(ourDefinitions) / sizeof(ourDefinitions[0])];
  std::size_t n = 0;
  for(const retro_core_option_v2_definition* d = ourDefinitions; d->key; ++d, ++n)
  {
    // For the sensitivity this builds "Paddle and wheel sensitivity; 100|25|50|75|150|200|300":
    // the loop skips the default, already placed first.
    string text = string(d->desc) + "; " + d->default_value;
    for(const retro_core_option_value* v = d->values; v->value; ++v)
      if(std::strcmp(v->value, d->default_value) != 0)
        text += string("|") + v->value;
    texts[n] = text;
    vars[n] = { d->key, texts[n].c_str() };
  }
  vars[n] = { nullptr, nullptr };
  environment(RETRO_ENVIRONMENT_SET_VARIABLES, vars);
}

LibretroOptions::Values LibretroOptions::read(retro_environment_t environment)
{
  Values v;
  if(const char* s = value(environment, "vcsplay_palette"))
    v.palette = s;
  // "auto" and unknown text both become the empty string.
  if(const char* s = value(environment, "vcsplay_tv_format"))
    v.format = (std::strcmp(s, "NTSC") == 0 || std::strcmp(s, "PAL") == 0) ? s : "";
  if(const char* s = value(environment, "vcsplay_cpu"))
    v.cpu = std::strcmp(s, "low") == 0 ? "low" : "high";
  if(const char* s = value(environment, "vcsplay_flicker"))
  {
    // The index is cast to Flicker, so this order must follow that enumeration. An unknown name
    // changes nothing.
    static const char* const names[] = { "auto", "none", "simple", "average", "phosphor" };
    for(int i = 0; i < 5; ++i)
      if(std::strcmp(s, names[i]) == 0)
        v.flicker = Flicker(i);
  }
  if(const char* s = value(environment, "vcsplay_paddle_sensitivity"))
  {
    // Text without a leading number gives 0 and is dropped; LibretroInput::setSensitivity does the
    // clamping to 10..400.
    const int percent = std::atoi(s);
    if(percent > 0)
      v.sensitivity = percent;
  }
  if(const char* s = value(environment, "vcsplay_swap_ports"))
    v.swapPorts = (std::strcmp(s, "YES") == 0 || std::strcmp(s, "NO") == 0) ? s : "";
  return v;
}
