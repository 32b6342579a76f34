/*
 * Stateless helpers around a console: callers pick a scheme, feed input bytes and compare
 * snapshots as strings.
 */
#include "FuzzConsole.hpp"

#include "Cartridge.hpp"
#include "Console.hpp"
#include "Properties.hpp"

namespace fuzz {

const std::vector<string>& schemes()
{
  // Built on the first call only, so the returned reference stays valid.
  static const std::vector<string> names = [] {
    std::vector<string> all = { "AUTO-DETECT" };
    for(const string& name : Cartridge::typeNames())
      all.push_back(name);
    all.push_back("NO-SUCH-SCHEME");
    return all;
  }();
  return names;
}

string snapshot(Console& console)
{
  Serializer out;
  out.openMemory();
  // Keyed by the cartridge's MD5, which loadState must be given again.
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
  // Clear bits write 0, releasing earlier presses: 0x11 holds J0_Up and J0_Fire, and zeroes the
  // other six.
  for(int i = 0; i < 8; ++i)
    event.setEventValue(kEvents[i], (bits >> i) & 1);
}

}  // namespace fuzz
