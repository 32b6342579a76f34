#ifndef NULLFRAMEBUFFER_HPP
#define NULLFRAMEBUFFER_HPP

#include "FrameBuffer.hpp"

// A frame buffer without a screen, for hosts that read frames straight from the media
// source (the headless runner, tests). Colours map to 0x00RRGGBB; nothing is drawn.
class NullFrameBuffer : public FrameBuffer
{
  public:
    explicit NullFrameBuffer(OSystem& osystem) : FrameBuffer(osystem) {}
    ~NullFrameBuffer() override;

    bool openVideo() override { return true; }
    int videoType() override { return 0; }
    void applyAspectRatio() override { myAspectRatio = 1.0f; }
    bool attachScreen() override { return true; }
    void drawScaled2x1(uInt32, uInt16*) override {}
    void renderNormal() override {}
    void renderEnlarged() override {}
    void drawScaled4x2(uInt32, uInt16*) override {}
    void drawScaled5x2(uInt32, uInt16*) override {}
    uInt32 mapRGB(uInt8 r, uInt8 g, uInt8 b) override
    {
      return (uInt32(r) << 16) | (uInt32(g) << 8) | b;
    }
    void enablePhosphor(bool enable) override { myPhosphor = enable; }
    void cls() override {}

    bool phosphorEnabled() const { return myPhosphor; }

  private:
    bool myPhosphor = false;
};

#endif
