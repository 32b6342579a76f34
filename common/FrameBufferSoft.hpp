#ifndef FRAMEBUFFER_SOFT_HPP
#define FRAMEBUFFER_SOFT_HPP

#include "FrameBuffer.hpp"

// The software frame buffer: scales frames with the processor straight into the
// frontend's 16-bit screen surface (taken from the frame host), 4 x 2 or 5 x 2 screen
// pixels per TIA pixel, with the flicker mode the frontend chose.
class FrameBufferSoft : public FrameBuffer
{
  public:
    // Growable list of rectangles (dirty areas); starts with room for 512.
    class RectList
    {
      public:
        explicit RectList(uInt32 capacity = 512);
        ~RectList();
        RectList(const RectList&) = delete;
        RectList& operator=(const RectList&) = delete;
        void add(const Rect& rect);
        void clear() { myCount = 0; }
        const Rect* rects() const { return myRects; }
        uInt32 count() const { return myCount; }
        uInt32 capacity() const { return myCapacity; }

      private:
        uInt32 myCapacity;
        uInt32 myCount;
        Rect* myRects;
    };

    // Where a picture of width x height lands on a screen of screenWidth x screenHeight
    // at scale x 2: the visible source rows and columns (the rest is cut off equally on
    // both sides) and the top-left screen pixel.
    struct Placement
    {
      uInt32 firstRow, rows;
      uInt32 firstColumn, columns;
      uInt32 x, y;
    };
    static Placement place(uInt32 width, uInt32 height, uInt32 scale,
                           uInt32 screenWidth, uInt32 screenHeight);

    explicit FrameBufferSoft(OSystem& osystem);
    ~FrameBufferSoft() override;

    bool openVideo() override;
    int videoType() override { return 0; }
    void applyAspectRatio() override { myAspectRatio = 1.0f; }
    bool attachScreen() override;
    void drawScaled2x1(uInt32 pitch, uInt16* dest) override;
    void renderNormal() override;
    void renderEnlarged() override;
    void drawScaled4x2(uInt32 pitch, uInt16* dest) override;
    void drawScaled5x2(uInt32 pitch, uInt16* dest) override;
    uInt32 mapRGB(uInt8 r, uInt8 g, uInt8 b) override;
    void enablePhosphor(bool enable) override { (void)enable; }
    void cls() override;

    uInt32 pitch() const { return myPitch; }
    const RectList* rectList() const { return myRectList; }

  protected:
    bool startVideoSystem() override;
    void enableKeyTranslation() override;

  private:
    // Draws source rows [firstRow, firstRow + rows) and columns [firstColumn,
    // firstColumn + columns) with K x M screen pixels per source pixel.
    template<int K, int M>
    void drawPicture(uInt32 pitch, uInt16* dest, uInt32 firstRow, uInt32 rows,
                     uInt32 firstColumn, uInt32 columns);
    template<int K, int M, class Pixel>
    void drawRows(const Pixel& pixel, uInt32 width, uInt32 pitch, uInt16* dest,
                  uInt32 firstRow, uInt32 rows, uInt32 firstColumn, uInt32 columns);
    void render(uInt32 scale);

    RectList* myRectList;
    RectList* myOverlayRectList;
    uInt32 myPitch;
};

#endif
