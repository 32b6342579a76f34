/*
 * Turns frames of colour indexes into enlarged pixels on an SDL surface or in a caller's 16-bit
 * buffer. A draw goes from drawPicture, which picks a pixel source by flicker mode, to drawRows,
 * which looks up, converts and replicates the pixels. For the screen, render first reattaches a
 * changed surface, lets place centre or crop the picture, and then draws it whole or, with a
 * tracker, only the lines findChangedLines marked. That comparison rests on saved source pixels,
 * so whatever else alters the screen or the colours must clear myShownValid. openVideo has to
 * succeed before frames are drawn with a tracker, because it creates the rectangle list.
 */
#include "FrameBufferSoft.hpp"

#include <SDL.h>
#include <algorithm>
#include <cstring>
#include <iostream>
#include <new>
#include <type_traits>

#include "MediaSource.hpp"

// ---- rectangle list ----

FrameBufferSoft::RectList::RectList(uInt32 capacity)
  : myCapacity(capacity ? capacity : 1),
    myCount(0),
    myRects(new Rect[myCapacity])
{
}

FrameBufferSoft::RectList::~RectList()
{
  delete[] myRects;
}

// Adding may move the array, so a pointer taken from rects() earlier must not be used afterwards.
void FrameBufferSoft::RectList::add(const Rect& rect)
{
  // A full list doubles, for example from 512 to 1024. The constructor turns a capacity of 0 into
  // 1, so doubling makes room from any start.
  if(myCount == myCapacity)
  {
    Rect* grown = new Rect[myCapacity * 2];
    std::memcpy(grown, myRects, myCount * sizeof(Rect));
    delete[] myRects;
    myRects = grown;
    myCapacity *= 2;
  }
  myRects[myCount++] = rect;
}

// ---- pixel sources of the four flicker modes ----

namespace {
// A 5-6-5 pixel as the screen takes it: as it is on a 16-bit screen, through the 5-6-5
// table on a 32-bit one.
struct To565
{
  uInt16 operator()(uInt32 p) const { return uInt16(p); }
};

struct ToScreen
{
  const uInt32* table;
  // The mask keeps the index inside the table's 65536 entries, whatever the upper half of p holds.
  uInt32 operator()(uInt32 p) const { return table[p & 0xFFFF]; }
};

template<class To>
struct PixelNone
{
  const uInt32* table;
  To to;
  auto operator()(const uInt8* cur, const uInt8*, uInt32 i) const
  {
    return to(table[cur[i]]);
  }
};

// A black pixel shows the previous frame's pixel.
template<class To>
struct PixelSimple
{
  const uInt32* table;
  To to;
  auto operator()(const uInt8* cur, const uInt8* prev, uInt32 i) const
  {
    uInt8 c = cur[i];
    // The test is on the colour index, not the colour: only index 0 gives way to the previous
    // frame, and if that is 0 too, entry 0 is shown.
    return to(table[c != 0 ? c : prev[i]]);
  }
};

// Each 5-6-5 channel averaged, rounding down: the low bit of every channel is masked
// off before the halving so no channel borrows from its neighbour.
template<class To>
struct PixelAverage
{
  const uInt32* table;
  To to;
  auto operator()(const uInt8* cur, const uInt8* prev, uInt32 i) const
  {
    uInt16 a = uInt16(table[cur[i]]), b = uInt16(table[prev[i]]);
    // Shared bits count in full and differing bits by half, which gives the average without a 17th
    // bit. For 0xFFFF and 0x0000 the shared part is 0 and 0xF7DE >> 1 is 0x7BEF: channels 15, 31
    // and 15, from 31, 63 and 31.
    return to(uInt16((a & b) + (((a ^ b) & 0xF7DE) >> 1)));
  }
};

template<class To>
struct PixelPhosphor
{
  const FrameBuffer* fb;
  To to;
  auto operator()(const uInt8* cur, const uInt8* prev, uInt32 i) const
  {
    // The two indexes go to phosphorColor without a table lookup here; its result is then used as
    // a 5-6-5 pixel like the others.
    return to(fb->phosphorColor(cur[i], prev[i]));
  }
};

// Chooses the conversion from the destination's pixel type. The general template has no body, so a
// type other than the two below does not compile.
template<class Out>
struct ScreenConversion;
template<>
struct ScreenConversion<uInt16>
{
  using Type = To565;
};
template<>
struct ScreenConversion<uInt32>
{
  using Type = ToScreen;
};
}

