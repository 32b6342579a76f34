/*
 * Writes the enabled cheats into emulated memory and finds addresses for new ones by comparing
 * that memory with a snapshot. cheat_snapshot must run first; cheat_scan then records which
 * addresses went from one value to another, and cheat_add_matches needs that result to be
 * non-empty before it fills entries. The entries live in frontend_settings, the snapshot and last
 * result here.
 */
#include "cheats.hpp"

#include "core_port.hpp"
#include "frontend.hpp"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const uint32_t kAddressRange = 0x10000;

// The memory snapshot: 64 KiB, made the first time it is taken and kept for the run.
std::unique_ptr<uint8_t[]> gSnapshot;
CheatMatches gMatches = {};

CheatEntry* entries() { return frontend_settings.cheats; }

bool matches(uint32_t address, uint8_t old_value, uint8_t new_value)
{
  uint8_t now;
  // now is compared only after peek has succeeded, so the order of the terms matters. Callers must
  // check gSnapshot first, since it is indexed without a test.
  return gSnapshot[address] == old_value && core_port().peek(uint16_t(address), &now) && now == new_value;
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
  if(!gSnapshot)
    gSnapshot.reset(new uint8_t[kAddressRange]);
  // The counter needs more than 16 bits: a uint16_t would wrap from 0xFFFF to 0 and never end the
  // loop.
  for(uint32_t a = 0; a < kAddressRange; ++a)
  {
    uint8_t v;
    gSnapshot[a] = core_port().peek(uint16_t(a), &v) ? v : uint8_t(a);
  }
}

bool cheat_snapshot_taken() { return gSnapshot != nullptr; }

const CheatMatches& cheat_scan(uint8_t old_value, uint8_t new_value)
{
  gMatches = CheatMatches{};
  if(!gSnapshot)
    return gMatches;
  for(uint32_t a = 0; a < kAddressRange; ++a)
  {
    if(!matches(a, old_value, new_value))
      continue;
    // Matches beyond the kept ones are still counted: 25 matches give kept 10 and total 25.
    if(gMatches.kept < CHEAT_MATCHES_KEPT)
      gMatches.address[gMatches.kept++] = uint16_t(a);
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
  if(gMatches.total == 0 || !gSnapshot)
    return 0;
  if(selected < 0 || selected >= CHEAT_COUNT)
    selected = 0;
  int limit = 0;
  for(int i = 0; i < CHEAT_COUNT; ++i)
    limit += entries()[i].state == CHEAT_EMPTY;
  // With no empty entry, one match may still replace the selected one; with three empty, at most
  // three are filled.
  if(limit < 1)
    limit = 1;

  // The memory is searched again: the entries get the addresses as they match now.
  int added = 0;
  for(uint32_t a = 0; a < kAddressRange && added < limit; ++a)
  {
    if(!matches(a, old_value, new_value))
      continue;
    char comment[16];
    std::snprintf(comment, sizeof(comment), "Cheat %04X", unsigned(a));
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
    // The first non-empty entry decides for the rest: enabled, disabled, enabled becomes disabled
    // for all three.
    if(state == CHEAT_EMPTY)
      state = c.state == CHEAT_ENABLED ? CHEAT_DISABLED : CHEAT_ENABLED;
    c.state = uint8_t(state);
  }
  return state != CHEAT_EMPTY;
}

void cheat_clear(int entry)
{
  // CHEAT_EMPTY is 0, so zeroing the entry also marks it empty.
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
