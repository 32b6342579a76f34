/*
 * Keeps pending register writes in a circular buffer whose head and tail wrap at the capacity, so
 * mySize alone tells a full ring from an empty one.
 */
#include "RegWriteQueue.hpp"

RegWriteQueue::RegWriteQueue(uInt32 capacity)
  : myCapacity(capacity ? capacity : 1),
    myBuffer(new RegWrite[myCapacity]),
    mySize(0),
    myHead(0),
    myTail(0)
{
}

RegWriteQueue::~RegWriteQueue()
{
  delete[] myBuffer;
}

void RegWriteQueue::push(const RegWrite& info)
{
  if(mySize == myCapacity)
    enlarge();
  myBuffer[myTail] = info;
  myTail = (myTail + 1) % myCapacity;
  ++mySize;
}

RegWrite& RegWriteQueue::front()
{
  VCS_ASSERT(mySize != 0);
  return myBuffer[myHead];
}

void RegWriteQueue::pop()
{
  if(mySize != 0)
  {
    myHead = (myHead + 1) % myCapacity;
    --mySize;
  }
}

void RegWriteQueue::enlarge()
{
  RegWrite* buffer = new RegWrite[2 * myCapacity];
  // Unwraps the entries so the oldest lands in slot 0: with capacity 4 and myHead 3, old slots 3,
  // 0, 1, 2 become 0 to 3.
  for(uInt32 i = 0; i < mySize; ++i)
    buffer[i] = myBuffer[(myHead + i) % myCapacity];
  myHead = 0;
  myTail = mySize;
  myCapacity *= 2;
  delete[] myBuffer;
  myBuffer = buffer;
}
