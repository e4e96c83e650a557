/*
 * Checks that a chosen language gives one code, while the system setting keeps matching locales in
 * order and drops fr-FR.
 */
#include "settings/InterfaceLanguage.h"

#include <gtest/gtest.h>

using namespace pelko;

TEST(InterfaceLanguage, ChosenLanguageWinsElseTheSystemsAmongTheFive)
{
    EXPECT_EQ(InterfaceLanguage::candidateCodes(AppLanguage::Korean, {"en-US"}), QStringList{"ko"});
    EXPECT_EQ(InterfaceLanguage::candidateCodes(AppLanguage::System, {"fr-FR", "zh-Hant-TW", "en-GB"}),
              (QStringList{"zh-Hant", "en"}));
}
