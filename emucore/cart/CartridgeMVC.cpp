#include "CartridgeMVC.hpp"

#include "StateRecord.hpp"
#include "System.hpp"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>

namespace {

// TIA write registers and the reads the kernel makes.
enum : uInt8 {
  VSYNC = 0x00, VBLANK = 0x01, WSYNC = 0x02, NUSIZ0 = 0x04, NUSIZ1 = 0x05, COLUP0 = 0x06,
  COLUP1 = 0x07, COLUBK = 0x09, CTRLPF = 0x0A, REFP0 = 0x0B, REFP1 = 0x0C, PF0 = 0x0D,
  PF1 = 0x0E, PF2 = 0x0F, RESP0 = 0x10, RESP1 = 0x11, AUDC0 = 0x15, AUDV0 = 0x19,
  AUDV1 = 0x1A, GRP0 = 0x1B, GRP1 = 0x1C, ENAM0 = 0x1D, ENAM1 = 0x1E, ENABL = 0x1F,
  HMP0 = 0x20, HMP1 = 0x21, VDELP0 = 0x25, VDELP1 = 0x26, HMOVE = 0x2A, HMCLR = 0x2B,
};
// The kernel reads INPT4/INPT5 at a TIA mirror of their own ($4C/$4D) so that only that
// page passes the cartridge; SWCHA/SWCHB at the RIOT's own addresses.
constexpr uInt16 kInpt4 = 0x004C, kInpt5 = 0x004D, kSwcha = 0x0280, kSwchb = 0x0282;

constexpr uInt32 kNewHeader = 14, kOldHeader = 7;
constexpr uInt32 kTimeCodeBytes = 60;
// Every line's code ends with STA WSYNC, which must begin by cycle 73 to end the line.
constexpr uInt32 kLastWsyncCycle = 73;
// Visible pixel x is colour clock 68 + x of its line; the picture's cell 0 starts at 4,
// so the ten cells (16-pixel pitch, 8 wide) leave 4 pixels of background at each edge.
constexpr uInt32 kHBlank = 68, kOrigin = 4;
// A RESPx write in cycle w puts the player's first pixel at 3w - 60 (measured: the
// cells of tests/emucore/cart/CartridgeMVCTest start where the picture says).
constexpr Int32 kRespPixel = -60;
// The first cycle whose RESPx write is past horizontal blank (one there puts the player
// at the left edge whatever the cycle).
constexpr Int32 kFirstVisibleCycle = 23;
// Clocks kept clear of a copy being drawn, on either side of the writes between copies.
constexpr uInt32 kMargin = 3;

bool isMovieField(const uInt8* data, uInt32 size)
{
  return size >= 4 && data[0] == 'M' && data[1] == 'V' && data[2] == 'C' && data[3] == 0;
}

// Writes 6507 code into a line's buffer and counts its cycles from the line's start
// (the JMP that begins every line takes cycles 0-2). A write lands in the last cycle of
// its store.
class LineCode
{
  public:
    LineCode(uInt8* code, uInt32 capacity) : myCode(code), myCapacity(capacity) {}

    void lda(uInt8 v) { put2(0xA9, v, 2); }
    void ldx(uInt8 v) { put2(0xA2, v, 2); }
    void ldy(uInt8 v) { put2(0xA0, v, 2); }
    void sta(uInt8 zp) { put2(0x85, zp, 3); }
    void stx(uInt8 zp) { put2(0x86, zp, 3); }
    void sty(uInt8 zp) { put2(0x84, zp, 3); }
    void ldaZp(uInt8 zp) { put2(0xA5, zp, 3); }
    void ldaAbs(uInt16 a) { put3(0xAD, uInt8(a), uInt8(a >> 8), 4); }
    // Pads with NOP (2 cycles) and BIT $80 (3) until cycle `c` (one past it when the
    // gap is a single cycle).
    void padTo(uInt32 c)
    {
      while(myCycle + 4 <= c || myCycle + 2 == c || myCycle + 1 == c)
        put1(0xEA, 2);
      if(myCycle < c)
        put2(0x24, 0x80, 3);
    }
    // Starts the next store so that its write lands at colour clock `clock` or later.
    void writeFrom(uInt32 clock) { padTo(std::max<uInt32>((clock + 2) / 3, 2) - 2); }
    // The last store's write lands before colour clock `clock`; an overrun otherwise.
    void writtenBefore(uInt32 clock) { myOverrun |= 3 * (myCycle - 1) + 2 >= clock; }
    // Ends the line: STA WSYNC, JMP $1000. The size, or 0 when it overran.
    uInt32 finish()
    {
      myOverrun |= myCycle > kLastWsyncCycle;
      sta(WSYNC);
      put3(0x4C, 0x00, 0x10, 3);
      return (myOverrun || mySize > myCapacity) ? 0 : mySize;
    }
    uInt32 cycle() const { return myCycle; }

