/*
 * Plays timed input into an Event table and logs the table's changes as text, both driven by one
 * call of frame() per frame. Playback and recording share the counter myFrame. Played entries are
 * applied before the changes are recorded, so a recording also contains them. myPlayIndex
 * separates the entries already applied from those still to come.
 */
#include "EventStreamer.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

EventStreamer::EventStreamer(OSystem& osystem)
  : myOSystem(osystem),
    myFrame(0),
    myRecording(false),
    myLastValues{},
    myPlayIndex(0)
{
}

EventStreamer::~EventStreamer()
{
  if(myRecording)
    stopRecording();
}

bool EventStreamer::startRecording(const string& file)
{
  if(myRecording)
    stopRecording();
  myRecordFile.open(file.c_str(), std::ios::out | std::ios::trunc);
  if(!myRecordFile)
    return false;
  myRecording = true;
  // The first recorded frame writes every non-zero value.
  std::fill(std::begin(myLastValues), std::end(myLastValues), 0);
  // Playback entries still waiting are timed from this new zero too.
  myFrame = 0;
  return true;
}

bool EventStreamer::stopRecording()
{
  if(!myRecording)
    return false;
  myRecording = false;
  // Flushing first makes a failed write of buffered data show in the stream state read next.
  myRecordFile.flush();
  bool ok = bool(myRecordFile);
  myRecordFile.close();
  return ok;
}

bool EventStreamer::parseEntry(const string& text, Entry& entry)
{
  // The identifier may be given by its name ("12:K0_5:1").
  const string::size_type first = text.find(':');
  const string::size_type second = first == string::npos ? first : text.find(':', first + 1);
  if(second != string::npos)
  {
    const int named = Event::findName(text.substr(first + 1, second - first - 1));
    // "12:K0_5:1" becomes "12:37:1" and is parsed again. The second pass ends here because a plain
    // number matches no name.
    if(named >= 0)
      return parseEntry(text.substr(0, first + 1) + std::to_string(named) + text.substr(second), entry);
  }

  const char* p = text.c_str();
  long long v[3];
  for(int i = 0; i < 3; ++i)
  {
    char* end = nullptr;
    // strtoll reports overflow only through errno and does not clear it on success.
    errno = 0;
    v[i] = std::strtoll(p, &end, 10);
    if(end == p || errno != 0)
      return false;
    p = end;
    if(i < 2)
    {
      if(*p != ':')
        return false;
      ++p;
    }
  }
  // The comparison of v[1] with its int form rejects numbers that would be cut down to a valid
  // identifier, such as 4294967297, which can turn into 1. The entry is filled only after all
  // checks pass.
  if(*p != '\0' || v[0] < 0 || v[0] > UINT_MAX || !Event::isValid(int(v[1]) ) ||
     v[1] != int(v[1]) || v[2] < INT_MIN || v[2] > INT_MAX)
    return false;
  entry.frame = uInt32(v[0]);
  entry.type = int(v[1]);
  entry.value = Int32(v[2]);
  return true;
}

bool EventStreamer::startPlayback(const string& file)
{
  std::ifstream in(file.c_str());
  if(!in)
    return false;
  // Lines are collected here first, so a bad line leaves the current playback as it was.
  std::vector<Entry> entries;
  string line;
  while(std::getline(in, line))
  {
    if(!line.empty() && line.back() == '\r')
      line.pop_back();
    if(line.empty() || line[0] == '#')
      continue;
    Entry e;
    if(!parseEntry(line, e))
      return false;
    entries.push_back(e);
  }
  myPlayback.clear();
  // myFrame is not reset, so entries for frames already counted are all applied at the next
  // frame() call.
  myPlayIndex = 0;
  for(const Entry& e : entries)
    addPlayback(e);
  return true;
}

void EventStreamer::addPlayback(const Entry& entry)
{
  // Keep the list ordered by frame; entries of one frame stay in the order given.
  auto at = std::upper_bound(myPlayback.begin() + std::ptrdiff_t(myPlayIndex), myPlayback.end(),
                             entry.frame,
                             [](uInt32 f, const Entry& e) { return f < e.frame; });
  myPlayback.insert(at, entry);
}

void EventStreamer::stopPlayback()
{
  myPlayback.clear();
  myPlayIndex = 0;
}

void EventStreamer::frame(Event& event)
{
  // Entries for frames already gone by (a list added late) are applied now.
  while(myPlayIndex < myPlayback.size() && myPlayback[myPlayIndex].frame <= myFrame)
  {
    const Entry& e = myPlayback[myPlayIndex++];
    event.setEventValue(e.type, e.value);
  }
  // A used-up list is cleared so that later additions start again from index 0.
  if(myPlayIndex == myPlayback.size() && !myPlayback.empty())
    stopPlayback();

  if(myRecording)
  {
    for(int t = 0; t < Event::kNumTypes; ++t)
    {
      // If event 15 becomes 1 in frame 3 and 0 in frame 7, the lines are "3:15:1" and "7:15:0".
      Int32 v = event.eventValue(t);
      if(v != myLastValues[t])
      {
        myRecordFile << myFrame << ':' << t << ':' << v << '\n';
        myLastValues[t] = v;
      }
    }
  }
  ++myFrame;
}