// ---- frame buffer ----

FrameBufferSoft::FrameBufferSoft(OSystem& osystem)
  : FrameBuffer(osystem),
    myRectList(nullptr),
    myOverlayRectList(nullptr),
    myPitch(0),
    myScreenBytes(0),
    myScreenRmask(0),
    myScreenGmask(0),
    myScreenBmask(0),
    myTracker(nullptr),
    myShownValid(false),
    myShownSource(nullptr),
    myShownWidth(0),
    myShownHeight(0),
    myShownScale(0),
    myShownMode(0)
{
}

// Only the lists are owned. The tracker belongs to whoever passed it and must outlive its use
// here.
FrameBufferSoft::~FrameBufferSoft()
{
  delete myRectList;
  delete myOverlayRectList;
}

bool FrameBufferSoft::startVideoSystem()
{
  if(SDL_WasInit(SDL_INIT_VIDEO))
    return true;
  return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) == 0;
}

void FrameBufferSoft::enableKeyTranslation()
{
  // Makes SDL 1.2 fill in the translated character of key press events, which is off by default.
  SDL_EnableUNICODE(1);
}

// May be called again: the earlier lists are deleted first, so a rectList() pointer from before is
// no longer valid.
bool FrameBufferSoft::openVideo()
{
  delete myRectList;
  delete myOverlayRectList;
  myRectList = new(std::nothrow) RectList(512);
  myOverlayRectList = new(std::nothrow) RectList(512);
  if(!myRectList || !myOverlayRectList)
  {
    std::cerr << "ERROR: Unable to get memory for SDL rects" << std::endl;
    return false;
  }
  return attachScreen();
}

// Takes over the host's current surface and everything derived from its format. Having no host or
// no surface still counts as success; render then draws nothing until a surface turns up.
bool FrameBufferSoft::attachScreen()
{
  Host* h = host();
  myScreen = h ? h->screen() : nullptr;

  myScreenDim.x = myScreenDim.y = 0;
  myScreenDim.w = uInt16(myZoom * myBaseDim.w);
  myScreenDim.h = uInt16(myZoom * myBaseDim.h);
  myImageDim = myScreenDim;
  myVideoFlags = 1;
  myScreenDim.w = myScreenDim.h = myHostDim.w;

  // Cleared before the surface is looked at, so that without one no pitch, mask or table of the
  // previous surface stays in use.
  myPitch = 0;
  myScreenBytes = myScreenRmask = myScreenGmask = myScreenBmask = 0;
  myScreenTable.clear();
  myShownValid = false;
  if(myScreen)
  {
    const SDL_PixelFormat* f = myScreen->format;
    myScreenBytes = f->BytesPerPixel;
    myScreenRmask = f->Rmask;
    myScreenGmask = f->Gmask;
    myScreenBmask = f->Bmask;
    // SDL gives the pitch in bytes, while the drawing code steps in pixels: 2560 bytes are 640
    // pixels on a 32-bit screen.
    myPitch = f->BytesPerPixel == 2 ? myScreen->pitch / 2 : myScreen->pitch / 4;
    if(f->BytesPerPixel == 4)
    {
      myScreenTable.resize(65536);
      fill565Table(myScreen->format, myScreenTable.data());
    }
  }
  return true;
}

// Compares the host's surface with what attachScreen recorded. The format is compared as well
// because the same surface pointer can come back with another pixel layout, which would make
// myScreenTable and myPitch wrong.
bool FrameBufferSoft::screenChanged() const
{
  Host* h = host();
  if(!h)
    return false;
  SDL_Surface* s = h->screen();
  if(s != myScreen)
    return true;
  if(!s)
    return false;
  const SDL_PixelFormat* f = s->format;
  return f->BytesPerPixel != myScreenBytes || f->Rmask != myScreenRmask || f->Gmask != myScreenGmask ||
         f->Bmask != myScreenBmask;
}

SDL_PixelFormat* FrameBufferSoft::format565()
{
  // Built once, on the first call, and shared by all callers, who must neither change nor free it.
  static SDL_PixelFormat format = [] {
    SDL_PixelFormat f;
    std::memset(&f, 0, sizeof(f));
    f.BitsPerPixel = 16;
    f.BytesPerPixel = 2;
    // The loss is the number of bits a channel lacks to 8: 3 for the five-bit channels, 2 for
    // six-bit green. Blue's shift stays 0 from the memset.
    f.Rloss = 3;
    f.Gloss = 2;
    f.Bloss = 3;
    f.Aloss = 8;
    f.Rshift = 11;
    f.Gshift = 5;
    f.Rmask = 0xF800;
    f.Gmask = 0x07E0;
    f.Bmask = 0x001F;
    f.alpha = SDL_ALPHA_OPAQUE;
    return f;
  }();
  return &format;
}

