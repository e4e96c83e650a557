/*
 * Checks the numbers and colours that a button style derives from its kind, its size and one flag,
 * without drawing anything. Two parameterised suites hold tables of expected values, one for
 * capsule sizes and one for colours and opacities, and each row builds a fresh style. The plain
 * tests cover fill and title traits, default sizes and change signals.
 */
#include "ButtonStyle.h"
#include "common/Darkroom.h"

#include <gtest/gtest.h>

namespace pelko {
namespace {

using Kind = ButtonStyle::Kind;

// One expected set of text metrics. Both capsule kinds share font size and padding, but Quiet also
// goes from DemiBold to Bold when large, while Amber is Bold at both sizes.
struct CapsuleCase {
    Kind kind;
    qreal height;
    qreal fontSize;
    int weight;
    qreal padding;
};
class CapsuleSizes : public ::testing::TestWithParam<CapsuleCase> {};

TEST_P(CapsuleSizes, LargeAboveThirtySixPoints)
{
    const CapsuleCase &c = GetParam();
    const ButtonStyle style(c.kind, c.height);
    // The limit itself still counts as small: 36 gives a 12 pixel font with padding 12, and 36.5
    // gives 14 with padding 18.
    EXPECT_EQ(style.large(), c.height > 36) << c.height;
    EXPECT_DOUBLE_EQ(style.fontPixelSize(), c.fontSize) << c.height;
    EXPECT_EQ(style.fontWeight(), c.weight) << c.height;
    EXPECT_DOUBLE_EQ(style.horizontalPadding(), c.padding) << c.height;
}
INSTANTIATE_TEST_SUITE_P(AmberAndQuiet, CapsuleSizes, ::testing::Values(
    CapsuleCase{Kind::Amber, 32, 12, QFont::Bold, 12},
    CapsuleCase{Kind::Amber, 36, 12, QFont::Bold, 12},
    CapsuleCase{Kind::Amber, 36.5, 14, QFont::Bold, 18},
    CapsuleCase{Kind::Quiet, 28, 12, QFont::DemiBold, 12},
    CapsuleCase{Kind::Quiet, 40, 14, QFont::Bold, 18}));

struct LookCase {
    Kind kind;
    qreal size;
    bool flag; // destructive for Quiet, active for GlassIcon
    QColor label;
    QColor fill;
    QColor ring;
    // Zero means the row does not check the glyph size.
    qreal glyph;
    qreal pressed;
};
class ButtonLooks : public ::testing::TestWithParam<LookCase> {};

QColor faded(const QColor &colour, float opacity)
{
    // Works on a copy and replaces the alpha rather than multiplying it, so it suits opaque
    // colours.
    QColor c = colour;
    c.setAlphaF(opacity);
    return c;
}

TEST_P(ButtonLooks, ColoursGlyphAndPressedOpacity)
{
    const LookCase &c = GetParam();
    const ButtonStyle style(c.kind, c.size, c.flag);
    // rgba() compares eight bits a channel, so small differences in how an opacity was stored do
    // not matter: 0.22 becomes 56 of 255 on both sides.
    EXPECT_EQ(style.labelColor().rgba(), c.label.rgba());
    EXPECT_EQ(style.fillColor().rgba(), c.fill.rgba());
    EXPECT_EQ(style.ringColor().rgba(), c.ring.rgba());
    if (c.glyph > 0)
        EXPECT_NEAR(style.fontPixelSize(), c.glyph, 1e-9);
    EXPECT_DOUBLE_EQ(style.pressedOpacity(), c.pressed);
}
INSTANTIATE_TEST_SUITE_P(FourStyles, ButtonLooks, ::testing::Values(
    LookCase{Kind::Amber, 32, false, Darkroom::onAmber(), Darkroom::amber(), Qt::transparent, 0, 0.75},
    LookCase{Kind::Quiet, 28, false, faded(Darkroom::text(), 0.85f), Qt::transparent, faded(Darkroom::text(), 0.22f), 0, 0.6},
    LookCase{Kind::Quiet, 28, true, Darkroom::coral(), Qt::transparent, faded(Darkroom::coral(), 0.35f), 0, 0.6},
    LookCase{Kind::GlassIcon, 26, false, Darkroom::text(), Qt::transparent, Qt::transparent, 11.7, 0.6},
    LookCase{Kind::GlassIcon, 26, true, Darkroom::amberSoft(), faded(Darkroom::amber(), 0.3f), Qt::transparent, 11.7, 0.6},
    LookCase{Kind::RaisedIcon, 28, false, faded(Darkroom::text(), 0.85f), Darkroom::raised(), Darkroom::hairline(), 14, 0.6}));

TEST(ButtonStyle, OnlyTheGlassDiscIsTranslucentAndOnlyTheRaisedDiscHidesItsTitle)
{
    EXPECT_TRUE(ButtonStyle(Kind::GlassIcon, 34, false).translucentFill());
    EXPECT_FALSE(ButtonStyle(Kind::GlassIcon, 34, true).translucentFill());
    EXPECT_FALSE(ButtonStyle(Kind::RaisedIcon, 28).showsTitle());
    EXPECT_TRUE(ButtonStyle(Kind::Amber, 32).showsTitle());
    EXPECT_FALSE(ButtonStyle(Kind::GlassIcon, 60).large()); // only capsules have a large variant
    EXPECT_EQ(ButtonStyle::defaultSize(Kind::Amber), 32);
    EXPECT_EQ(ButtonStyle::defaultSize(Kind::Quiet), 28);
    EXPECT_EQ(ButtonStyle::defaultSize(Kind::GlassIcon), 34);
    EXPECT_EQ(ButtonStyle::defaultSize(Kind::RaisedIcon), 28);
}

TEST(ButtonStyle, NotifiesOnlyOnARealChange)
{
    // A new style already has size 32 and kind Amber, so the first two calls are silent. Size 40
    // and the first destructive flag make the two changes, and repeating the flag adds none.
    ButtonStyle style;
    int changes = 0;
    QObject::connect(&style, &ButtonStyle::styleChanged, [&] { ++changes; });
    style.setSize(32);
    style.setKind(Kind::Amber);
    style.setSize(40);
    style.setDestructive(true);
    style.setDestructive(true);
    EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace pelko
