#ifndef CARTRIDGEMVC_HPP
#define CARTRIDGEMVC_HPP

#include "BusTap.hpp"
#include "Cartridge.hpp"
#include "MvcStream.hpp"

// Moviecart: a movie file (.mvc) played as the cartridge plays it. The real cartridge's
// microcontroller answers every fetch of the 6507 with the next byte of a display kernel
// it composes as it goes; its own kernel is not published, so this class composes one of
// its own, one scan line at a time, from the field being shown.
//
// The file is a sequence of fields of 5 blocks of 512 bytes (6 for PAL timing, more
// than 262 lines), each starting "MVC" 00. The new header (format byte bit 7 set):
// format, time code (hour, minute, second, frame; frame bit 0 = the field's parity),
// VSYNC, VBLANK, overscan and visible line counts and the field rate, 14 bytes; then
// one audio byte per line of the field, 5 graphics bytes and 5 colours per visible line,
// one background colour per visible line (an odd field's table starts one byte later)
// and 60 bytes of time-code picture. The old header is "MVC" 00 and a 3-byte frame
// number (its bit 0 the parity), 3/37/30/192 lines at 60 fields a second, and the
// time-code bytes come before the colours.
//
// The picture (this kernel's choice, the cartridge's documented resolution): a line has
// 10 cells of 8 pixels on a 16-pixel pitch; a field draws the 5 cells of its parity
// (cells 0, 2 .. 8 on even fields, 1, 3 .. 9 on odd ones), graphics byte k (bit 7 on the
// left) in colour k over the line's background, so two fields make the whole picture.
// The TIA cannot give each of 5 cells a colour of its own closer together: the kernel
// rewrites a player's graphics and colour between its copies 32 pixels apart (three
// copies of player 0, two of player 1), and moves both players by 16 pixels each field.
// Sound: AUDC0 = 0 and one 4-bit sample (the audio byte's low bits) written to AUDV0 on
// every scan line, VSYNC to overscan.
//
// The controls are seen as the real cartridge sees them: the kernel reads SWCHA, SWCHB,
// INPT4 and INPT5 once a field (in VBLANK) and the cartridge takes the values off the
// bus as they pass. What they do (our choice; the maker names only the functions):
// - joystick right / left held: shuttle forward / back, 7 fields a field;
// - joystick up / down: volume up / down one step of 8 (held: one step every 8 fields);
//   with the fire button held, brightness up / down instead (7 steps);
// - fire pressed and let go without moving the stick: pause / go on;
// - Color / B&W switch: the picture in grey; SELECT: back 10 seconds; RESET: back to
//   the start;
// - INPT5 (the right port's button) is read like the others and has no function.
// At the end of the file (or a field that is damaged) the movie stops on its last
// field, silent; the controls still rewind it. The state holds the position (the field
// number), the kernel's line and the control settings, never the movie.
class CartridgeMVC final : public Cartridge
{
  public:
    static constexpr uInt32 kBlockSize = 512;
    static constexpr uInt32 kMaxFieldSize = 6 * kBlockSize;
    static constexpr uInt8 kMaxVolume = 8;
    static constexpr Int32 kMaxBrightness = 3;
    static constexpr Int32 kShuttleStep = 7;

    // Builds the cartridge for a movie held in memory; null with the reason on stderr
    // when the first field is not a movie field.
    static Cartridge* create(const uInt8* image, uInt32 size);

    // Plays the file at `path` instead of the bytes given, when it is the same movie
    // (its first bytes are those bytes): the ROM loader hands over only the file's first
    // 512 KB. False, and the bytes kept, otherwise.
    bool streamFrom(const string& path);

    const char* name() const override { return "CartridgeMVC"; }
    void reset() override;
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    void poke(uInt16 address, uInt8 value) override;
    bool inspect(uInt16 address, uInt8& value) const override;

    // What the movie shows: the field number, the number of whole fields, the kernel's
    // scan line in the field, and the control settings.
    uInt32 field() const { return myField; }
    uInt32 fieldCount() const { return myFieldCount; }
    uInt32 line() const { return myLine; }
    uInt8 volume() const { return myVolume; }
    Int32 brightness() const { return myBrightness; }
    bool paused() const { return myPaused; }
    bool ended() const { return myEnded; }

  private:
    // Where a field's tables lie, from its header.
    struct Layout
    {
      uInt32 vsync = 0, vblank = 0, overscan = 0, visible = 0, lines = 0, rate = 60;
      uInt32 audio = 0, graphics = 0, colours = 0, background = 0;
      bool odd = false;
    };

    CartridgeMVC() = default;

    // The layout of the field in `data`, false when its header is not sound or its
    // tables pass the field's `size` bytes.
    static bool parseField(const uInt8* data, uInt32 size, Layout& layout);
    // Reads field `index` into `data`; false when it is missing or damaged.
    bool readField(uInt32 index, uInt8* data, Layout& layout) const;
    // Shows field `index` from the next line 0, or stops on the current one when it
    // cannot be read (the movie ends there, with one warning).
    void startField(uInt32 index);
    // After the field's last line: applies the controls seen and starts the next field.
    void nextField();
    // Composes the 6507 code of line myLine into myCode.
    void composeLine();

    uInt8 colour(uInt8 value) const;
    template<class Visitor> void visitStateFields(Visitor& field)
    {
      field(myField);
      field(myLine);
      field(myLineDone);
      field(mySwcha);
      field(mySwchb);
      field(myInpt4);
      field(myInpt5);
      field(myLastSwcha);
      field(myLastSwchb);
      field(myLastInpt4);
      field(myVolume);
      field(myBrightness);
      field(myHeld);
      field(myStickUsed);
      field(myPaused);
      field(myEnded);
    }
    uInt8 sample(uInt32 line) const;

    MvcStream myStream;
    uInt32 myFieldSize = 0;
    uInt32 myFieldCount = 0;
    uInt8 myData[kMaxFieldSize] = {};
    Layout myLayout;

    // The kernel: the code of the current line, answered at $1000 + offset.
    uInt8 myCode[128] = {};
    uInt32 myCodeSize = 0;
    uInt32 myField = 0;
    uInt32 myLine = 0;
    bool myLineDone = false;   // the line's closing JMP was fetched

    // Controls: the values last taken off the bus, and what they set.
    uInt8 mySwcha = 0xFF, mySwchb = 0xFF, myInpt4 = 0x80, myInpt5 = 0x80;
    uInt8 myLastSwcha = 0xFF, myLastSwchb = 0xFF, myLastInpt4 = 0x80;
    uInt8 myVolume = kMaxVolume;
    Int32 myBrightness = 0;
    uInt32 myHeld = 0;         // fields the stick has been held up or down
    bool myStickUsed = false;  // moved while the fire button was down
    bool myPaused = false;
    bool myEnded = false;
    bool myWarned = false;

    BusTap myTap;
};

#endif