// The table must have room for 65536 entries. Its contents fit only the given format, so
// attachScreen fills it anew for each 32-bit surface.
void FrameBufferSoft::fill565Table(SDL_PixelFormat* format, uInt32* table)
{
  SDL_PixelFormat* from = format565();
  for(uInt32 p = 0; p < 65536; ++p)
  {
    Uint8 r, g, b;
    SDL_GetRGB(p, from, &r, &g, &b);
    table[p] = SDL_MapRGB(format, r, g, b);
  }
}

void FrameBufferSoft::setPalette(const uInt32* palette)
{
  FrameBuffer::setPalette(palette);
  // The saved lines are colour indexes, which compare equal after a palette change although their
  // colours differ, so the next frame has to be drawn whole.
  myShownValid = false;
}

void FrameBufferSoft::setScreenTracker(ScreenTracker* tracker)
{
  myTracker = tracker;
  // Drawing without a tracker does not update the saved lines, so they cannot be relied on once a
  // tracker is set. A null tracker switches back to whole frames.
  myShownValid = false;
}

uInt32 FrameBufferSoft::mapRGB(uInt8 r, uInt8 g, uInt8 b)
{
  // 5-6-5 whatever the screen (see the class comment); SDL_MapRGB gives the same on a
  // 5-6-5 screen.
  return (uInt32(r >> 3) << 11) | (uInt32(g >> 2) << 5) | uInt32(b >> 3);
}

void FrameBufferSoft::cls()
{
  if(!myScreen)
    return;
  myShownValid = false;
  SDL_FillRect(myScreen, nullptr, 0);
  // Four zeros make SDL update the entire screen.
  SDL_UpdateRect(myScreen, 0, 0, 0, 0);
}

FrameBufferSoft::Placement FrameBufferSoft::place(uInt32 width, uInt32 height, uInt32 scale,
                                                  uInt32 screenWidth, uInt32 screenHeight)
{
  // Two screen rows per line. A picture that does not fit (a 250-line PAL frame on 480
  // rows, a wide frame at 5 x 2) loses equal numbers of lines/columns on both sides.
  Placement p;
  // The minimum keeps the subtractions below from going under zero. 250 lines on 480 rows give
  // rows 240, firstRow 5 and y 0; 210 lines give rows 210, firstRow 0 and y 30. An odd surplus
  // loses its extra line at the bottom.
  p.rows = std::min(height, screenHeight / 2);
  p.firstRow = (height - p.rows) / 2;
  p.y = (screenHeight - 2 * p.rows) / 2;
  // At scale 5, a 160-pixel line on a 640-pixel screen keeps 128 columns starting at column 16.
  // Scale 0 yields no columns instead of a division by zero.
  p.columns = scale ? std::min(width, screenWidth / scale) : 0;
  p.firstColumn = (width - p.columns) / 2;
  p.x = (screenWidth - scale * p.columns) / 2;
  return p;
}

// The pixel source is a template parameter, so the flicker mode is decided once per picture and
// not per pixel. The caller must have checked the source and its current frame, and the rows and
// columns must lie inside both the frame and the destination.
template<int K, int M, class Pixel, class Out>
void FrameBufferSoft::drawRows(const Pixel& pixel, uInt32 width, uInt32 pitch, Out* dest,
                               uInt32 firstRow, uInt32 rows, uInt32 firstColumn, uInt32 columns)
{
  MediaSource* source = mediaSource();
  const uInt8* current = source->currentFrame();
  const uInt8* previous = source->previousFrame();
  if(!previous)
    previous = current;

  for(uInt32 r = 0; r < rows; ++r)
  {
    uInt32 offset = (firstRow + r) * width + firstColumn;
    const uInt8* cur = current + offset;
    const uInt8* prev = previous + offset;
    // The pitch counts pixels of type Out, not bytes. With M 2 and pitch 640, source row 3 starts
    // 3840 pixels into dest.
    Out* out = dest + uInt32(M) * r * pitch;
    Out* o = out;
    for(uInt32 i = 0; i < columns; ++i, o += K)
    {
      const Out v = pixel(cur, prev, i);
      for(int k = 0; k < K; ++k)
        o[k] = v;
    }
    // The further rows of the line are copies of the first (in the cache: cheaper than
    // writing each from the pixels).
    for(int m = 1; m < M; ++m)
      std::memcpy(out + uInt32(m) * pitch, out, columns * K * sizeof(Out));
  }
}

