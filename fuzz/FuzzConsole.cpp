/*
 * Turns fuzz bytes into console choices and input, and captures machine state as a string that
 * targets can compare.
 */
#include "FuzzConsole.hpp"

#include "Console.hpp"
#include "Properties.hpp"

namespace fuzz {

const char* const kSchemes[] = {
  "AUTO-DETECT", "2K", "3E", "3F", "4K", "AR", "DPC", "E0", "E7", "F4", "F4SC", "F6", "F6SC",
  "F8", "F8SC", "FASC", "FE", "MC", "MB", "CV", "UA",
};
const std::size_t kSchemeCount = sizeof(kSchemes) / sizeof(kSchemes[0]);

string snapshot(Console& console)
{
  Serializer out;
  out.openMemory();
  if(!console.system().saveState(console.properties().get(Properties::Cartridge_MD5), out))
    return string();
  return out.data();
}

void applyInput(Event& event, uint8_t bits)
{
  static const Event::Type kEvents[8] = {
    Event::J0_Up, Event::J0_Down, Event::J0_Left, Event::J0_Right,
    Event::J0_Fire, Event::P0_Fire, Event::Select, Event::Reset,
  };
  // Clear bits are written too, so nothing stays held from an earlier frame: 0x11 sets J0_Up and
  // J0_Fire and releases the other six.
  for(int i = 0; i < 8; ++i)
    event.setEventValue(kEvents[i], (bits >> i) & 1);
}

}  // namespace fuzz
