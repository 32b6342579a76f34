#include "SettingsPSP.hpp"

#include <gtest/gtest.h>

namespace {

TEST(SettingsPSPTest, HandheldValuesOverTheCoreDefaults)
{
  Settings core(nullptr);
  SettingsPSP settings(nullptr);

  EXPECT_EQ(settings.getString("zoom"), "1");
  EXPECT_EQ(settings.getString("joymouse"), "1");
  EXPECT_TRUE(settings.getBool("joymouse"));
  EXPECT_EQ(settings.getString("sound"), "1");
  EXPECT_FALSE(settings.getBool("accurate"));
  EXPECT_FALSE(settings.getBool("pspoverclock"));

  // The overrides replace the internal entries in place; the rest match the core.
  ASSERT_EQ(settings.internalSettings().size(), core.internalSettings().size());
  for(int i = 0; i < core.internalSettings().size(); ++i)
  {
    const Settings::Setting& mine = settings.internalSettings()[i];
    const Settings::Setting& base = core.internalSettings()[i];
    EXPECT_EQ(mine.key, base.key);
    if(mine.key == "zoom" || mine.key == "joymouse" || mine.key == "sound")
      continue;
    EXPECT_EQ(mine.value, base.value) << mine.key;
  }

  // The two keys without a default become external, in the order they are set.
  const Settings::SettingsArray& external = settings.externalSettings();
  ASSERT_EQ(external.size(), 2);
  EXPECT_EQ(external[0].key, "accurate");
  EXPECT_EQ(external[0].value, "0");
  EXPECT_EQ(external[1].key, "pspoverclock");
  EXPECT_EQ(external[1].value, "0");
}

// Used through a Settings pointer, as the rest of the core sees it.
TEST(SettingsPSPTest, BehavesAsSettings)
{
  Settings* settings = new SettingsPSP(nullptr);
  settings->setBool("accurate", true);
  EXPECT_TRUE(settings->getBool("accurate"));
  EXPECT_EQ(settings->externalSettings().size(), 2);
  EXPECT_EQ(settings->getInt("fragsize"), 512);
  delete settings;
}

}  // namespace