  private:
    void put1(uInt8 a, uInt32 cycles) { put(a); myCycle += cycles; }
    void put2(uInt8 a, uInt8 b, uInt32 cycles) { put(a); put(b); myCycle += cycles; }
    void put3(uInt8 a, uInt8 b, uInt8 c, uInt32 cycles) { put(a); put(b); put(c); myCycle += cycles; }
    void put(uInt8 byte)
    {
      if(mySize < myCapacity)
        myCode[mySize] = byte;
      ++mySize;
    }

    uInt8* myCode;
    uInt32 myCapacity;
    uInt32 mySize = 0;
    uInt32 myCycle = 3;
    bool myOverrun = false;
};

}  // namespace

Cartridge* CartridgeMVC::create(const uInt8* image, uInt32 size)
{
  std::unique_ptr<CartridgeMVC> cart(new CartridgeMVC);
  Layout layout;
  if(!image || !isMovieField(image, size))
  {
    std::cerr << "ERROR: a Moviecart file starts with \"MVC\" 0; this one does not" << std::endl;
    return nullptr;
  }
  // The first field's timing gives the field size: 5 blocks, 6 for PAL's lines.
  const bool pal = size >= kNewHeader && (image[4] & 0x80) &&
                   (image[13] == 50 || uInt32(image[9]) + image[10] + image[11] + image[12] > 262);
  cart->myFieldSize = (pal ? 6 : 5) * kBlockSize;
  if(size < cart->myFieldSize || !parseField(image, cart->myFieldSize, layout))
  {
    std::cerr << "ERROR: a Moviecart file of " << size << " bytes holds no whole field of "
              << cart->myFieldSize << " bytes with line counts it can play" << std::endl;
    return nullptr;
  }
  cart->myStream.useBytes(image, size);
  cart->myFieldCount = size / cart->myFieldSize;
  cart->reset();
  return cart.release();
}

bool CartridgeMVC::streamFrom(const string& path)
{
  MvcStream file;
  string error;
  const uInt32 head = uInt32(myStream.size());
  if(path.empty() || !file.useFile(path, error) || file.size() < head)
    return false;
  std::vector<uInt8> mine(head), theirs(head);
  if(!myStream.read(0, mine.data(), head) || !file.read(0, theirs.data(), head) || mine != theirs)
    return false;
  if(!myStream.useFile(path, error))
    return false;
  myFieldCount = uInt32(std::min<uInt64>(myStream.size() / myFieldSize, 0xFFFFFFFFu));
  return true;
}

bool CartridgeMVC::parseField(const uInt8* data, uInt32 size, Layout& l)
{
  if(!isMovieField(data, size) || size < kNewHeader)
    return false;
  const bool newFormat = (data[4] & 0x80) != 0;
  if(newFormat)
  {
    l.odd = (data[8] & 1) != 0;
    l.vsync = data[9];
    l.vblank = data[10];
    l.overscan = data[11];
    l.visible = data[12];
    l.rate = data[13] ? data[13] : 60;
  }
  else
  {
    l.odd = (data[6] & 1) != 0;
    l.vsync = 3;
    l.vblank = 37;
    l.overscan = 30;
    l.visible = 192;
    l.rate = 60;
  }
  l.lines = l.vsync + l.vblank + l.visible + l.overscan;
  const uInt32 header = newFormat ? kNewHeader : kOldHeader;
  l.audio = header;
  l.graphics = l.audio + l.lines;
  // The old layout has the time-code picture between the graphics and the colours.
  l.colours = l.graphics + 5 * l.visible + (newFormat ? 0 : kTimeCodeBytes);
  l.background = l.colours + 5 * l.visible + (l.odd ? 1 : 0);
  const uInt32 end = l.colours + 5 * l.visible + 1 + l.visible + (newFormat ? kTimeCodeBytes : 0);
  // The kernel needs a VSYNC line, six VBLANK lines for its set-up and one overscan line.
  return l.vsync >= 1 && l.vblank >= 6 && l.visible >= 1 && l.overscan >= 1 && end <= size;
}

