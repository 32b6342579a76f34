#ifndef SETTINGSPSP_HPP
#define SETTINGSPSP_HPP

#include "Settings.hpp"

// The handheld's settings: the core defaults with a few values changed for its screen
// and controls ("zoom" 1, "joymouse" true) plus "accurate" and "pspoverclock".
class SettingsPSP : public Settings
{
  public:
    explicit SettingsPSP(OSystem* osystem);
    ~SettingsPSP() override;
};

#endif
