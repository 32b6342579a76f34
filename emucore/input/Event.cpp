/*
 * Keeps one integer per event identifier and maps identifiers to names and back. Reads, writes and
 * name lookups check the identifier first, so callers may pass unchecked numbers. The name table
 * is indexed by the same identifiers as the values.
 */
#include "Event.hpp"

Event::Event()
{
  // The array has no initial values before this. A virtual call in a constructor runs this class's
  // own clearAll, not an override.
  clearAll();
}

Event::~Event() = default;

Int32 Event::eventValue(int type) const
{
  return isValid(type) ? myValues[type] : 0;
}

void Event::setEventValue(int type, Int32 value)
{
  if(isValid(type))
    myValues[type] = value;
}

void Event::clearAll()
{
  for(int i = 0; i < kNumTypes; ++i)
    myValues[i] = 0;
}

namespace {
// The order must follow Event::Type: K0_5 is 37 and stands at index 37. The assertion below checks
// only the number of entries, so two swapped names would still compile.
const char* const ourNames[] = {
  "None", "On", "Off", "Color", "BW", "LDiffA", "LDiffB", "RDiffA", "RDiffB", "Select", "Reset",
  "J0_Up", "J0_Down", "J0_Left", "J0_Right", "J0_Fire",
  "J1_Up", "J1_Down", "J1_Left", "J1_Right", "J1_Fire",
  "P0_Resistance", "P0_Fire", "P1_Resistance", "P1_Fire",
  "P2_Resistance", "P2_Fire", "P3_Resistance", "P3_Fire",
  "G0_Pin9", "G0_Pin5", "G1_Pin9", "G1_Pin5",
  "K0_1", "K0_2", "K0_3", "K0_4", "K0_5", "K0_6", "K0_7", "K0_8", "K0_9", "K0_Star", "K0_0", "K0_Pound",
  "K1_1", "K1_2", "K1_3", "K1_4", "K1_5", "K1_6", "K1_7", "K1_8", "K1_9", "K1_Star", "K1_0", "K1_Pound",
  "D0_TurnB", "D0_TurnA", "D0_Code", "D0_Fire",
  "D1_TurnB", "D1_TurnA", "D1_Code", "D1_Fire",
  "S0_C", "S1_C",
  "M0_X", "M0_Y", "M0_Button2", "M1_X", "M1_Y", "M1_Button2",
  "", "",
  "CM_1", "CM_2", "CM_3", "CM_4", "CM_5", "CM_6", "CM_7", "CM_8", "CM_9", "CM_0",
  "CM_Q", "CM_W", "CM_E", "CM_R", "CM_T", "CM_Y", "CM_U", "CM_I", "CM_O", "CM_P",
  "CM_A", "CM_S", "CM_D", "CM_F", "CM_G", "CM_H", "CM_J", "CM_K", "CM_L", "CM_Enter",
  "CM_Z", "CM_X", "CM_C", "CM_V", "CM_B", "CM_N", "CM_M", "CM_Comma", "CM_Period", "CM_Space",
  "CM_Func", "CM_Shift",
};
static_assert(sizeof(ourNames) / sizeof(ourNames[0]) == Event::kNumTypes, "a name for every event");
}  // namespace

const char* Event::name(int type)
{
  return isValid(type) ? ourNames[type] : "";
}

int Event::findName(const string& name)
{
  // An empty name is refused before the search.
  if(name.empty())
    return -1;
  for(int i = 0; i < kNumTypes; ++i)
    if(name == ourNames[i])
      return i;
  return -1;
}
