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
#include <vector>

namespace fuzz {

// "AUTO-DETECT", every scheme name the cartridge factory builds (taken from it, so a
// new scheme is fuzzed at once) and one it refuses.
const std::vector<string>& schemes();

// The machine's whole state as System::saveState writes it ("" when the save fails).
string snapshot(Console& console);

// Sets the joystick, paddle-fire and console-switch events from one byte.
void applyInput(Event& event, uint8_t bits);

}  // namespace fuzz

#endif
