#include "SettingsPSP.hpp"

SettingsPSP::SettingsPSP(OSystem* osystem)
  : Settings(osystem)
{
  // "accurate" and "pspoverclock" have no built-in default: they become external.
  setBool("accurate", false);
  setInt("zoom", 1);
  setBool("sound", true);
  setBool("pspoverclock", false);
  setBool("joymouse", true);
}

SettingsPSP::~SettingsPSP() = default;