bool CartridgeMVC::readField(uInt32 index, uInt8* data, Layout& layout) const
{
  return index < myFieldCount &&
         myStream.read(uInt64(index) * myFieldSize, data, myFieldSize) &&
         parseField(data, myFieldSize, layout);
}

void CartridgeMVC::startField(uInt32 index)
{
  myLine = 0;
  if(index == myField)
    return;
  uInt8 data[kMaxFieldSize];
  Layout layout;
  if(!readField(index, data, layout))
  {
    // Said once, when the movie gets there.
    if(!myWarned)
    {
      if(index < myFieldCount)
        std::cerr << "WARNING: Moviecart field " << index << " is damaged or missing; the movie "
                     "stops before it" << std::endl;
      else if(myStream.size() % myFieldSize != 0)
        std::cerr << "WARNING: the Moviecart file ends in a part field ("
                  << myStream.size() % myFieldSize << " bytes); the movie stops before it" << std::endl;
      myWarned = true;
    }
    myEnded = true;
    return;
  }
  std::memcpy(myData, data, myFieldSize);
  myLayout = layout;
  myField = index;
}

void CartridgeMVC::nextField()
{
  // Port A's high nibble is the left joystick (0 = pressed): right, left, down, up.
  const bool right = !(mySwcha & 0x80), left = !(mySwcha & 0x40);
  const bool down = !(mySwcha & 0x20), up = !(mySwcha & 0x10);
  const bool fire = !(myInpt4 & 0x80), wasFire = !(myLastInpt4 & 0x80);
  const bool resetPressed = !(mySwchb & 0x01) && (myLastSwchb & 0x01);
  const bool selectPressed = !(mySwchb & 0x02) && (myLastSwchb & 0x02);

  if(up != down)
  {
    // A step at once, then one every 8 fields while held.
    if(myHeld++ % 8 == 0)
    {
      if(fire)
        myBrightness = std::max(-kMaxBrightness, std::min(kMaxBrightness, myBrightness + (up ? 1 : -1)));
      else
        myVolume = uInt8(std::max(0, std::min<int>(kMaxVolume, myVolume + (up ? 1 : -1))));
    }
    myStickUsed |= fire;
  }
  else
    myHeld = 0;
  if(wasFire && !fire)
  {
    if(!myStickUsed)
      myPaused = !myPaused;
    myStickUsed = false;
  }
  myLastSwcha = mySwcha;
  myLastSwchb = mySwchb;
  myLastInpt4 = myInpt4;

  // The next field keeps the alternation of parities: steps are odd. Paused or at the
  // end, the two fields of the frame shown take turns.
  const Int64 field = myField, tenSeconds = 10 * Int64(myLayout.rate);
  const bool back = resetPressed || selectPressed || left;
  Int64 next = field + 1;
  if(resetPressed)
    next = 0;
  else if(selectPressed)
    next = std::max<Int64>(0, field + 1 - tenSeconds);
  else if(left)
    next = std::max<Int64>(0, field - kShuttleStep);
  else if(right)
    next = field + kShuttleStep;
  else if(myPaused || myEnded)
    next = (field ^ 1) < Int64(myFieldCount) ? (field ^ 1) : field;
  if(next >= Int64(myFieldCount))
  {
    startField(myFieldCount);  // the end: says why, when a part field is left
    next = (field ^ 1) < Int64(myFieldCount) ? (field ^ 1) : field;
  }
  else if(back)
    myEnded = false;
  startField(uInt32(next));
}

uInt8 CartridgeMVC::colour(uInt8 value) const
{
  // Colour/B&W switch (SWCHB bit 3): 0 = B&W.
  const uInt8 hue = (mySwchb & 0x08) ? (value & 0xF0) : 0;
  const Int32 luminance = std::max(0, std::min(14, (value & 0x0E) + 2 * myBrightness));
  return uInt8(hue | luminance);
}

uInt8 CartridgeMVC::sample(uInt32 line) const
{
  if(myPaused || myEnded || line >= myLayout.lines)
    return 0;
  return uInt8((myData[myLayout.audio + line] & 0x0F) * myVolume / kMaxVolume);
}

