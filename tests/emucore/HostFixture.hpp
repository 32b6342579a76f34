#ifndef HOST_FIXTURE_HPP
#define HOST_FIXTURE_HPP

// A whole host for console-level tests: the headless host object (a frame buffer and a
// sound output that show nothing) in a host session with its settings, event handler
// and game database, outputs open. Plus synthetic cartridge images that run a small
// visible program in every bank.
#include "Console.hpp"
#include "EventHandler.hpp"
#include "HostSession.hpp"
#include "MD5.hpp"
#include "NullFrameBuffer.hpp"
#include "NullSound.hpp"
#include "OSystemHeadless.hpp"
#include "PropertiesSet.hpp"
#include "Settings.hpp"

#include <fstream>
#include <vector>

namespace hostfixture {

struct Host
{
  OSystemHeadless* osystem;
  HostSession session;
  Settings* settings;
  EventHandler* eventHandler;
  PropertiesSet* propSet;

  Host()
    : osystem(new OSystemHeadless),
      session(osystem),
      settings(&session.settings()),
      eventHandler(&session.eventHandler()),
      propSet(&session.propertiesSet())
  {
    session.openOutputs();
  }

  OSystem& os() { return *osystem; }
  Event& event() { return eventHandler->event(); }
};

inline void writeFile(const string& path, const std::vector<uInt8>& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// An image of `size` bytes made of identical 1 KB chunks (so whichever bank or slice a
// scheme maps, the same code sits at the same address), each holding a program at
// offset 0 and the reset vector to $1C00. Only byte $100 differs between chunks (the
// chunk number + 1): the program shows it through the background colour together with
// a frame counter, and touches the hot spots of the bank-switching schemes every frame,
// so the picture depends on the selected banks and changes from frame to frame.
inline std::vector<uInt8> bankedImage(uInt32 size)
{
  static const uInt8 program[] = {
    0x78, 0xD8, 0xA2, 0xFF, 0x9A,   // $1C00 SEI / CLD / LDX #$FF / TXS
    // frame ($1C05):
    0xA9, 0x02, 0x85, 0x02, 0x85, 0x00,   // LDA #2 / STA WSYNC / STA VSYNC
    0x85, 0x02, 0x85, 0x02, 0x85, 0x02,   // 3 lines of VSYNC
    0xA9, 0x00, 0x85, 0x00,               // LDA #0 / STA VSYNC
    0xE6, 0x80,                           // INC $80 (frame counter)
    0xA5, 0x80, 0x29, 0x07, 0xAA,         // LDA $80 / AND #7 / TAX
    0xBD, 0xF4, 0x1F,                     // LDA $1FF4,X  (F4/F6/F8/FA/DPC hot spots)
    0xBD, 0xE0, 0x1F,                     // LDA $1FE0,X  (E0 slice 0, E7 segment)
    0xBD, 0xE8, 0x1F,                     // LDA $1FE8,X  (E0 slice 1, E7 RAM page)
    0xBD, 0xF0, 0x1F,                     // LDA $1FF0,X  (E0 slice 2, MB)
    0x86, 0x3F,                           // STX $3F      (3F bank)
    0xA5, 0x80, 0x4A,                     // LDA $80 / LSR A
    0xB0, 0x05,                           // BCS +5
    0xAD, 0x20, 0x02,                     // LDA $0220    (UA bank 0)
    0x90, 0x03,                           // BCC +3
    0xAD, 0x40, 0x02,                     // LDA $0240    (UA bank 1)
    0x20, 0x70, 0x1C,                     // JSR $1C70    (stack pattern of FE)
    0xAD, 0x00, 0x11,                     // LDA $1100    (bank-dependent byte)
    0x18, 0x65, 0x80, 0x85, 0x81,         // CLC / ADC $80 / STA $81
    0xA0, 0x25,                           // LDY #37 (vertical blank)
    0x85, 0x02, 0x88, 0xD0, 0xFB,         // STA WSYNC / DEY / BNE
    0xA0, 0xC0,                           // LDY #192 (picture)
    0x85, 0x02, 0x98, 0x65, 0x81, 0x85, 0x09, 0x88, 0xD0, 0xF6,
                                          // STA WSYNC / TYA / ADC $81 / STA COLUBK / DEY / BNE
    0xA0, 0x1E,                           // LDY #30 (overscan)
    0x85, 0x02, 0x88, 0xD0, 0xFB,         // STA WSYNC / DEY / BNE
    0x4C, 0x05, 0x1C,                     // JMP $1C05
  };
  static_assert(sizeof(program) <= 0x70, "program overlaps the subroutine");
  std::vector<uInt8> image(size, 0xEA);
  for(uInt32 chunk = 0; chunk * 1024 < size; ++chunk)
  {
    uInt8* c = image.data() + chunk * 1024;
    uInt32 room = std::min<uInt32>(1024, size - chunk * 1024);
    if(room < 1024)
      break;
    std::copy(program, program + sizeof(program), c);
    c[0x70] = 0x60;                 // $1C70: RTS
    c[0x100] = uInt8(chunk + 1);
    c[0x3FC] = 0x00;                // reset and break vectors -> $1C00
    c[0x3FD] = 0x1C;
    c[0x3FE] = 0x00;
    c[0x3FF] = 0x1C;
  }
  return image;
}

}  // namespace hostfixture

#endif
