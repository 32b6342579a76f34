#ifndef WAVWRITER_HPP
#define WAVWRITER_HPP

#include "bspf.hpp"

#include <vector>

// Writes 16-bit PCM sound as a RIFF WAVE file, replacing the target safely.
class WavWriter
{
  public:
    // samples: frames x channels values, interleaved. False with a reason in `error`.
    static bool write(const string& path, const std::vector<Int16>& samples, uInt32 rate,
                      uInt32 channels, string& error);
};

#endif
