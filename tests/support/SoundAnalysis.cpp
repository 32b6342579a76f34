/*
 * Measures recorded sound in two ways: directly on the samples, for pitch and for sudden level
 * changes, and through a windowed Fourier transform, for energy that does not belong to a tone's
 * harmonics. The functions keep no state and only read the caller's samples. Positions are
 * fractional sample indices, so a position found by steps() can be handed straight to stepSize().
 */
#include "SoundAnalysis.hpp"

#include <cmath>
#include <complex>
#include <algorithm>

namespace soundanalysis {

// Takes the average period between the first and last rising crossing. Fewer than two crossings
// enclose no period and give 0.
double pitch(const std::vector<int16_t>& s, size_t from, size_t count, double rate)
{
  double first = -1.0, last = -1.0;
  int crossings = 0;
  for(size_t i = from + 1; i < from + count && i < s.size(); ++i)
    if(s[i - 1] < 0 && s[i] >= 0)
    {
      // Straight-line interpolation: from -100 to 300 the zero lies 100 / 400 = 0.25 of a sample
      // after i - 1. The divisor is positive because the signs differ.
      const double t = double(i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]);
      if(first < 0)
        first = t;
      last = t;
      ++crossings;
    }
  if(crossings < 2)
    return 0.0;
  // N crossings enclose N - 1 periods: 11 crossings over 1000 samples at 44100 Hz give 10 * 44100
  // / 1000 = 441 Hz.
  return (crossings - 1) * rate / (last - first);
}

namespace {

// In-place radix-2 transform without scaling; the size must be a power of two.
void fft(std::vector<std::complex<double>>& a)
{
  const size_t n = a.size();
  // Puts the input in bit-reversed order by counting j up from its top bit: for n = 8, index 1
  // swaps with 4 and 3 with 6. Testing i < j swaps each pair once.
  for(size_t i = 1, j = 0; i < n; ++i)
  {
    size_t bit = n >> 1;
    for(; j & bit; bit >>= 1)
      j ^= bit;
    j ^= bit;
    if(i < j)
      std::swap(a[i], a[j]);
  }
  // Joins neighbouring transforms of len / 2 into ones of len, doubling until the whole array is
  // one transform.
  for(size_t len = 2; len <= n; len <<= 1)
  {
    const double angle = -2.0 * M_PI / double(len);
    const std::complex<double> w(std::cos(angle), std::sin(angle));
    for(size_t i = 0; i < n; i += len)
    {
      std::complex<double> wk(1.0, 0.0);
      for(size_t k = 0; k < len / 2; ++k)
      {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        wk *= w;
      }
    }
  }
}

}  // namespace

double offHarmonicDb(const std::vector<int16_t>& s, size_t from, int log2n, double rate,
                     double fundamental)
{
  const size_t n = size_t(1) << log2n;
  std::vector<std::complex<double>> a(n);
  for(size_t i = 0; i < n; ++i)
  {
    const double x = 2.0 * M_PI * double(i) / double(n - 1);
    const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) -
                     0.01168 * std::cos(3 * x);
    // Positions past the end of the sound count as silence.
    a[i] = (from + i < s.size()) ? w * s[from + i] : 0.0;
  }
  fft(a);
  // The window's main lobe is 4 bins wide each side; a little more for the drift of a
  // rate that follows the pace.
  const double binHz = rate / double(n);
  const double lobe = 6.0;
  double fund = 0.0, off = 0.0;
  // Starts beyond the lobe around 0 Hz, so a constant offset in the sound is not counted.
  for(size_t b = size_t(lobe) + 1; b < n / 2; ++b)
  {
    const double f = b * binHz;
    const double e = std::norm(a[b]);
    // Number of the nearest harmonic. It is 0 below half the fundamental, which counts as off.
    // Harmonics from the second up enter neither sum.
    const double k = std::round(f / fundamental);
    const bool onHarmonic = k >= 1 && std::fabs(f - k * fundamental) <= lobe * binHz;
    if(!onHarmonic)
      off += e;
    else if(k == 1)
      fund += e;
  }
  if(fund <= 0.0)
    return 0.0;
  return 10.0 * std::log10(off / fund);
}

std::vector<double> steps(const std::vector<int16_t>& s, size_t from, size_t count,
                          double threshold)
{
  // A band-limited step rises over a few samples: find where the change over 4 samples
  // passes the threshold, then its steepest point.
  std::vector<double> found;
  // Stops early enough for s[i + 2] to exist; the loop starts at from + 2 for the same reason on
  // the other side.
  const size_t end = std::min(s.size() - 3, from + count);
  for(size_t i = from + 2; i < end; ++i)
  {
    const double d = double(s[i + 2]) - double(s[i - 2]);
    if(std::fabs(d) < threshold)
      continue;
    size_t best = i;
    double bestSlope = 0.0;
    for(size_t j = i; j < i + 6 && j + 1 < s.size(); ++j)
    {
      const double slope = std::fabs(double(s[j + 1]) - double(s[j]));
      if(slope > bestSlope)
      {
        bestSlope = slope;
        best = j;
      }
    }
    found.push_back(double(best) + 0.5);
    // Jumps past the rest of this edge, so one step is not reported twice.
    i = best + 6;
  }
  return found;
}

double stepSize(const std::vector<int16_t>& s, double at, int span)
{
  // For at = 100.5 and span = 4, samples 94 to 96 are averaged before and 105 to 107 after,
  // leaving out the edge itself. All six must lie within s.
  const long c = long(std::floor(at));
  double before = 0.0, after = 0.0;
  for(int k = 0; k < 3; ++k)
  {
    before += s[size_t(c - span - k)];
    after += s[size_t(c + 1 + span + k)];
  }
  return (after - before) / 3.0;
}

}  // namespace soundanalysis
