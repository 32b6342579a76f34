#ifndef STATEHISTORY_HPP
#define STATEHISTORY_HPP

#include "bspf.hpp"

#include <deque>

class Console;

// A history of machine states, oldest first, kept within a byte budget: the rewind
// buffer of the frame driver (one state before every emulated frame) and a debugger's
// record of where the machine has been. No host library is needed.
//
// States are the bytes of System::saveState (capture/restore below). Consecutive
// states of a running game differ in few bytes, so most are kept as the XOR with the
// state before them, run-length coded; every keyInterval-th state (and one whose size
// changed) is kept whole, run-length coded against zeros, so that reaching any state
// decodes at most keyInterval records. When the budget is exceeded the oldest states go
// first. A state at 60 frames per second is typically a few KiB whole and tens to
// hundreds of bytes as a difference, so 64 MiB hold many minutes.
class StateHistory
{
  public:
    explicit StateHistory(std::size_t byteBudget = std::size_t(64) << 20, uInt32 keyInterval = 60);

    void clear();
    // Appends the newest state.
    void push(const string& state);
    // Removes the newest state; false when there is none.
    bool pop();
    // The newest state; false when the history is empty.
    bool newest(string& state) const;
    // State `index`, 0 being the oldest kept; false when there is no such state.
    bool at(std::size_t index, string& state) const;

    std::size_t size() const { return myRecords.size(); }
    bool empty() const { return myRecords.empty(); }
    // Bytes the kept records take (coded data and their bookkeeping).
    std::size_t bytes() const { return myBytes; }
    std::size_t byteBudget() const { return myBudget; }
    void setByteBudget(std::size_t budget);
    // States dropped from the old end to stay within the budget, since the last clear.
    std::size_t dropped() const { return myDropped; }

    // The console's whole machine state, as a state file holds it; false (state left
    // empty) when the machine cannot be saved.
    static bool capture(Console& console, string& state);
    // Puts a captured state back; false (the machine as it was) when it is refused.
    static bool restore(Console& console, const string& state);

  private:
    struct Record
    {
      bool whole;      // coded against zeros, not against the previous state
      uInt32 size;     // bytes of the state
      string coded;
    };

    // Runs of unchanged (zero) bytes and of literal bytes, each length a base-128
    // number: zero-run, literal-run, literals ..., until `size` bytes are covered.
    static void encode(const uInt8* now, const uInt8* before, uInt32 size, string& out);
    // XORs a coded record into state (sized to the record's size first).
    static void apply(const Record& record, string& state);
    std::size_t cost(const Record& record) const;
    // The state of record `index`, built from the whole record at or before it.
    void decode(std::size_t index, string& state) const;
    void trim();

    std::size_t myBudget;
    uInt32 myKeyInterval;
    std::deque<Record> myRecords;
    std::size_t myBytes;
    std::size_t myDropped;
    uInt32 mySinceWhole;   // records pushed since the last whole one
    string myNewest;       // the newest state, decoded
};

#endif
