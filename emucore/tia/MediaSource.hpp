#ifndef MEDIA_SOURCE_HPP
#define MEDIA_SOURCE_HPP

#include "bspf.hpp"

class Sound;

// A source of finished frames for the host frame buffer. A frame is one palette-index
// byte per pixel, height() rows of width() bytes; palette() maps an index to 0x00RRGGBB.
// Two buffers are kept: the frame just finished (current) and the one before (previous).
class MediaSource
{
  public:
    MediaSource() = default;
    virtual ~MediaSource() = default;
    // Copying a frame source would share its buffers: refused at compile time.
    MediaSource(const MediaSource&) = delete;
    MediaSource& operator=(const MediaSource&) = delete;

    // Runs the machine until the next frame is complete (or the run budget is used up).
    virtual void emulateFrame() = 0;

    virtual const uInt8* currentFrame() const = 0;
    virtual const uInt8* previousFrame() const = 0;

    // 256 colours, 0x00RRGGBB, for the current palette choice.
    virtual const uInt32* palette() const = 0;

    virtual uInt32 height() const = 0;
    virtual uInt32 width() const = 0;

    // Lines reached in the current frame so far.
    virtual uInt32 scanlines() const = 0;

    // The sound output that receives sound register writes from now on.
    virtual void setSound(Sound& sound) = 0;

    // Rows a frame leaves undrawn keep what its buffer held, which no machine state
    // records. After a reset (both buffers cleared) the age counts the frames begun, up
    // to 2: 0, both buffers are clear; 1, the one the next frame draws into is; 2, none
    // is known to be. A frame replayed from a state shows its own picture again once
    // setPictureAge has made the buffers that age (clearing what was clear then).
    virtual uInt32 pictureAge() const { return 2; }
    virtual void setPictureAge(uInt32 age) { (void)age; }
};

#endif
