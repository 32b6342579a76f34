#ifndef CHEATS_HPP
#define CHEATS_HPP

// The cheat engine: the ten cheat entries of FrontendSettings forced into the emulated
// memory every frame, the memory snapshot and the two-value search over it, and the
// operations the cheat menu performs on the entries.
#include <cstdint>

enum { CHEAT_COUNT = 10, CHEAT_MATCHES_KEPT = 10 };
enum { CHEAT_EMPTY = 0, CHEAT_ENABLED = 1, CHEAT_DISABLED = 2 };

// Every enabled entry, in entry order, writes its value through vcs_poke. Called at the
// start of every per-frame input step.
void apply_cheats();

// Snapshot of the machine's RAM, each byte once at one bus address (CorePort's
// ram_addresses: the RIOT's 128 bytes, then a cartridge's RAM), as vcs_peek reads it.
void cheat_snapshot();
bool cheat_snapshot_taken();

// Result of the last search: the first CHEAT_MATCHES_KEPT matching addresses in the
// snapshot's order and the number of all matches.
struct CheatMatches
{
  uint16_t address[CHEAT_MATCHES_KEPT];
  int kept;
  int total;
};

// A RAM byte matches when its snapshot byte is old_value and its current byte is
// new_value. Without a snapshot nothing matches.
const CheatMatches& cheat_scan(uint8_t old_value, uint8_t new_value);
const CheatMatches& cheat_matches();

// Turns the current matches into enabled cheats with poke_value and the comment
// "Cheat %04X": each match, in ascending order, takes the first empty entry, or the
// selected entry when none is empty; at most as many as there were empty entries (at
// least one). Returns the number of entries filled; 0 when the last search found nothing.
int cheat_add_matches(uint8_t old_value, uint8_t new_value, uint8_t poke_value, int selected);

// The first non-empty entry is toggled between enabled and disabled and every later
// non-empty entry gets the same new state. false (nothing changes) when all are empty.
bool cheat_toggle_all();

// Empties one entry, or all ten.
void cheat_clear(int entry);
void cheats_clear_all();

// The first empty entry, or fallback when none is empty.
int cheat_first_empty(int fallback);

// Fills an entry: state, address, value and at most 25 characters of comment. false (the
// entry unchanged) when the address is outside the machine's bus or the state is not
// enabled or disabled.
bool cheat_set(int entry, int state, unsigned address, unsigned value, const char* comment);

// The highest address a cheat can write: the console's 13 address lines.
enum { CHEAT_ADDRESS_MAX = 0x1FFF };

#endif
