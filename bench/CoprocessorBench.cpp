// Frame times of CDFJ images built here whose ARM routine is a count-down of N rounds
// (two instructions each), and the time the TV-format check takes on them when the game
// is loaded:
//   ordinary   a frame kernel (VSYNC, one call of 2,000 rounds, 255 lines) as a game has;
//   busy       2,000 rounds called back to back: the ARM busy all the time, the most a
//              real game can ask of it;
//   hostile5M  the frame kernel calling 2.5 M rounds, 5 M instructions a call.
// Counters: frame_ms (mean), worst_frame_ms; for the loads load_ms with the format
// check, given_ms with the format given, worst_check_ms the largest difference.
#include "CartridgeArm.hpp"
#include "Console.hpp"
#include "HostSession.hpp"
#include "MediaSource.hpp"
#include "OSystem.hpp"
#include "OSystemHeadless.hpp"
#include "RandomSource.hpp"
#include "Settings.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void put32(std::vector<uInt8>& image, uInt32 at, uInt32 v)
{
  for(int i = 0; i < 4; ++i)
    image[at + i] = uInt8(v >> (8 * i));
}

// The image in a temporary file (the host loads games from files).
std::string cdfjImage(uInt32 rounds, bool backToBack)
{
  std::vector<uInt8> image(32768, 0);
  std::memcpy(image.data() + 0x0174, "CDFJCDFJCDFJ", 12);
  // loop: LDA #$FF / STA CALLFN / INC $80 / JMP loop
  const std::vector<uInt8> calls = { 0xA9, 0xFF, 0x8D, 0xF3, 0x1F, 0xE6, 0x80, 0x4C, 0x80, 0xF0 };
  // frame: LDA #2 / STA VSYNC / 3 x STA WSYNC / LDA #0 / STA VSYNC / LDA #$FF /
  // STA CALLFN / LDX #255 / line: STA WSYNC / DEX / BNE line / JMP frame
  const std::vector<uInt8> kernel = {
    0xA9, 0x02, 0x85, 0x00, 0x85, 0x02, 0x85, 0x02, 0x85, 0x02, 0xA9, 0x00, 0x85, 0x00,
    0xA9, 0xFF, 0x8D, 0xF3, 0x1F, 0xA2, 0xFF, 0x85, 0x02, 0xCA, 0xD0, 0xFB, 0x4C, 0x80, 0xF0,
  };
  const std::vector<uInt8>& program = backToBack ? calls : kernel;
  std::copy(program.begin(), program.end(), image.begin() + 0x7080);
  image[0x7FFC] = 0x80;
  image[0x7FFD] = 0xF0;
  // ARM: ADD r0, pc, #1 / BX r0; Thumb: LDR r1, =rounds / loop: SUBS r1, #1 / BNE loop /
  // BX LR.
  put32(image, 0x0800, 0xE28F0001);
  put32(image, 0x0804, 0xE12FFF10);
  const uInt16 thumb[] = { 0x4902, 0x3901, 0xD1FD, 0x4770, 0, 0 };
  for(size_t i = 0; i < 6; ++i)
  {
    image[0x0808 + 2 * i] = uInt8(thumb[i]);
    image[0x0809 + 2 * i] = uInt8(thumb[i] >> 8);
  }
  put32(image, 0x0814, rounds);
  char name[] = "/tmp/vcs-cdfj-bench-XXXXXX";
  const int fd = mkstemp(name);
  if(fd < 0)
    return std::string();
  const bool written = write(fd, image.data(), image.size()) == ssize_t(image.size());
  close(fd);
  return written ? std::string(name) : std::string();
}

double msSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Loads the image into a headless host: with `format` empty, the host runs the TV
// format check. The time it took in *ms.
std::unique_ptr<HostSession> load(const std::string& file, const char* format, double* ms)
{
  std::unique_ptr<HostSession> session(new HostSession(new OSystemHeadless));
  session->settings().setString("format", format);
  if(!session->openOutputs())
    return nullptr;
  RandomSource::setSeed(1);
  const auto start = std::chrono::steady_clock::now();
  if(!session->host().createConsole(file))
    return nullptr;
  *ms = msSince(start);
  return session;
}

void frames(benchmark::State& state)
{
  const std::string file = cdfjImage(uInt32(state.range(0)), state.range(1) != 0);
  double ms = 0;
  std::unique_ptr<HostSession> session = load(file, "NTSC", &ms);
  if(!session)
  {
    state.SkipWithError("could not load the image");
    return;
  }
  MediaSource& media = session->host().console().mediaSource();
  double worst = 0, total = 0;
  int64_t count = 0;
  for(auto _ : state)
  {
    const auto start = std::chrono::steady_clock::now();
    media.emulateFrame();
    const double took = msSince(start);
    worst = std::max(worst, took);
    total += took;
    ++count;
  }
  state.counters["frame_ms"] = total / double(count);
  state.counters["worst_frame_ms"] = worst;
  unlink(file.c_str());
}

void formatCheck(benchmark::State& state)
{
  const std::string file = cdfjImage(uInt32(state.range(0)), state.range(1) != 0);
  double checked = 0, given = 0, worst = 0;
  for(auto _ : state)
  {
    double a = 0, b = 0;
    if(!load(file, "", &a) || !load(file, "NTSC", &b))
    {
      state.SkipWithError("could not load the image");
      break;
    }
    checked += a;
    given += b;
    worst = std::max(worst, a - b);
  }
  const double n = double(state.iterations());
  state.counters["load_ms"] = checked / n;
  state.counters["given_ms"] = given / n;
  state.counters["worst_check_ms"] = worst;
  unlink(file.c_str());
}

}  // namespace

// Args: the count-down's rounds, and whether the calls come back to back.
BENCHMARK(frames)->Name("CdfjFrame/ordinary")->Args({ 2000, 0 })->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(frames)->Name("CdfjFrame/busy")->Args({ 2000, 1 })->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(frames)->Name("CdfjFrame/hostile5M")->Args({ 2500000, 0 })->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(formatCheck)->Name("CdfjLoad/ordinary")->Args({ 2000, 0 })->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(formatCheck)->Name("CdfjLoad/busy")->Args({ 2000, 1 })->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(formatCheck)->Name("CdfjLoad/hostile5M")->Args({ 2500000, 0 })->Iterations(5)->Unit(benchmark::kMillisecond);