template<int K, int M, class Out>
void FrameBufferSoft::drawPicture(uInt32 pitch, Out* dest, uInt32 firstRow, uInt32 rows,
                                  uInt32 firstColumn, uInt32 columns)
{
  using To = typename ScreenConversion<Out>::Type;
  MediaSource* source = mediaSource();
  if(!source || !dest || !source->currentFrame())
    return;
  uInt32 width = source->width();
  Host* h = host();
  int mode = h ? h->flickerMode() : 0;
  // The blending modes need a frame to blend with; the first frame without a predecessor is drawn
  // plain.
  if(!source->previousFrame())
    mode = 0;

  To to{};
  // Decided at compile time because To565 has no table member. An empty table means no 32-bit
  // screen is attached, so there is nothing to convert with.
  if constexpr(std::is_same<To, ToScreen>::value)
  {
    if(myScreenTable.empty())
      return;
    to.table = myScreenTable.data();
  }
  switch(mode)
  {
    case 1:
      drawRows<K, M>(PixelSimple<To>{myColorTable, to}, width, pitch, dest, firstRow, rows, firstColumn, columns);
      break;
    case 2:
      drawRows<K, M>(PixelAverage<To>{myColorTable, to}, width, pitch, dest, firstRow, rows, firstColumn, columns);
      break;
    case 3:
      drawRows<K, M>(PixelPhosphor<To>{this, to}, width, pitch, dest, firstRow, rows, firstColumn, columns);
      break;
    default:
      drawRows<K, M>(PixelNone<To>{myColorTable, to}, width, pitch, dest, firstRow, rows, firstColumn, columns);
      break;
  }
}

// Writes 5-6-5 pixels whatever the screen's depth. dest needs one row of pitch pixels for each
// source line.
void FrameBufferSoft::drawScaled2x1(uInt32 pitch, uInt16* dest)
{
  MediaSource* source = mediaSource();
  if(!source)
    return;
  // Never wider than the destination's rows.
  uInt32 columns = std::min(source->width(), pitch / 2);
  drawPicture<2, 1>(pitch, dest, 0, source->height(), 0, columns);
}

void FrameBufferSoft::drawScaled4x2(uInt32 pitch, uInt16* dest)
{
  MediaSource* source = mediaSource();
  if(!source)
    return;
  uInt32 columns = std::min(source->width(), pitch / 4);
  myShownValid = false;   // dest may be the screen
  drawPicture<4, 2>(pitch, dest, 0, source->height(), 0, columns);
}

void FrameBufferSoft::drawScaled5x2(uInt32 pitch, uInt16* dest)
{
  MediaSource* source = mediaSource();
  if(!source)
    return;
  uInt32 columns = std::min(source->width(), pitch / 5);
  myShownValid = false;   // dest may be the screen
  drawPicture<5, 2>(pitch, dest, 0, source->height(), 0, columns);
}

template<class Out>
void FrameBufferSoft::drawLines(uInt32 scale, const Placement& p, uInt32 first, uInt32 count)
{
  // first counts visible lines, not source rows. With p.y 30 and first 10, drawing starts at
  // screen row 50 with source row p.firstRow + 10. The surface must be attached and, where SDL
  // requires it, locked.
  Out* dest = static_cast<Out*>(myScreen->pixels) + (p.y + 2 * first) * myPitch + p.x;
  if(scale == 4)
    drawPicture<4, 2>(myPitch, dest, p.firstRow + first, count, p.firstColumn, p.columns);
  else
    drawPicture<5, 2>(myPitch, dest, p.firstRow + first, count, p.firstColumn, p.columns);
}

