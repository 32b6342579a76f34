#ifndef FRAME_SOURCE_HPP
#define FRAME_SOURCE_HPP

// Frames without a machine, for drawing tests and benchmarks: the current and previous
// frame are exactly width x height bytes (so ASan sees any read past them) that the
// caller fills, with a palette the caller sets. emulateFrame only counts.
#include "MediaSource.hpp"

#include <vector>

class FrameSource : public MediaSource
{
  public:
    FrameSource(uInt32 width, uInt32 height)
      : myWidth(width), myHeight(height), myCurrent(width * height), myPrevious(width * height)
    {
    }

    void emulateFrame() override { ++frames; }
    const uInt8* currentFrame() const override { return myCurrent.data(); }
    const uInt8* previousFrame() const override { return hasPrevious ? myPrevious.data() : nullptr; }
    const uInt32* palette() const override { return colors; }
    uInt32 height() const override { return myHeight; }
    uInt32 width() const override { return myWidth; }
    uInt32 scanlines() const override { return myHeight; }
    void setSound(Sound&) override {}

    uInt8& cur(uInt32 row, uInt32 col) { return myCurrent[row * myWidth + col]; }
    uInt8& prev(uInt32 row, uInt32 col) { return myPrevious[row * myWidth + col]; }
    // A different index for every pixel (mod 256) so a misplaced block shows.
    void fillPattern()
    {
      for(uInt32 r = 0; r < myHeight; ++r)
        for(uInt32 c = 0; c < myWidth; ++c)
          cur(r, c) = uInt8((r * 7 + c * 3 + 1) & 0xFF);
    }

    int frames = 0;
    bool hasPrevious = true;
    uInt32 colors[256] = {};

  private:
    uInt32 myWidth, myHeight;
    std::vector<uInt8> myCurrent, myPrevious;
};

#endif
