/*
 * Records input as a text movie and plays it back, comparing picture hashes on the way. Recording
 * keeps just the values that changed plus a hash at regular intervals, and save merges the two
 * lists in frame order. load parses such a text, after which playInput and checkFrame walk the
 * lists with cursors that move forward until startRecording or load resets them, so playback has
 * to ask for frames in rising order. Recording and playback both start from an all-zero myLast,
 * which is what lets a list of changes rebuild the whole input.
 */
#include "InputMovie.hpp"

#include "FileReplacer.hpp"
#include "RegularFile.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

namespace {

const char* const kMagic = "vcsplay-movie 1";
// A movie holds at most this many bytes (hours of play at a change every frame).
constexpr std::size_t kMostBytes = std::size_t(256) << 20;

// Upper-case digits are refused because checkFrame compares hashes as plain text, where case
// matters.
bool isMd5(const string& s)
{
  if(s.size() != 32)
    return false;
  for(char c : s)
    if(!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
      return false;
  return true;
}

// A decimal or signed number taking the whole text.
bool number(const string& text, long long lo, long long hi, long long& value)
{
  if(text.empty())
    return false;
  char* end = nullptr;
  // strtoll reports overflow through errno but never clears it, so an older error would otherwise
  // be taken for this number's.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // Stopping before the end of the text means trailing characters, so "12x" is refused. value is
  // left untouched on failure.
  if(*end != '\0' || errno != 0 || v < lo || v > hi)
    return false;
  value = v;
  return true;
}

}  // namespace

void InputMovie::startRecording(const Header& header)
{
  // recordFrame takes a remainder by check, so zero is replaced before any frame arrives.
  myHeader = header;
  if(myHeader.check == 0)
    myHeader.check = 60;
  myInputs.clear();
  myHashes.clear();
  for(Int32& v : myLast)
    v = 0;
  myNextInput = myNextHash = 0;
  myChecked = 0;
}

// Stores an entry just where a value differs from the one before. An event reading 0, 1, 1, 0 on
// frames 0 to 3 gives two entries, value 1 at frame 1 and value 0 at frame 3.
void InputMovie::recordInput(uInt32 frame, const Event& event)
{
  for(int type = 0; type < Event::kNumTypes; ++type)
  {
    const Int32 v = event.eventValue(type);
    if(v != myLast[type])
    {
      myInputs.push_back(Input{ frame, type, v });
      myLast[type] = v;
    }
  }
}

void InputMovie::recordFrame(uInt32 frame, const string& pictureMd5)
{
  // The last frame of each interval is hashed: with check 60 these are frames 59, 119, 179 and so
  // on.
  if((frame + 1) % myHeader.check == 0)
    myHashes.push_back(Hash{ frame, pictureMd5 });
}

bool InputMovie::save(const string& file, uInt32 frames, string& error)
{
  // load refuses entries at or beyond this count, so it must be greater than the last recorded
  // frame number.
  myHeader.frames = frames;
  std::ostringstream out;
  out << kMagic << "\n"
      << "md5=" << myHeader.md5 << "\n"
      << "cpu=" << myHeader.cpu << "\n"
      << "type=" << myHeader.type << "\n"
      << "seed=" << myHeader.seed << "\n"
      << "check=" << myHeader.check << "\n"
      << "frames=" << myHeader.frames << "\n";
  if(myHeader.reset)
    out << "reset=1\n";
  // An empty state gets no line at all, since load refuses "state=" without digits.
  if(!myHeader.state.empty())
  {
    static const char kDigits[] = "0123456789abcdef";
    out << "state=";
    for(unsigned char c : myHeader.state)
      out << kDigits[c >> 4] << kDigits[c & 15];
    out << "\n";
  }
  // Inputs and hashes in frame order; a frame's input comes before its hash.
  std::size_t h = 0;
  for(const Input& in : myInputs)
  {
    // The strict comparison leaves a hash of the same frame for later: with hashes at 59 and 60
    // and an input at 60, the order is hash 59, input 60, hash 60.
    for(; h < myHashes.size() && myHashes[h].frame < in.frame; ++h)
      out << myHashes[h].frame << "#" << myHashes[h].md5 << "\n";
    out << in.frame << ":" << in.type << ":" << in.value << "\n";
  }
  for(; h < myHashes.size(); ++h)
    out << myHashes[h].frame << "#" << myHashes[h].md5 << "\n";
  out << "end\n";
  if(!FileReplacer::writeFile(file, out.str()))
  {
    error = "couldn't write the movie '" + file + "'";
    return false;
  }
  return true;
}

bool InputMovie::load(const string& file, string& error)
{
  string bytes, why;
  if(!RegularFile::read(file, bytes, kMostBytes, true, &why))
  {
    error = "movie '" + file + "': " + why;
    return false;
  }
  // Everything is parsed into locals and moved into the members after the last check, so a failed
  // load leaves the current movie as it was.
  Header header;
  std::vector<Input> inputs;
  std::vector<Hash> hashes;
  std::istringstream in(bytes);
  string line;
  int number_of_line = 0;
  bool ended = false, haveMd5 = false, haveFrames = false;
  auto fail = [&](const string& what) {
    error = "movie '" + file + "' line " + std::to_string(number_of_line) + ": " + what;
    return false;
  };
  // Starting at -1 lets frame 0 come first. Equal frame numbers are accepted further down, as one
  // frame can have several inputs and a hash.
  long long lastFrame = -1;
  while(std::getline(in, line))
  {
    ++number_of_line;
    if(!line.empty() && line.back() == '\r')
      line.pop_back();
    if(number_of_line == 1)
    {
      if(line != kMagic)
        return fail("not a vcsplay movie (it starts '" + line.substr(0, 40) + "')");
      continue;
    }
    // Even a blank line after "end" is refused.
    if(ended)
      return fail("text after the end");
    if(line == "end")
    {
      ended = true;
      continue;
    }
    const std::size_t eq = line.find('=');
    const std::size_t colon = line.find(':');
    const std::size_t mark = line.find('#');
    long long v = 0;
    if(eq != string::npos && colon == string::npos && mark == string::npos)
    {
      const string key = line.substr(0, eq), value = line.substr(eq + 1);
      if(!inputs.empty() || !hashes.empty())
        return fail("header line '" + key + "' after the frames");
      if(key == "md5")
      {
        if(!isMd5(value))
          return fail("md5 is not 32 lower-case hex digits");
        header.md5 = value;
        haveMd5 = true;
      }
      else if(key == "cpu")
      {
        if(value != "high" && value != "low")
          return fail("cpu must be high or low");
        header.cpu = value;
      }
      else if(key == "type")
      {
        // A control character (a stray CR, say) would not survive the text written back.
        for(char c : value)
          if(static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return fail("the type holds a control character");
        header.type = value;
      }
      else if(key == "state")
      {
        auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
        header.state.clear();
        for(std::size_t i = 0; i + 1 < value.size(); i += 2)
        {
          const int hi = digit(value[i]), lo = digit(value[i + 1]);
          if(hi < 0 || lo < 0)
            break;
          header.state += char(hi * 16 + lo);
        }
        // The loop stops at a bad digit and ignores an odd last one; both show up here as a length
        // mismatch. "abc" yields one byte, and 1 * 2 is not 3.
        if(value.empty() || header.state.size() * 2 != value.size())
          return fail("state is not pairs of lower-case hex digits");
      }
      else if(key == "reset")
      {
        if(value != "0" && value != "1")
          return fail("reset must be 0 or 1");
        header.reset = value == "1";
      }
      else if(key == "seed" || key == "check" || key == "frames")
      {
        // check starts at 1 because it serves as a divisor; seed and frames may be 0.
        if(!number(value, key == "check" ? 1 : 0, UINT32_MAX, v))
          return fail("bad " + key + " '" + value + "'");
        (key == "seed" ? header.seed : key == "check" ? header.check : header.frames) = uInt32(v);
        haveFrames = haveFrames || key == "frames";
      }
      else
        return fail("unknown header line '" + key + "'");
      continue;
    }
    long long frame = 0;
    const std::size_t cut = colon != string::npos ? colon : mark;
    if(cut == string::npos || !number(line.substr(0, cut), 0, UINT32_MAX, frame))
      return fail("neither a header line, an input nor a frame hash: '" + line.substr(0, 40) + "'");
    if(frame < lastFrame)
      return fail("frame " + std::to_string(frame) + " comes after frame " + std::to_string(lastFrame));
    // With frames=100 the valid numbers are 0 to 99.
    if(haveFrames && frame >= header.frames)
      return fail("frame " + std::to_string(frame) + " is past the movie's " + std::to_string(header.frames));
    lastFrame = frame;
    if(cut == mark)
    {
      const string md5 = line.substr(mark + 1);
      if(!isMd5(md5))
        return fail("a frame hash is not 32 lower-case hex digits");
      hashes.push_back(Hash{ uInt32(frame), md5 });
    }
    else
    {
      const std::size_t second = line.find(':', colon + 1);
      long long type = 0, value = 0;
      // The type's range matters beyond syntax: playInput uses it as an index into myLast.
      if(second == string::npos || !number(line.substr(colon + 1, second - colon - 1), 0, Event::kNumTypes - 1, type) ||
         !number(line.substr(second + 1), INT32_MIN, INT32_MAX, value))
        return fail("bad input '" + line.substr(0, 40) + "' (FRAME:EVENT:VALUE)");
      inputs.push_back(Input{ uInt32(frame), int(type), Int32(value) });
    }
  }
  if(number_of_line == 0)
    return fail("empty file");
  if(!haveMd5 || !haveFrames)
    return fail(string("the header has no ") + (haveMd5 ? "frames" : "md5") + " line");
  // The closing line is how a truncated file is told from a complete one, even when the cut falls
  // exactly between two lines.
  if(!ended)
    return fail("the movie is cut off (no 'end' line)");
  myHeader = header;
  myInputs.swap(inputs);
  myHashes.swap(hashes);
  myNextInput = myNextHash = 0;
  myChecked = 0;
  for(Int32& v : myLast)
    v = 0;
  return true;
}

// Applies the changes due up to this frame, then sets each event from myLast, so a value holds
// until its next entry. With 1 at frame 1 and 0 at frame 3, frames 1 and 2 both get 1.
void InputMovie::playInput(uInt32 frame, Event& event)
{
  while(myNextInput < myInputs.size() && myInputs[myNextInput].frame <= frame)
  {
    const Input& in = myInputs[myNextInput++];
    myLast[in.type] = in.value;
  }
  // The whole input, so that nothing else (a player's key) changes the course.
  for(int type = 0; type < Event::kNumTypes; ++type)
    event.setEventValue(type, myLast[type]);
}

bool InputMovie::checkFrame(uInt32 frame, const string& pictureMd5, string& error)
{
  // Hashes of frames that were passed without a check are dropped.
  while(myNextHash < myHashes.size() && myHashes[myNextHash].frame < frame)
    ++myNextHash;
  // A frame without a recorded hash counts as matching, so true does not mean that a comparison
  // took place; myChecked counts those that did, mismatches included.
  if(myNextHash >= myHashes.size() || myHashes[myNextHash].frame != frame)
    return true;
  const Hash& h = myHashes[myNextHash++];
  ++myChecked;
  if(h.md5 == pictureMd5)
    return true;
  error = "frame " + std::to_string(frame) + " shows " + pictureMd5 + ", the movie recorded " + h.md5;
  return false;
}
