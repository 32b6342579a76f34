#ifndef REGWRITEQUEUE_HPP
#define REGWRITEQUEUE_HPP

#include "bspf.hpp"

// One sound register write waiting to be played.
struct RegWrite
{
  uInt16 addr;
  uInt8 value;
  double time;  // when it is heard, in seconds of the sound stream's time line
};

// Growable ring of register writes in the order they happened. It grows (by doubling)
// only in push, which runs on the emulation thread; the audio side only reads and
// pops, so it never allocates.
class RegWriteQueue
{
  public:
    explicit RegWriteQueue(uInt32 capacity = 512);
    ~RegWriteQueue();
    RegWriteQueue(const RegWriteQueue&) = delete;
    RegWriteQueue& operator=(const RegWriteQueue&) = delete;

    void clear() { myHead = myTail = mySize = 0; }
    void push(const RegWrite& info);
    // The oldest write; the queue must not be empty.
    RegWrite& front();
    void pop();
    uInt32 count() const { return mySize; }
    uInt32 capacity() const { return myCapacity; }

  private:
    void enlarge();

    uInt32 myCapacity;
    RegWrite* myBuffer;
    uInt32 mySize;
    uInt32 myHead;  // first entry
    uInt32 myTail;  // next free slot
};

#endif
