#ifndef SOUND_ANALYSIS_HPP
#define SOUND_ANALYSIS_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

// Measurements on 16-bit mono sound, for the tests of the sound path.
namespace soundanalysis {

// Frequency (Hz) from the rising zero crossings of samples [from, from + count),
// interpolated between samples.
double pitch(const std::vector<int16_t>& s, size_t from, size_t count, double rate);

// Energy off the harmonics of `fundamental` relative to the fundamental's, in dB, over
// 2^log2n samples from `from` (Blackman-Harris window; bins near 0 Hz are left out).
double offHarmonicDb(const std::vector<int16_t>& s, size_t from, int log2n, double rate,
                     double fundamental);

// Where a step of at least `threshold` codes happens, as sample positions (the middle of
// the step), from `from` for `count` samples.
std::vector<double> steps(const std::vector<int16_t>& s, size_t from, size_t count,
                          double threshold);

// The change across position `at` (mean of 3 samples `span` after minus 3 before).
double stepSize(const std::vector<int16_t>& s, double at, int span);

}  // namespace soundanalysis

#endif