void CartridgeMVC::composeLine()
{
  const Layout& l = myLayout;
  LineCode c(myCode, sizeof(myCode));
  const uInt32 line = myLine;
  const uInt32 firstVisible = l.vsync + l.vblank, overscan = firstVisible + l.visible;
  auto audio = [&] {
    c.lda(sample(line));
    c.sta(AUDV0);
  };
  auto background = [&](uInt32 visibleLine) {
    return colour(myData[l.background + visibleLine]);
  };

  if(line >= firstVisible && line < overscan)
  {
    // A visible line. A holds its background (loaded by the line before).
    const uInt32 v = line - firstVisible;
    const uInt8* gfx = myData + l.graphics + 5 * v;
    const uInt8* col = myData + l.colours + 5 * v;
    const uInt32 x0 = kHBlank + kOrigin + (l.odd ? 16 : 0);  // colour clock of cell 0
    c.sta(COLUBK);
    c.ldx(gfx[0]);
    c.stx(GRP0);
    c.ldy(colour(col[0]));
    c.sty(COLUP0);
    audio();
    c.lda(v + 1 < l.visible ? background(v + 1) : 0);
    // Player 0's copies 1 and 2 (32 and 64 pixels on): graphics and colour rewritten
    // after the copy before has been drawn (8 pixels) and before this one starts.
    for(uInt32 k = 1; k < 3; ++k)
    {
      c.ldx(gfx[k]);
      c.ldy(colour(col[k]));
      c.writeFrom(x0 + 32 * (k - 1) + 8 + kMargin);
      c.stx(GRP0);
      c.sty(COLUP0);
      c.writtenBefore(x0 + 32 * k - kMargin);
    }
    // Player 1's first copy at 96 pixels: set at any time before it.
    c.ldx(gfx[3]);
    c.stx(GRP1);
    c.ldy(colour(col[3]));
    c.sty(COLUP1);
    c.writtenBefore(x0 + 96 - kMargin);
    c.ldx(gfx[4]);
    c.ldy(colour(col[4]));
    c.writeFrom(x0 + 104 + kMargin);
    c.stx(GRP1);
    c.sty(COLUP1);
    c.writtenBefore(x0 + 128 - kMargin);
  }
  else if(line < l.vsync)
  {
    audio();
    if(line == 0)
    {
      c.lda(2);
      c.sta(VBLANK);
      c.sta(VSYNC);
    }
  }
  else if(line < firstVisible)
  {
    const uInt32 b = line - l.vsync;
    // HMOVE at the line's start (the players were placed on the line before).
    if(b == 3)
      c.sta(HMOVE);
    audio();
    if(b == 0)
    {
      c.lda(0);
      c.sta(VSYNC);
      for(uInt8 r : { VDELP0, VDELP1, REFP0, REFP1, GRP0, GRP1, AUDC0, AUDV1, PF0, PF1, PF2,
                      ENAM0, ENAM1, ENABL, COLUBK, CTRLPF })
        c.sta(r);
    }
    else if(b == 1)
    {
      // Three copies of player 0, two of player 1, 32 pixels apart; then the controls,
      // which the cartridge takes off the bus.
      c.lda(6);
      c.sta(NUSIZ0);
      c.lda(2);
      c.sta(NUSIZ1);
      c.ldaAbs(kSwcha);
      c.ldaAbs(kSwchb);
      c.ldaZp(uInt8(kInpt4));
      c.ldaZp(uInt8(kInpt5));
    }
    else if(b == 2)
    {
      // The players go 16 pixels right on odd fields: RESPx at the cycle whose pixel
      // is at or just past the cell, then HMOVE moves it back left (0-2 pixels).
      const Int32 x0 = Int32(kOrigin + (l.odd ? 16 : 0));
      auto respCycle = [](Int32 x) { return std::max<Int32>(kFirstVisibleCycle, (x - kRespPixel + 2) / 3); };
      const Int32 w0 = respCycle(x0), w1 = respCycle(x0 + 96);
      c.lda(uInt8((3 * w0 + kRespPixel - x0) << 4));
      c.sta(HMP0);
      c.lda(uInt8((3 * w1 + kRespPixel - x0 - 96) << 4));
      c.sta(HMP1);
      c.padTo(uInt32(w0) - 2);
      c.sta(RESP0);
      c.padTo(uInt32(w1) - 2);
      c.sta(RESP1);
    }
    else if(b == 4)
      c.sta(HMCLR);
    else if(b == l.vblank - 1)
    {
      // The picture's first line needs its background in A.
      c.lda(0);
      c.sta(VBLANK);
      c.lda(background(0));
    }
  }
  else
  {
    if(line == overscan)
    {
      c.lda(2);
      c.sta(VBLANK);
      c.lda(0);
      c.sta(GRP0);
      c.sta(GRP1);
      c.sta(COLUBK);
    }
    audio();
  }
  myCodeSize = c.finish();
  VCS_ASSERT_TEXT(myCodeSize != 0, "Moviecart line code fits its line");
}