void FrameBufferSoft::findChangedLines(MediaSource& source, uInt32 scale, int mode, const Placement& p)
{
  const uInt32 width = source.width(), height = source.height();
  const uInt8* current = source.currentFrame();
  const uInt8* previous = source.previousFrame();
  const std::size_t size = std::size_t(width) * height;
  // The saved pixels describe the screen only if they came from the same source, size, scale and
  // mode. Equal size and mode also mean that the resizes below leave the saved contents alone.
  const bool same = myShownValid && myShownSource == &source && myShownWidth == width &&
                    myShownHeight == height && myShownScale == scale && myShownMode == mode;
  myDirtyLines.assign(p.rows, !same);
  myShownCurrent.resize(size);
  myShownPrevious.resize(mode != 0 ? size : 0);
  for(uInt32 r = 0; r < p.rows; ++r)
  {
    const std::size_t offset = std::size_t(p.firstRow + r) * width + p.firstColumn;
    // When nothing saved applies, the comparison is skipped and the line is simply marked and
    // stored.
    bool changed = !same || std::memcmp(&myShownCurrent[offset], current + offset, p.columns) != 0;
    if(mode != 0)
      changed = changed || std::memcmp(&myShownPrevious[offset], previous + offset, p.columns) != 0;
    if(!changed)
      continue;
    myDirtyLines[r] = true;
    std::memcpy(&myShownCurrent[offset], current + offset, p.columns);
    if(mode != 0)
      std::memcpy(&myShownPrevious[offset], previous + offset, p.columns);
  }
  // Recorded before any drawing takes place, so the caller must go on to draw each marked line, or
  // the record would no longer match the screen.
  myShownValid = true;
  myShownSource = &source;
  myShownWidth = width;
  myShownHeight = height;
  myShownScale = scale;
  myShownMode = mode;
}

void FrameBufferSoft::render(uInt32 scale)
{
  // The frontend replaces its drawing surface when the video mode changes (full screen).
  // A new video mode can keep the surface and change its format.
  if(screenChanged())
    attachScreen();
  MediaSource* source = mediaSource();
  const int bytes = myScreen ? myScreen->format->BytesPerPixel : 0;
  if(!source || (bytes != 2 && bytes != 4) || !myPitch || !source->currentFrame())
    return;

  Placement p = place(source->width(), source->height(), scale,
                      uInt32(myScreen->w), uInt32(myScreen->h));
  // A failed lock gives up before findChangedLines runs, so the saved lines still describe what is
  // on the screen.
  if(SDL_MUSTLOCK(myScreen) && SDL_LockSurface(myScreen) < 0)
    return;
  if(!myTracker)
  {
    // Every line, every frame.
    if(bytes == 2)
      drawLines<uInt16>(scale, p, 0, p.rows);
    else
      drawLines<uInt32>(scale, p, 0, p.rows);
  }
  else
  {
    Host* h = host();
    // The same fallback to mode 0 as in drawPicture, so that the lines are compared under the mode
    // they will be drawn with.
    const int mode = h && source->previousFrame() ? h->flickerMode() : 0;
    findChangedLines(*source, scale, mode, p);
    // Lines the host drew over are drawn again, changed or not.
    Rect over;
    // Asked after findChangedLines, whose assign would wipe these marks. A box entirely left or
    // right of the picture is ignored.
    if(myTracker->takeDrawnOver(over) && over.w > 0 && over.h > 0 &&
       over.x < Int32(p.x + scale * p.columns) && over.x + Int32(over.w) > Int32(p.x))
    {
      for(uInt32 r = 0; r < p.rows; ++r)
      {
        const Int32 top = Int32(p.y + 2 * r);
        // Line r covers screen rows top and top + 1. With top 50, a one-row box at 51 touches the
        // line and one at 52 does not.
        if(top < over.y + Int32(over.h) && top + 2 > over.y)
          myDirtyLines[r] = true;
      }
    }
    myRectList->clear();
    for(uInt32 r = 0; r < p.rows;)
    {
      if(!myDirtyLines[r])
      {
        ++r;
        continue;
      }
      uInt32 end = r + 1;
      while(end < p.rows && myDirtyLines[end])
        ++end;
      if(bytes == 2)
        drawLines<uInt16>(scale, p, r, end - r);
      else
        drawLines<uInt32>(scale, p, r, end - r);
      myRectList->add(Rect{Int16(p.x), Int16(p.y + 2 * r), uInt16(scale * p.columns), uInt16(2 * (end - r))});
      r = end;
    }
  }
  if(SDL_MUSTLOCK(myScreen))
    SDL_UnlockSurface(myScreen);
  // Called after unlocking, so the host can update or blit the surface from within the call. The
  // rectangles stay valid only until the list is next filled.
  if(myTracker)
    myTracker->pictureDrawn(myRectList->rects(), myRectList->count());
}

void FrameBufferSoft::renderNormal()
{
  render(4);
}

void FrameBufferSoft::renderEnlarged()
{
  render(5);
}
