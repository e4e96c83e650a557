/*
 * Checks the look of a single subtitle size glyph and the fixed lists behind the spoken language
 * menu, both as plain objects without a QML window. The first test builds a fresh look for each
 * size and compares its colours with TrackRowLook; the second compares static lists with their
 * expected contents.
 */
#include "SizeGlyphLook.h"
#include "SpokenLanguageItems.h"
#include "TrackRowLook.h"

#include <gtest/gtest.h>

using namespace pelko;

namespace {

TEST(SizeGlyphLook, EachSizeHasItsTypeSizeAndNameAndOnlyTheSelectionIsBright)
{
    struct Case {
        SubtitleSize size;
        qreal fontSize;
        const char *name;
    };
    // The selection stays at Medium for all three rows, so the 13 row expects full ink on a 0.16
    // fill, while 10 and 16 expect 0.45 ink on a transparent one.
    const Case cases[] = {{SubtitleSize::Small, 10, "小"}, {SubtitleSize::Medium, 13, "中"}, {SubtitleSize::Large, 16, "大"}};
    for (const Case &c : cases) {
        SizeGlyphLook look;
        look.setSize(int(c.size));
        look.setSelection(int(SubtitleSize::Medium));
        EXPECT_EQ(look.glyphFontSize(), c.fontSize);
        EXPECT_EQ(look.name(), QString::fromUtf8(c.name));
        const bool selected = c.size == SubtitleSize::Medium;
        EXPECT_EQ(look.selected(), selected);
        EXPECT_EQ(look.ink(), TrackRowLook::primary(selected ? 1.0 : 0.45));
        EXPECT_EQ(look.fill(), selected ? TrackRowLook::primary(0.16) : QColor(Qt::transparent));
    }
}

TEST(SpokenLanguageItems, ListAutomaticDetectionOnceThenTheLanguagesInOrder)
{
    EXPECT_EQ(SpokenLanguageItems::automaticTitle(), QStringLiteral("自动识别语言"));
    EXPECT_EQ(SpokenLanguageItems::automaticCode(), QStringLiteral("auto"));
    EXPECT_EQ(SpokenLanguageItems::sectionTitle(), QStringLiteral("视频里说的是"));
    // Codes and names pair up by index: ja and 日语 are both at index 2, so a new language needs the
    // same place in both lists. Automatic detection stays out of them.
    EXPECT_EQ(SpokenLanguageItems::codes(), (QStringList{QStringLiteral("en"), QStringLiteral("zh"), QStringLiteral("ja"),
                                                         QStringLiteral("ko"), QStringLiteral("fr"), QStringLiteral("de"),
                                                         QStringLiteral("es"), QStringLiteral("ru"), QStringLiteral("pt"),
                                                         QStringLiteral("it")}));
    EXPECT_EQ(SpokenLanguageItems::names(),
              (QStringList{QStringLiteral("英语"), QStringLiteral("中文"), QStringLiteral("日语"), QStringLiteral("韩语"),
                           QStringLiteral("法语"), QStringLiteral("德语"), QStringLiteral("西班牙语"), QStringLiteral("俄语"),
                           QStringLiteral("葡萄牙语"), QStringLiteral("意大利语")}));
}

} // namespace