void CartridgeMVC::reset()
{
  myEnded = false;
  myPaused = false;
  myVolume = kMaxVolume;
  myBrightness = 0;
  myHeld = 0;
  myStickUsed = false;
  mySwcha = myLastSwcha = 0xFF;
  mySwchb = myLastSwchb = 0xFF;
  myInpt4 = myLastInpt4 = myInpt5 = 0x80;
  Layout layout;
  if(readField(0, myData, layout))
    myLayout = layout;
  myField = 0;
  myLine = 0;
  myLineDone = false;
  composeLine();
}

void CartridgeMVC::install(System& system)
{
  mySystem = &system;
  // Every fetch of the window reaches peek: the code changes line by line.
  mapPages(0x1000, 0x2000, nullptr, nullptr, 0);
  myTap.take(system, this, [](uInt16 a) {
    return (a & ~0x3F) == (kInpt4 & ~0x3F) || (a & ~0x3F) == (kSwcha & ~0x3F);
  });
}

uInt8 CartridgeMVC::peek(uInt16 address)
{
  if(!(address & 0x1000))
  {
    const uInt8 value = myTap.peek(address);
    switch(address)
    {
      case kSwcha: mySwcha = value; break;
      case kSwchb: mySwchb = value; break;
      case kInpt4: myInpt4 = value; break;
      case kInpt5: myInpt5 = value; break;
      default: break;
    }
    return value;
  }
  const uInt32 offset = address & 0x0FFF;
  // The first fetch after the line's JMP begins the next line.
  if(offset == 0 && myLineDone)
  {
    myLineDone = false;
    if(++myLine >= myLayout.lines)
      nextField();
    composeLine();
  }
  else if(offset + 1 == myCodeSize)
    myLineDone = true;
  uInt8 value = 0;
  inspect(address, value);
  return value;
}

void CartridgeMVC::poke(uInt16 address, uInt8 value)
{
  if(!(address & 0x1000))
    myTap.poke(address, value);
}

bool CartridgeMVC::inspect(uInt16 address, uInt8& value) const
{
  const uInt32 offset = address & 0x0FFF;
  if(offset < myCodeSize)
    value = myCode[offset];
  // Past the line's code (a CPU led astray): NOPs, then JMP $1000 before the vectors,
  // which point at $1000 too.
  else if(offset < 0xFF7)
    value = 0xEA;
  else
  {
    static const uInt8 kTail[9] = { 0x4C, 0x00, 0x10, 0x00, 0x10, 0x00, 0x10, 0x00, 0x10 };
    value = kTail[offset - 0xFF7];
  }
  return true;
}

bool CartridgeMVC::save(Serializer& out)
{
  return StateRecord::save(out, name(), [&] {
    StateRecord::write(out, [this](auto& field) { visitStateFields(field); });
    return true;
  });
}

// The field is read again from the movie: a position past its end or in a part that
// cannot be read, a line past the field's, or a setting out of range refuses the state
// and changes nothing.
bool CartridgeMVC::load(Deserializer& in)
{
  return StateRecord::load(in, name(), [&] {
    auto fields = [this](auto& field) { visitStateFields(field); };
    StateRecord::Rollback<decltype(fields)> loading(fields);
    if(!StateRecord::read(in, fields) || myVolume > kMaxVolume ||
       myBrightness < -kMaxBrightness || myBrightness > kMaxBrightness)
      return false;
    uInt8 data[kMaxFieldSize];
    Layout layout;
    if(!readField(myField, data, layout) || myLine >= layout.lines)
      return false;
    loading.commit();
    std::memcpy(myData, data, myFieldSize);
    myLayout = layout;
    composeLine();
    return true;
  });
}
