#ifndef TIA_HPP
#define TIA_HPP

#include "bspf.hpp"
#include "Device.hpp"
#include "MediaSource.hpp"

class ControllerPorts;
class Sound;
class System;
class Serializer;
class Deserializer;

// The television interface adaptor: video, collision latches, input ports, and the
// forwarding of sound register writes. Also the console's frame source.
//
// Clocks are colour clocks (3 per CPU cycle) on the same origin as the System cycle
// counter. They are kept in 64 bits so that no arithmetic on them can overflow; the
// values stored in a state record always fit 32 bits (see adjustForCycleReset).
//
// Drawing is lazy: the picture is completed up to the clock of an access only when a
// register write or read needs it (renderUpTo), in whole spans. While emulateFrame runs
// the CPU, accesses that need no picture do not even catch up; the frame is complete
// when emulateFrame returns.
class TIA : public Device, public MediaSource
{
  public:
    // Bits of the object set used by the priority and collision tables.
    enum ObjectBit
    {
      P0Bit       = 0x01,
      M0Bit       = 0x02,
      P1Bit       = 0x04,
      M1Bit       = 0x08,
      BLBit       = 0x10,
      PFBit       = 0x20,
      ScoreBit    = 0x40,
      PriorityBit = 0x80
    };

    // Frame buffers: at most 300 lines of 160 pixels.
    static constexpr uInt32 kMaxWidth = 160;
    static constexpr uInt32 kMaxLines = 300;
    static constexpr uInt32 kFrameBytes = kMaxWidth * kMaxLines;
    // The last line a frame may reach before it is cut (four thirds of a standard field;
    // see readDisplayProperties).
    static constexpr Int32 kNtscLineLimit = 262 * 4 / 3;
    static constexpr Int32 kPalLineLimit = 312 * 4 / 3;

    // The palette is chosen by name ("standard", "z26", ...) for the game's TV format.
    TIA(ControllerPorts& console, const string& paletteName);
    ~TIA() override;

    // Device
    const char* name() const override { return "TIA"; }
    void reset() override;
    void adjustForCycleReset() override;
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    void poke(uInt16 address, uInt8 value) override;

    // MediaSource
    void emulateFrame() override;
    const uInt8* currentFrame() const override { return myCurrentFrame; }
    const uInt8* previousFrame() const override { return myPreviousFrame; }
    const uInt32* palette() const override;
    uInt32 height() const override { return myHeight; }
    uInt32 width() const override { return myWidth; }
    uInt32 scanlines() const override;
    void setSound(Sound& sound) override { mySound = &sound; }
    uInt32 pictureAge() const override { return myPictureAge; }
    void setPictureAge(uInt32 age) override;

    // A frame that runs past this many lines is ended without VSYNC. reset() sets the
    // TV's limit (290 NTSC, 342 PAL); tools that measure a program's frames raise it.
    void setLineLimit(Int32 lines) { myLineLimit = lines; }

    // While a frame runs, accesses that need no picture let the drawing run on (on by
    // default). Off, every access catches up first, as it does for direct users of the
    // TIA; the frames and states are the same either way (tests compare the two).
    void setDrawingDeferral(bool on) { myDeferralAllowed = on; }

    // The slow path of emulateFrame, for tracers and debuggers: the same run of the CPU
    // over a frame, one instruction at a time, every access catching the drawing up (the
    // frames and states are emulateFrame's). beginStepping opens a run, starting a frame
    // when none is in progress; stepInstruction runs one instruction and tells whether
    // the run goes on (false once the frame has ended, the frame's instruction budget is
    // spent or the CPU has stopped on a fatal error); endStepping closes the run as
    // emulateFrame ends its own (an ended frame finished, one out of budget dimmed).
    void beginStepping();
    bool stepInstruction();
    void endStepping();
    bool stepping() const { return myStepBudget > 0; }
    // Draws the picture up to the beam, as a register read would (between steps).
    void drawToBeam();
    // The beam: the line counted from the frame's start (-1 before it) and the colour
    // clock on it (0-227; the picture starts at 68).
    void beamPosition(Int32& line, uInt32& clock) const;

    // The registers the picture is drawn from, for debuggers.
    struct Objects
    {
      Int16 position[5];        // P0, P1, M0, M1, BL: pixel column 0-159
      uInt8 motion[5];          // their HMxx registers' high nibble, 0-15 (8-15 negative)
      uInt8 grp[2], delayedGrp[2], nusiz[2];
      bool reflect[2], enam[2], enabl, delayedEnabl, vdelp[2], vdelbl, resmp[2];
      uInt8 colubk, colupf, colup0, colup1, ctrlpf;
      uInt32 pf;                // PF0 bits 4-7, PF1, PF2 as the playfield's 20 bits
      uInt16 collisions;        // the latches, in TIATables' bit order
      uInt8 vsync, vblank;
    };
    Objects objects() const;

