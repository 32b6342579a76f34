#ifndef INPUTMOVIE_HPP
#define INPUTMOVIE_HPP

#include "bspf.hpp"
#include "Event.hpp"

#include <vector>

// The input of a session from power-on, as a text file that plays itself back and
// checks itself:
//
//   vcsplay-movie 1
//   md5=<the ROM's MD5>  cpu=high|low  type=<scheme or empty>  seed=<power-on seed>
//   check=<frames between frame hashes>  frames=<frames recorded>
//   reset=1          (the machine is reset once after the game loads, as the program
//                    does; movies without the line start at the load's power-on)
//   state=<hex>      (the machine state frame 0 starts from, after that reset: a movie
//                    recorded from a saved state; without the line, the power-on)
//   F:ID:VALUE       at the start of frame F (from 0) event ID takes VALUE (changes only)
//   F#<md5>          the MD5 of frame F's picture once it is emulated
//   end
//
// (one header key a line). The header holds what changes the emulation beside the
// input: the game, the interpreter, a forced scheme and the random seed of power-on.
class InputMovie
{
  public:
    struct Header
    {
      string md5;
      string cpu = "high";
      string type;
      uInt32 seed = 0;
      uInt32 check = 60;
      uInt32 frames = 0;
      bool reset = false;   // frame 0 follows a reset after the load
      string state;         // the machine state frame 0 starts from (empty: power-on)
    };

    // ---- recording ----
    void startRecording(const Header& header);
    // At the start of frame `frame` (counted from 0), with the input it runs with: the
    // values that changed since the frame before are recorded.
    void recordInput(uInt32 frame, const Event& event);
    // After frame `frame` was emulated: its picture's MD5, kept every check frames.
    void recordFrame(uInt32 frame, const string& pictureMd5);
    // Writes the movie (through a temporary file that replaces the old one when
    // complete). False with the reason in `error`.
    bool save(const string& file, uInt32 frames, string& error);

    // ---- playback ----
    // Reads a movie; false with a clear reason (the file and line) for a missing,
    // foreign, damaged or cut-off file.
    bool load(const string& file, string& error);
    const Header& header() const { return myHeader; }
    // At the start of frame `frame`: sets that frame's recorded input (every event:
    // those never recorded are 0).
    void playInput(uInt32 frame, Event& event);
    // After frame `frame`: false, with the frame and both MD5s in `error`, when the movie
    // kept a hash for it and the picture differs.
    bool checkFrame(uInt32 frame, const string& pictureMd5, string& error);
    // Hashes compared so far.
    uInt32 checkedFrames() const { return myChecked; }

  private:
    struct Input
    {
      uInt32 frame;
      int type;
      Int32 value;
    };
    struct Hash
    {
      uInt32 frame;
      string md5;
    };

    Header myHeader;
    std::vector<Input> myInputs;   // by frame
    std::vector<Hash> myHashes;    // by frame
    Int32 myLast[Event::kNumTypes] = {};
    std::size_t myNextInput = 0;
    std::size_t myNextHash = 0;
    uInt32 myChecked = 0;
};

#endif
