/*
 * Writes the enabled cheats into the emulated memory and finds new ones by searching it.
 * cheat_snapshot stores the RAM's addresses and bytes; cheat_scan then picks the bytes that had
 * one value at the snapshot and have another now, and cheat_add_matches turns such bytes into
 * entries. Before a snapshot the address list is empty, so a scan finds nothing.
 */
#include "cheats.hpp"

#include "core_port.hpp"
#include "frontend.hpp"

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <vector>

namespace {

// The searched memory: the RAM's addresses, each byte once, and their bytes at the
// snapshot (the RIOT's 128 and a cartridge's RAM; ROM and the mirrors of the bus would
// only repeat the same bytes and fill the entries with them).
const int kMostRam = 0x10000;
std::vector<uint16_t> gAddresses;
std::vector<uint8_t> gSnapshot;
bool gTaken = false;
CheatMatches gMatches = {};

CheatEntry* entries() { return frontend_settings.cheats; }

// Index i is the same byte in both vectors. The order of the tests matters: now has no value until
// peek has succeeded.
bool matches(std::size_t i, uint8_t old_value, uint8_t new_value)
{
  uint8_t now;
  return gSnapshot[i] == old_value && core_port().peek(gAddresses[i], &now) && now == new_value;
}

}  // namespace

void apply_cheats()
{
  for(const CheatEntry& c : frontend_settings.cheats)
    if(c.state == CHEAT_ENABLED)
      core_port().poke(c.address, c.value);
}

void cheat_snapshot()
{
  gTaken = true;
  gAddresses.resize(kMostRam);
  // The vector first has room for 65536 addresses and is then cut to the number returned; a
  // negative one counts as 0.
  gAddresses.resize(std::size_t(std::max(0, core_port().ram_addresses(gAddresses.data(), kMostRam))));
  gSnapshot.assign(gAddresses.size(), 0);
  for(std::size_t i = 0; i < gAddresses.size(); ++i)
    core_port().peek(gAddresses[i], &gSnapshot[i]);
}

bool cheat_snapshot_taken() { return gTaken; }

const CheatMatches& cheat_scan(uint8_t old_value, uint8_t new_value)
{
  gMatches = CheatMatches{};
  for(std::size_t i = 0; i < gAddresses.size(); ++i)
  {
    if(!matches(i, old_value, new_value))
      continue;
    // With 14 matches the list keeps 10, while total still reaches 14.
    if(gMatches.kept < CHEAT_MATCHES_KEPT)
      gMatches.address[gMatches.kept++] = gAddresses[i];
    ++gMatches.total;
  }
  return gMatches;
}

const CheatMatches& cheat_matches() { return gMatches; }

int cheat_first_empty(int fallback)
{
  for(int i = 0; i < CHEAT_COUNT; ++i)
    if(entries()[i].state == CHEAT_EMPTY)
      return i;
  return fallback;
}

int cheat_add_matches(uint8_t old_value, uint8_t new_value, uint8_t poke_value, int selected)
{
  if(gMatches.total == 0 || !gTaken)
    return 0;
  if(selected < 0 || selected >= CHEAT_COUNT)
    selected = 0;
  int limit = 0;
  // Counted before entries are filled, as each one filled leaves fewer empty. With 3 empty and 14
  // matches, 3 are filled; with none empty, one match replaces the selected entry.
  for(int i = 0; i < CHEAT_COUNT; ++i)
    limit += entries()[i].state == CHEAT_EMPTY;
  if(limit < 1)
    limit = 1;

  // The memory is searched again: the entries get the addresses as they match now.
  int added = 0;
  for(std::size_t i = 0; i < gAddresses.size() && added < limit; ++i)
  {
    if(!matches(i, old_value, new_value))
      continue;
    const unsigned a = gAddresses[i];
    char comment[16];
    std::snprintf(comment, sizeof(comment), "Cheat %04X", a);
    cheat_set(cheat_first_empty(selected), CHEAT_ENABLED, a, poke_value, comment);
    ++added;
  }
  return added;
}

bool cheat_toggle_all()
{
  int state = CHEAT_EMPTY;
  for(CheatEntry& c : frontend_settings.cheats)
  {
    if(c.state == CHEAT_EMPTY)
      continue;
    // CHEAT_EMPTY means not decided yet: the first used entry decides for the rest, so enabled,
    // disabled becomes disabled, disabled.
    if(state == CHEAT_EMPTY)
      state = c.state == CHEAT_ENABLED ? CHEAT_DISABLED : CHEAT_ENABLED;
    c.state = uint8_t(state);
  }
  return state != CHEAT_EMPTY;
}

void cheat_clear(int entry)
{
  // Zero bytes make an entry empty, since CHEAT_EMPTY is 0.
  if(entry >= 0 && entry < CHEAT_COUNT)
    std::memset(&entries()[entry], 0, sizeof(CheatEntry));
}

void cheats_clear_all()
{
  for(int i = 0; i < CHEAT_COUNT; ++i)
    cheat_clear(i);
}

bool cheat_set(int entry, int state, unsigned address, unsigned value, const char* comment)
{
  // The ranges are checked first, so the casts below lose no bits.
  if(entry < 0 || entry >= CHEAT_COUNT || (state != CHEAT_ENABLED && state != CHEAT_DISABLED) ||
     address > CHEAT_ADDRESS_MAX || value > 0xFF)
    return false;
  CheatEntry& c = entries()[entry];
  std::memset(&c, 0, sizeof(c));
  c.state = uint8_t(state);
  c.address = uint16_t(address);
  c.value = uint8_t(value);
  copy_field(c.comment, comment ? comment : "", sizeof(c.comment));
  return true;
}