    // Inspection (tests, debugging tools). None of these change anything.
    Int32 frameCount() const { return myFrameCount; }
    bool frameInProgress() const { return myFrameInProgress; }
    // The bus's cycle counts, summed, at each frame start inside a run (after a cut
    // frame's rest ended at VSYNC), which set the counter back to 0: what a stepper
    // counting cycles across frames adds. Not part of the state.
    uInt64 cyclesBeforeRestarts() const { return myCyclesBeforeRestarts; }
    uInt16 collisions() const { return myCollision; }
    uInt32 xStart() const { return myXStart; }
    uInt32 drawYStart() const { return myDrawYStart; }
    uInt32 drawHeight() const { return myDrawHeight; }
    Int32 lineLimit() const { return myLineLimit; }
    Int32 lastFrameLines() const { return myLastFrameLines; }
    // How often the program has let go of the paddle lines' dump (VBLANK bit 7 set, then
    // cleared) since power-on; not kept in state files.
    uInt32 dumpReleases() const { return myDumpReleases; }
    bool dumpActive() const { return myDumpActive; }
    Int32 scanlineAtStop() const { return myScanline; }
    Int16 playerPosition(int n) const { return n == 0 ? myPOSP0 : myPOSP1; }
    Int16 missilePosition(int n) const { return n == 0 ? myPOSM0 : myPOSM1; }
    Int16 ballPosition() const { return myPOSBL; }
    uInt8 objectBits() const { return myObjectBits; }
    uInt32 colorRegister(int i) const { return myColors[i & 3]; }
    Int64 frameStartClock() const { return myFrameStartClock; }

  private:
    static constexpr uInt32 kClocksPerLine = 228;
    static constexpr uInt32 kHBlankClocks = 68;
    // myVsyncEndClock when no VSYNC is pending. Never rebased.
    static constexpr Int64 kNoVsyncPending = 0x7FFFFFFF;
    // Stamps in the past are only compared with small distances (a few colour clocks
    // after HMOVE, a paddle charge time of at most ~41 million cycles), so any stamp
    // older than this behaves like this one. Rebasing pins stamps here instead of letting
    // them drift towards the end of the 32-bit range over a long run.
    static constexpr Int64 kLongAgo = -(Int64(1) << 28);

    static Int64 floorMod(Int64 value, Int64 modulus)
    {
      const Int64 r = value % modulus;
      return r < 0 ? r + modulus : r;
    }
    // A colour value in all four bytes, for 32-bit stores of four pixels.
    static uInt32 replicate(uInt8 value) { return uInt32(value) * 0x01010101u; }

    // The state record after the name, in record order (TIAState.cpp): save and load
    // both walk this one list of members.
    template<class Visitor> void visitStateFields(Visitor& field, bool& m0Drift, int& driftStep);
    bool validLoadedState(int driftStep) const;
    void settleLoadedState(bool m0Drift);

    // emulateFrame's pieces, shared with the stepping path.
    void openFrameRun();
    // After a run of the program: when it was the frame's first run (`secondRun`
    // false) and it ended the rest of a frame cut at the line limit, the next frame
    // starts, `secondRun` is set and true says that a second run follows. The one
    // sequence of emulateFrame and of the stepping path.
    bool nextRunInFrame(bool& secondRun);
    void closeFrameRun();
    void beginFrame();   // a new frame in the other buffer
    void startFrame();   // the frame's clocks begin now, drawing from the top
    void runProgram();   // the CPU for one budget of instructions
    void finishFrame();
    void dimFrame();
    void renderUpTo(Int64 clock);
    void endOfLine();
    void renderSpan(uInt32 n, uInt32 x);
    void locate(Int64 sinceFrameStart, Int64& line, uInt32& hpos);
    struct Drawing;   // the span drawers (TIA.cpp)

    // Row selection in the shared mask tables for the current registers.
    void updateBallRow();
    void updateMissile0Row();
    void updateMissile1Row();
    void updatePlayer0Row(bool skipFirst);
    void updatePlayer1Row(bool skipFirst);
    void updateAllRows();
    void updateShownGraphics();
    void updateObjectBits();
    void playerReset(Int64 clock, uInt32 hpos, int player);

    // Horizontal motion. HMOVE moves every object at once by what its motion value
    // gives when nothing changes during the motion (MotionTable); motionWrite corrects
    // that when a motion register is written while the ripple still runs, and objects
    // whose motion never ends keep moving on every following line (applyStuckMotion).
    enum MotionObject { kP0, kP1, kM0, kM1, kBL, kMotionObjects };
    static constexpr uInt8 kMotionStuck = 0xFF;   // myMotionEndStep: the motion never ends
    void startMotion(Int64 clock, uInt32 hpos);
    void motionWrite(int object, uInt8 value, Int64 clock);
    // Whether a motion register written at `clock` only waits for the next HMOVE.
    bool motionRippleOver(Int64 clock) const;
    uInt32 effectivePulses(uInt32 from, uInt32 to) const;
    void moveObject(int object, int pixels);
    void applyStuckMotion(Int64 clock);
    uInt8 paddleInput(int jack, bool pin9, uInt8 undriven) const;
    bool keepsDrawingState(uInt32 a, uInt8 value, uInt32 hpos, Int64 clock) const;
    // A colour register's value as stored (PAL colour loss on odd-line frames).
    uInt8 colorValue(uInt8 value) const
    {
      return uInt8((value & 0xFE) | ((myColorLoss && (myLastFrameLines & 1)) ? 0x01 : 0));
    }
    void stopCpu();
    void readDisplayProperties();
    void computeWritePointer();

