#ifndef LIBRETROOPTIONS_HPP
#define LIBRETROOPTIONS_HPP

#include "bspf.hpp"

#include <libretro.h>

// The core's options as the frontend shows them (core options v2, with the plain
// variable list for frontends without them) and their current values.
class LibretroOptions
{
  public:
    // How consecutive frames are combined: flicker games draw objects every other frame.
    enum Flicker { FlickerAuto, FlickerNone, FlickerSimple, FlickerAverage, FlickerPhosphor };

    struct Values
    {
      string palette = "standard";  // the "palette" setting
      string format;                // "" (the game's record or detection), "NTSC", "PAL"
      string cpu = "high";          // the "cpu" setting
      Flicker flicker = FlickerAuto;
      int sensitivity = 100;        // percent
      string swapPorts;             // "" (the game's record), "YES", "NO"
    };

    // Announces the options to the frontend.
    static void announce(retro_environment_t environment);
    // The values the frontend holds now (defaults for those it does not report).
    static Values read(retro_environment_t environment);
};

#endif
