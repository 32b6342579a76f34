#ifndef FRAMEBUFFER_SOFT_HPP
#define FRAMEBUFFER_SOFT_HPP

#include "FrameBuffer.hpp"

#include <vector>

struct SDL_PixelFormat;

// The software frame buffer: scales frames with the processor straight into the
// frontend's screen surface (taken from the frame host), 4 x 2 or 5 x 2 screen pixels
// per TIA pixel, with the flicker mode the frontend chose. The colour tables hold 5-6-5
// pixels; a 16-bit screen takes them as they are, a 32-bit one (a 24-bit display) gets
// each through the 5-6-5 table, so both show the same colours and thumbnails (always
// 5-6-5) match the screen.
class FrameBufferSoft : public FrameBuffer
{
  public:
    // A host that keeps account of its own drawing on the screen. Given one, a frame is
    // drawn only on the lines whose pixels differ from the frame last drawn there, and on
    // the lines the host drew over since; the host learns which rectangles changed, so
    // that it can show just those. Without one every frame is drawn whole.
    class ScreenTracker
    {
      public:
        virtual ~ScreenTracker() = default;
        // The bounding box of everything the host drew on the screen since the last call
        // (false: nothing); the picture is drawn again wherever it lies under it.
        virtual bool takeDrawnOver(Rect& box) = 0;
        // The screen rectangles the frame just drawn wrote (none when no line changed).
        virtual void pictureDrawn(const Rect* rects, uInt32 count) = 0;
    };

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

    void setPalette(const uInt32* palette) override;
    void setScreenTracker(ScreenTracker* tracker);

    uInt32 pitch() const { return myPitch; }
    // The rectangles the last frame drawn with a tracker wrote.
    const RectList* rectList() const { return myRectList; }

    // The 5-6-5 format (thumbnails, the back buffer, the colour tables).
    static SDL_PixelFormat* format565();
    // table[p] for all 65536 5-6-5 pixels p: the colour SDL_GetRGB reads from p, as a
    // pixel of `format`. A 32-bit screen shows a 5-6-5 pixel as table[p].
    static void fill565Table(SDL_PixelFormat* format, uInt32* table);

  protected:
    bool startVideoSystem() override;
    void enableKeyTranslation() override;

  private:
    // Draws source rows [firstRow, firstRow + rows) and columns [firstColumn,
    // firstColumn + columns) with K x M screen pixels per source pixel.
    // Out is uInt16 (5-6-5 pixels) or uInt32 (pixels of a 32-bit screen, through the
    // 5-6-5 table).
    template<int K, int M, class Out>
    void drawPicture(uInt32 pitch, Out* dest, uInt32 firstRow, uInt32 rows,
                     uInt32 firstColumn, uInt32 columns);
    template<int K, int M, class Pixel, class Out>
    void drawRows(const Pixel& pixel, uInt32 width, uInt32 pitch, Out* dest,
                  uInt32 firstRow, uInt32 rows, uInt32 firstColumn, uInt32 columns);
    void render(uInt32 scale);
    // Lines [first, first + count) of the visible picture of placement p, scale x 2 each.
    template<class Out>
    void drawLines(uInt32 scale, const Placement& p, uInt32 first, uInt32 count);
    // Marks in myDirtyLines the visible lines whose pixels changed since they were last
    // drawn (all of them when anything else changed) and keeps their pixels for the next
    // frame. mode is the flicker mode (0: the previous frame is not looked at).
    void findChangedLines(MediaSource& source, uInt32 scale, int mode, const Placement& p);
    bool screenChanged() const;

    RectList* myRectList;
    RectList* myOverlayRectList;
    uInt32 myPitch;
    // The attached screen's layout, to notice a new video mode behind the same surface.
    uInt32 myScreenBytes, myScreenRmask, myScreenGmask, myScreenBmask;
    // 5-6-5 pixel -> pixel of a 32-bit screen (empty for a 16-bit one).
    std::vector<uInt32> myScreenTable;

    // What the screen holds of the picture, with a tracker: the source pixels of the
    // frame last drawn (and of the frame before it, which the flicker modes blend in),
    // and what they were drawn with. Any other drawing of the picture, a new palette or
    // a new screen makes it unknown (myShownValid false): the next frame is drawn whole.
    ScreenTracker* myTracker;
    bool myShownValid;
    const MediaSource* myShownSource;
    uInt32 myShownWidth, myShownHeight, myShownScale;
    int myShownMode;
    std::vector<uInt8> myShownCurrent, myShownPrevious;
    std::vector<bool> myDirtyLines;   // per visible line, for the frame being drawn
};

#endif