    ControllerPorts& myConsole;
    const uInt32* myPalette;
    Sound* mySound;

    bool myColorLoss;
    bool myFrameInProgress;
    uInt32 myPictureAge;   // frames begun since both buffers were cleared, at most 2
    Int32 myFrameCount;

    uInt8* myCurrentFrame;
    uInt8* myPreviousFrame;
    uInt8* myWritePointer;

    uInt32 myXStart;
    uInt32 myWidth;
    uInt32 myHeight;
    uInt32 myDrawYStart;
    uInt32 myDrawHeight;
    uInt32 myDrawStartOffset;
    uInt32 myDrawStopOffset;

    Int64 myFrameStartClock;
    Int64 myDisplayStartClock;
    Int64 myDisplayStopClock;
    Int64 myLastUpdateClock;
    Int32 myClocksLeftOnLine;
    Int32 myLastFrameLines;
    Int32 myScanline;
    Int32 myLineLimit;
    // Lines of the frame last cut at the limit while the rest of the program's frame
    // runs (0 otherwise); known again from myLastFrameLines when a frame begins.
    Int32 myCutFrameLines = 0;
    Int64 myVsyncEndClock;

    uInt8 myObjectBits;
    uInt8 myVSYNC;
    uInt8 myVBLANK;
    uInt8 myNUSIZ0;
    uInt8 myNUSIZ1;
    uInt8 myPriorityBits;
    uInt32 myColors[4];   // COLUBK, COLUPF, COLUP0, COLUP1, each byte replicated
    uInt8 myPriorityTable[2][256];
    uInt8 myCTRLPF;
    bool myREFP0;
    bool myREFP1;
    uInt32 myPF;
    uInt8 myGRP0;
    uInt8 myGRP1;
    uInt8 myDGRP0;
    uInt8 myDGRP1;
    bool myENAM0;
    bool myENAM1;
    bool myENABL;
    bool myDENABL;
    Int8 myHMP0;
    Int8 myHMP1;
    Int8 myHMM0;
    Int8 myHMM1;
    Int8 myHMBL;
    bool myVDELP0;
    bool myVDELP1;
    bool myVDELBL;
    bool myRESMP0;
    bool myRESMP1;
    uInt16 myCollision;
    Int16 myPOSP0;
    Int16 myPOSP1;
    Int16 myPOSM0;
    Int16 myPOSM1;
    Int16 myPOSBL;
    uInt8 myShownGRP0;
    uInt8 myShownGRP1;

    const uInt8* myBallMask;
    const uInt8* myMissile0Mask;
    const uInt8* myMissile1Mask;
    const uInt8* myPlayer0Mask;
    const uInt8* myPlayer1Mask;
    const uInt32* myPlayfieldMask;

    Int64 myDumpReleaseCycle;
    bool myDumpActive;
    uInt32 myDumpReleases = 0;
    Int64 myHmoveClock;
    bool myHmoveBlankActive;
    bool myHmoveBlanksAllowed;
    // Ripple step at which each object's motion ends (its motion value ^ 8), or
    // kMotionStuck when the value was changed past its step; objects in kMotionObjects order.
    uInt8 myMotionEndStep[kMotionObjects];
    // Start of the line whose horizontal blank the last HMOVE extended (no motion
    // clocks there either), kLongAgo when it extended none.
    Int64 myHmoveBlankLineClock;
    // Objects (bit 1 << MotionObject) whose motion never ended, and the start of the next
    // line on whose horizontal blank they move again.
    uInt8 myStuckObjects;
    Int64 myStuckNextLine;
    bool myFrameDimmed;
    // Set while emulateFrame runs the CPU: accesses that need no picture record their
    // clock instead of drawing up to it (renderUpTo) and applying the stuck motion
    // (applyStuckMotion); emulateFrame does both after the run.
    bool myDrawingDeferred;
    bool myDeferralAllowed;
    Int64 myDeferredClock;
    Int64 myDeferredMotionClock;
    // The line of the last register write and its distance from the frame start (locate).
    Int64 myWriteLine;
    Int64 myWriteLineOffset;
    // Instructions the open stepping run has left (0: none open).
    uInt32 myStepBudget = 0;
    // The open run is the second of its emulateFrame (after a cut frame's rest).
    bool myStepRestRun = false;
    uInt64 myCyclesBeforeRestarts = 0;
};

#endif
