#include "BandLimitedSteps.hpp"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Modified Bessel function of the first kind, order 0 (the Kaiser window's shape).
double besselI0(double x)
{
  double sum = 1.0, term = 1.0;
  for(int k = 1; k < 40; ++k)
  {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
    if(term < sum * 1e-17)
      break;
  }
  return sum;
}

// Cut-off as a fraction of the output rate, and the window's beta (about 80 dB of
// side-lobe rejection; with 32 taps the stop band then begins near 0.5).
constexpr double kCutoff = 0.42;
constexpr double kBeta = 7.86;

}  // namespace

const BandLimitedSteps::Kernel BandLimitedSteps::ourKernel;

BandLimitedSteps::Kernel::Kernel()
{
  // The step H(x) = integral of the windowed sinc from -kWidth/2 to x, on a grid of
  // 1/kPhases samples (trapezoids four to a grid cell).
  const int cells = kWidth * kPhases;
  const int sub = 4;
  const double dx = 1.0 / (kPhases * sub);
  const double half = kWidth / 2.0;
  const double norm = besselI0(kBeta);
  auto impulse = [&](double x) {
    const double r = x / half;
    if(r <= -1.0 || r >= 1.0)
      return 0.0;
    const double window = besselI0(kBeta * std::sqrt(1.0 - r * r)) / norm;
    const double a = 2.0 * kCutoff * x;
    const double sinc = (a == 0.0) ? 1.0 : std::sin(M_PI * a) / (M_PI * a);
    return 2.0 * kCutoff * sinc * window;
  };
  std::vector<double> step(cells + 1, 0.0);
  double sum = 0.0, previous = impulse(-half);
  for(int m = 1; m <= cells; ++m)
  {
    for(int s = 1; s <= sub; ++s)
    {
      const double value = impulse(-half + ((m - 1) * sub + s) * dx);
      sum += 0.5 * (previous + value) * dx;
      previous = value;
    }
    step[m] = sum;
  }
  const double total = sum;  // ~1; dividing by it makes the step end exactly at 1

  // Phase j: the step lies j / kPhases after a sample; sample k of the kernel sees
  // H(k - j / kPhases - kDelay), grid index k * kPhases - j. Taps are differences of the
  // rounded step, and the last sample is pinned at one unit, so the taps sum to kUnit.
  for(int j = 0; j < kPhases; ++j)
  {
    Int32 before = 0;
    for(int k = 0; k < kWidth; ++k)
    {
      const int m = k * kPhases - j;
      Int32 reached = (m <= 0) ? 0 : Int32(std::lround(step[m] / total * kUnit));
      if(k == kWidth - 1)
        reached = kUnit;
      taps[j][k] = reached - before;
      before = reached;
    }
  }
}

BandLimitedSteps::BandLimitedSteps()
{
  clear();
}

void BandLimitedSteps::clear()
{
  std::memset(myDeltas, 0, sizeof(myDeltas));
  myLevel = 0;
}

void BandLimitedSteps::read(Int32* out, uInt32 n)
{
  Int32 level = myLevel;
  for(uInt32 i = 0; i < n; ++i)
  {
    level += myDeltas[i];
    out[i] = level;
  }
  myLevel = level;
  const uInt32 total = kMaxRead + kWidth;
  std::memmove(myDeltas, myDeltas + n, (total - n) * sizeof(Int32));
  std::memset(myDeltas + (total - n), 0, n * sizeof(Int32));
}
