#ifndef FRAMEBUFFER_HPP
#define FRAMEBUFFER_HPP

#include "bspf.hpp"
#include "InputMovie.hpp"
#include "NullSound.hpp"
#include "StateHistory.hpp"

#include <memory>

class MediaSource;
class OSystem;
struct SDL_Surface;  // only passed through; the core never looks inside

// The host side of the picture. Once per pass of the main loop `update` lets the
// frontend read its input, lets the console's media source emulate one frame and,
// unless the frame is skipped, scales it onto the 800 x 480 screen, paces the
// speed, draws the overlays and shows the screen. It also owns the colour table
// (palette index -> the pixel mapRGB makes) and the phosphor blend table.
class FrameBuffer
{
  public:
    struct Rect
    {
      Int16 x, y;
      uInt16 w, h;
    };

    // Everything the frame driver needs from the program around it: the per-frame input
    // step, the frontend's picture options, a clock, the screen and the overlays. The
    // program's host object gives the frame buffer it makes the frontend's (setHost);
    // tests give their own. Without one a frame is only emulated.
    class Host
    {
      public:
        virtual ~Host() = default;
        // Reads input for this frame; may run the frontend's menus before returning.
        virtual void inputFrame() = 0;
        // 800 x 480, 16 (5-6-5) or 32 bits per pixel; null when there is no screen.
        virtual SDL_Surface* screen() = 0;
        // Microseconds from an arbitrary start, wrapping at 2^32: compare differences only.
        virtual uInt32 ticks() = 0;
        virtual void sleep(uInt32 usec) = 0;

        virtual Int32 renderMode() = 0;       // 0 normal (4 x 2), 1 enlarged (5 x 2)
        virtual Int32 flickerMode() = 0;      // 0 none, 1 simple, 2 average, 3 phosphor
        virtual Int32 speedLimiter() = 0;     // frames per second, 0 = no limit
        virtual Int32 skipMaxFrame() = 0;     // frames skipped between two drawn frames
        virtual Int32 viewFps() = 0;          // non-zero: draw the frame-rate counter
        virtual Int32& skipCountdown() = 0;   // frames still to skip
        virtual void setMeasuredFps(Int32 fps) = 0;
        virtual Int32& screenshotCountdown() = 0;

        virtual bool keyboardShown() = 0;
        virtual void drawKeyboard() = 0;      // the virtual keyboard at its play position
        virtual void drawFrameRate(Int32 fps) = 0;
        virtual void flip() = 0;
        virtual void takeScreenshot() = 0;

        // What the player asks of the emulation, read once a frame after inputFrame.
        struct PlayControl
        {
          bool paused = false;     // the game stands still, its last frame shown
          bool advance = false;    // while paused: this one frame is emulated
          bool rewind = false;     // one frame back through the history
          Int32 speed = 1;         // frames emulated per shown frame (fast-forward 2..10)
          bool unlimited = false;  // fast-forward as fast as the host runs (no pacing)
          Int32 runAhead = 0;      // 0..2: the shown frame is this many frames ahead
          bool history = true;     // keep the rewind history
        };
        virtual PlayControl playControl() { return PlayControl(); }
        // Drawn over the picture after the overlays, before the flip (messages).
        virtual void drawOverlay() {}
    };

    static constexpr int kScreenWidth = 800;
    static constexpr int kScreenHeight = 480;
    static constexpr int kColorCount = 263;   // 256 palette entries + 7 interface colours

    explicit FrameBuffer(OSystem& osystem);
    virtual ~FrameBuffer();
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    void setHost(Host* host) { myHost = host; }
    Host* host() const { return myHost; }

    virtual uInt32 maxZoom();
    // Fills the colour table (entries 0..255) and the phosphor table from 256 colours
    // 0x00RRGGBB.
    virtual void setPalette(const uInt32* palette);
    virtual bool openVideo() = 0;
    virtual int videoType() = 0;
    virtual void applyAspectRatio() = 0;
    virtual bool attachScreen() = 0;
    // The picture at 2 pixels per TIA pixel, 1 row per line (thumbnails); pitch in pixels.
    virtual void drawScaled2x1(uInt32 pitch, uInt16* dest) = 0;
    virtual void renderNormal() = 0;
    virtual void renderEnlarged() = 0;
    virtual void drawScaled4x2(uInt32 pitch, uInt16* dest) = 0;
    virtual void drawScaled5x2(uInt32 pitch, uInt16* dest) = 0;
    virtual uInt32 mapRGB(uInt8 r, uInt8 g, uInt8 b) = 0;
    virtual void enablePhosphor(bool enable) = 0;
    virtual void cls() = 0;

