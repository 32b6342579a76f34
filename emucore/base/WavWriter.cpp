/*
 * Builds the whole WAVE file in memory, a 44-byte header and then the samples, and hands it to
 * FileReplacer in one piece. The byte helpers shift explicitly, so the output is little-endian on
 * any host.
 */
#include "WavWriter.hpp"

#include "FileReplacer.hpp"

namespace {

void put16(string& to, uInt32 v)
{
  to += char(v & 0xFF);
  to += char((v >> 8) & 0xFF);
}

void put32(string& to, uInt32 v)
{
  put16(to, v & 0xFFFF);
  put16(to, v >> 16);
}

}  // namespace

bool WavWriter::write(const string& path, const std::vector<Int16>& samples, uInt32 rate,
                      uInt32 channels, string& error)
{
  if(channels != 1 && channels != 2)
  {
    error = "1 or 2 channels only";
    return false;
  }
  // RIFF sizes are 32-bit: ~6 hours of 48 kHz stereo at most.
  const uInt64 dataBytes = uInt64(samples.size()) * 2;
  // The 36 header bytes after the RIFF size field count towards that size, so they must fit in 32
  // bits too.
  if(dataBytes > 0xFFFFFFFFull - 36)
  {
    error = "too long for a WAVE file";
    return false;
  }
  string bytes;
  bytes.reserve(44 + std::size_t(dataBytes));
  bytes += "RIFF";
  put32(bytes, uInt32(36 + dataBytes));
  bytes += "WAVEfmt ";
  put32(bytes, 16);
  put16(bytes, 1);                      // PCM
  put16(bytes, channels);
  put32(bytes, rate);
  // 48000 Hz stereo gives 48000 * 2 * 2 = 192000.
  put32(bytes, rate * channels * 2);    // bytes per second
  put16(bytes, channels * 2);           // bytes per frame
  put16(bytes, 16);                     // bits per sample
  bytes += "data";
  put32(bytes, uInt32(dataBytes));
  // The cast keeps the bit pattern: -2 becomes 0xFFFE, stored as FE FF.
  for(Int16 s : samples)
    put16(bytes, uInt16(s));
  if(!FileReplacer::writeFile(path, bytes))
  {
    error = "couldn't write the file";
    return false;
  }
  return true;
}
