#ifndef FUZZCONSOLE_HPP
#define FUZZCONSOLE_HPP

// Helpers of the console targets: the scheme names a ROM may be forced to, a state
// snapshot in memory, and input from fuzz bytes.
#include "HostFixture.hpp"

#include "Event.hpp"
#include "Serializer.hpp"
#include "System.hpp"

#include <cstddef>
#include <cstdint>

namespace fuzz {

// "AUTO-DETECT" and every scheme name the cartridge factory knows of (names of schemes
// not built yet are refused by it, which is a path worth covering too).
extern const char* const kSchemes[];
extern const std::size_t kSchemeCount;

// The machine's whole state as System::saveState writes it ("" when the save fails).
string snapshot(Console& console);

// Sets the joystick, paddle-fire and console-switch events from one byte.
void applyInput(Event& event, uint8_t bits);

}  // namespace fuzz

#endif