    // Console set-up: base size width x height (the console passes twice the TIA width).
    void initialize(const string& title, uInt32 width, uInt32 height, bool useAspect = true);
    // One host frame: input, emulation, drawing, pacing, overlays, flip, screenshot.
    void update();
    void refreshPalette();
    // Console messages are not displayed in this system.
    void showMessage(const string& message, int position = 0, int color = 0);

    // Frames come from the console's media source unless a source is set here (tools
    // and tests draw frames without a whole machine).
    void setMediaSource(MediaSource* source) { mySource = source; }
    MediaSource* mediaSource() const;

    const uInt32* colorTable() const { return myColorTable; }
    uInt32 phosphorColor(uInt8 a, uInt8 b) const { return myPhosphorTable[a * 256 + b]; }
    uInt32 zoom() const { return myZoom; }
    uInt32 videoFlags() const { return myVideoFlags; }
    const Rect& baseDimensions() const { return myBaseDim; }
    const Rect& screenDimensions() const { return myScreenDim; }
    SDL_Surface* screen() const { return myScreen; }

    // The speed limiter and frame-rate meter, exposed so their arithmetic can be
    // checked with a made-up clock. `paceFrame` is called once per drawn frame; without
    // `wait` it only measures (unlimited fast-forward).
    void paceFrame(bool wait = true);

    // The rewind history: the machine's state before each frame emulated in play (with
    // the input it ran with), up to its byte budget. Cleared when another console runs.
    StateHistory& history() { return myHistory; }
    // Frames emulated by the last update (0 paused, speed when fast-forwarding, and
    // run-ahead's hidden frames not counted).
    Int32 lastFramesEmulated() const { return myLastFrames; }

    // An input movie that records or plays the frames emulated in play from now on
    // (frame 0 is the next one; run-ahead's hidden frames are not counted, and rewinding
    // is off while a movie runs). Playback sets the whole input of each frame from the
    // movie and checks its frame hashes; null stops. Not owned.
    void setMovie(InputMovie* movie, bool recording);
    uInt32 movieFrames() const { return myMovieFrame; }
    // While playing: the first frame that differed from the movie ("" none), and whether
    // the movie's frames have all been played.
    const string& movieMismatch() const { return myMovieMismatch; }
    bool movieEnded() const;
    Int32 measuredFps() const { return myMeasuredFps; }

  protected:
    // Host video system: brought up by initialize when needed (false: no video), and
    // told to translate keys to characters at the end of initialize.
    virtual bool startVideoSystem() { return true; }
    virtual void enableKeyTranslation() {}

    OSystem& myOSystem;
    Rect myBaseDim;
    Rect myImageDim;
    Rect myScreenDim;
    Rect myHostDim;
    SDL_Surface* myScreen;
    uInt32 myVideoFlags;
    uInt32 myColorTable[kColorCount];
    uInt32* myPhosphorTable;   // 256 x 256, owned
    uInt32 myZoom;
    uInt32 myMaxZoom;
    float myAspectRatio;
    bool myUseDirtyRects;
    Int32 myBlendPercentage;

  private:
    // The frames of one update as PlayControl asks; returns true when the picture is a
    // run-ahead frame and `real` holds the state to go back to once it is drawn.
    bool emulate(MediaSource& source, const Host::PlayControl& play, string& real);
    // One frame back: the newest state is dropped and the one before it replayed.
    void rewindFrame(Console& console, MediaSource& source);
    // The history's record: the machine's state, the input it ran with, then the age of
    // the picture it starts from.
    void record(Console& console, const MediaSource& source);
    // After unheard frames moved the machine on: the sound output takes its registers.
    void hearAgain();
    // The sound's pace for `frames` emulated per shown frame.
    void followPace(Int32 frames);
    // Frames that are not heard (hidden run-ahead frames, fast-forward, rewinding) go to a
    // sound output that plays nothing.
    void quiet(MediaSource& source, bool on);
    // The console whose frames are being emulated, when the history can follow it.
    Console* historyConsole() const;

    Host* myHost;
    MediaSource* mySource;
    StateHistory myHistory;
    std::unique_ptr<NullSound> myQuietSound;
    const Console* myHistoryOf;
    Host::PlayControl myPlay;
    Int32 myLastFrames;
    bool mySoundHeld;   // the sound is paused for a pause, a rewind or flat-out speed
    InputMovie* myMovie;
    bool myMovieRecording;
    uInt32 myMovieFrame;
    string myMovieMismatch;

    // Pacing: next frame time in microseconds (wrapping), and the part of a
    // microsecond carried from frame to frame so that the average period is exact.
    bool myPacingStarted;
    uInt32 myNextFrameTime;
    uInt32 myPeriodRemainder;
    Int32 myPacedRate;
    // Frame-rate meter.
    bool myMeterStarted;
    uInt32 myMeterStart;
    uInt32 myMeterDeadline;
    Int32 myMeterCount;
    Int32 myMeasuredFps;
};

#endif
