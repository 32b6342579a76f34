#include "NullFrameBuffer.hpp"

// Out of line so the class has one home for its virtual table.
NullFrameBuffer::~NullFrameBuffer()
{
}
