#ifndef EVENTSTREAMER_HPP
#define EVENTSTREAMER_HPP

#include "bspf.hpp"
#include "Event.hpp"

#include <fstream>
#include <vector>

class OSystem;

// Recorder and player of input. Entries are "FRAME:ID:VALUE" lines: at the start of
// frame FRAME (counted from 0 by calls to frame()), event ID takes VALUE. A recording
// writes only the events whose value changed since the previous frame. The event
// handler creates one that stays idle; headless tools feed scripted input through it.
class EventStreamer
{
  public:
    struct Entry
    {
      uInt32 frame;
      int type;
      Int32 value;
    };

    explicit EventStreamer(OSystem& osystem);
    ~EventStreamer();  // stops a recording that is running
    EventStreamer(const EventStreamer&) = delete;
    EventStreamer& operator=(const EventStreamer&) = delete;

    bool startRecording(const string& file);
    // False when writing the recording failed at any point.
    bool stopRecording();
    bool isRecording() const { return myRecording; }

    // Replaces the playback list by the entries of a file; false (list unchanged) on a
    // missing file or a malformed line.
    bool startPlayback(const string& file);
    void addPlayback(const Entry& entry);
    void stopPlayback();
    bool isPlaying() const { return myPlayIndex < myPlayback.size(); }

    // At the start of each frame: applies this frame's playback entries, records the
    // changes, then counts the frame.
    void frame(Event& event);
    uInt32 frameNumber() const { return myFrame; }

    // "FRAME:ID:VALUE" with ID a valid event identifier or its name (Event::name);
    // false otherwise.
    static bool parseEntry(const string& text, Entry& entry);

  private:
    OSystem& myOSystem;
    uInt32 myFrame;
    bool myRecording;
    std::ofstream myRecordFile;
    Int32 myLastValues[Event::kNumTypes];
    std::vector<Entry> myPlayback;   // sorted by frame, stable
    std::size_t myPlayIndex;
};

#endif
