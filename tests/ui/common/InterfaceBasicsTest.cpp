/*
 * Checks the small shared interface pieces by their visible results. Icons are read back from the
 * Qt resources and their opaque pixels counted, fonts are resolved by Qt or painted into an image,
 * and the motion setting and the switch style are driven through their setters while signal spies
 * count the notifications. Both font tests call InterfaceFonts::install() themselves, so either
 * can run alone. The motion test passes one settings file through several UserDefaults objects and
 * changes the process environment, so its blocks depend on their order.
 */
#include "InterfaceFonts.h"
#include "InterfaceIcons.h"
#include "MiniSwitchStyle.h"
#include "Motion.h"
#include "common/Darkroom.h"
#include "settings/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSignalSpy>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace pelko {
namespace {

// Every symbol of the table is bundled and draws as a visible monochrome picture.
TEST(InterfaceIcons, EverySymbolOfTheTableIsBundledAndDraws)
{
    // The table is read from the source tree, not from the resources, so the source folder must be
    // present when the test runs.
    QFile table(QStringLiteral(PELKO_SOURCE_DIR "/src/ui/common/icons.txt"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList listed;
    QTextStream lines(&table);
    while (!lines.atEnd()) {
        const QString line = lines.readLine();
        // Blank lines and lines that start with # are skipped; of the others only the text before
        // the first space, the symbol's name, is kept.
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            listed.append(line.section(QLatin1Char(' '), 0, 0));
    }
    // Without a lower bound, an empty or wrongly parsed table would let the loop below pass
    // without checking a single icon.
    ASSERT_GT(listed.size(), 40);
    // The comparison is by position, so symbols() has to return its names sorted, with none
    // missing, extra or repeated against the table.
    listed.sort();
    EXPECT_EQ(InterfaceIcons::symbols(), listed);
    for (const QString &symbol : listed) {
        const QUrl url = InterfaceIcons::sourceFor(symbol);
        ASSERT_EQ(url.scheme(), QStringLiteral("qrc")) << symbol.toStdString();
        // QImage opens a resource by its ":/..." name and not by a qrc URL, so the URL's path is
        // put behind a colon.
        QImage image(QStringLiteral(":") + url.path());
        ASSERT_FALSE(image.isNull()) << symbol.toStdString();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 128;
        EXPECT_GT(inked, 4) << symbol.toStdString();
    }
    EXPECT_TRUE(InterfaceIcons::sourceFor(QStringLiteral("no.such.symbol")).isEmpty());
    EXPECT_TRUE(InterfaceIcons::sourceFor(QString()).isEmpty());
}

// The menu buttons' up/down glyph: a chevron up over a chevron down, mirror-like both ways,
// with clear space between them (a pointer arrow is neither).
TEST(InterfaceIcons, TheUpDownGlyphIsTwoChevrons)
{
    QImageReader reader(QStringLiteral(":") + InterfaceIcons::sourceFor(QStringLiteral("chevron.up.chevron.down")).path());
    // The size is set before read(), so the picture is rendered at 32 × 32 and the fixed row
    // numbers below hold whatever size the file declares.
    reader.setScaledSize(QSize(32, 32));
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    const auto inked = [&image](int x, int y) { return qAlpha(image.pixel(x, y)) > 100; };
    int top = 0, bottom = 0, middle = 0, unmatchedVertically = 0, unmatchedHorizontally = 0;
    // Rows 0 to 14 count as top, 15 and 16 as the gap, 17 to 31 as bottom. Row y mirrors to 31 -
    // y, so row 14 is compared with row 17 and both halves have 15 rows.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (!inked(x, y))
                continue;
            (y < 15 ? top : y > 16 ? bottom : middle) += 1;
            unmatchedVertically += !inked(x, 31 - y);
            unmatchedHorizontally += !inked(31 - x, y);
        }
    }
    EXPECT_GT(top, 20);
    EXPECT_GT(bottom, 20);
    EXPECT_EQ(middle, 0);
    // One pixel in ten may lack its mirror image, which leaves room for uneven edge smoothing:
    // with 65 inked pixels, up to 6.
    EXPECT_LE(unmatchedVertically, (top + bottom) / 10);
    EXPECT_LE(unmatchedHorizontally, (top + bottom) / 10);
    // The upper chevron points up: its tip row is narrower than its arms' row.
    const auto width = [&](int y) {
        int n = 0;
        for (int x = 0; x < 32; ++x)
            n += inked(x, y);
        return n;
    };
    int firstRow = 0;
    // The bound ends the search on an empty picture. The assertion after it then fails, and it
    // also keeps firstRow + 5 at 14 or less, inside the upper half.
    while (firstRow < 15 && width(firstRow) == 0)
        ++firstRow;
    ASSERT_LT(firstRow, 10);
    EXPECT_LT(width(firstRow + 1), width(firstRow + 5));
}

TEST(InterfaceFonts, StoredMacFontNamesDrawInTheCJKFont)
{
    InterfaceFonts::install();
    // QFontInfo reports the family that Qt really resolved, while QFont::family() would just
    // return the requested name.
    for (const char *name : {"Hiragino Sans GB", "STHeiti", "PingFang SC"})
        EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(name))).family(), QStringLiteral("Noto Sans CJK SC")) << name;
    EXPECT_EQ(QFontInfo(QGuiApplication::font()).family(), QStringLiteral("Noto Sans CJK SC"));
}

// An emoji in a title draws as its coloured picture, not as an empty box: in the application's
// font and in a font that names only the interface family, as the views set it.
TEST(InterfaceFonts, EmojiFallBackToTheColourEmojiFont)
{
    InterfaceFonts::install();
    EXPECT_TRUE(QGuiApplication::font().families().contains(QStringLiteral("Noto Color Emoji")));
    // Counts pixels whose strongest channel exceeds the weakest by more than 60. A pixel of (200,
    // 40, 30) differs by 170 and counts; white, black and grey differ by 0, so a white outline box
    // on the black ground adds nothing.
    auto colouredPixels = [](const QFont &font) {
        QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        QFont sized = font;
        sized.setPixelSize(48);
        painter.setFont(sized);
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("🎬🍎"));
        painter.end();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60;
            }
        }
        return count;
    };
    EXPECT_GT(colouredPixels(QGuiApplication::font()), 200);
    EXPECT_GT(colouredPixels(QFont(InterfaceFonts::family())), 200);
}

TEST(Motion, TheSettingIsStoredAndTheEnvironmentForcesItOn)
{
    // The blocks below share this path. The variable is cleared first, because a value inherited
    // from the shell could make reduced() true before anything is set.
    const QString file = test::TestEnvironment::makeFolder(QStringLiteral("motion")) + QStringLiteral("/settings.json");
    ::unsetenv("PELKO_REDUCE_MOTION");
    {
        UserDefaults defaults(file);
        Motion motion(defaults);
        EXPECT_FALSE(motion.reduced());
        QSignalSpy changed(&motion, &Motion::reducedChanged);
        motion.setReduced(true);
        // Setting the same value again must stay silent, hence the single signal expected below.
        motion.setReduced(true);
        EXPECT_TRUE(motion.reduced());
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(defaults.boolReading(QStringLiteral("reduceMotion")), true);
    }
    {
        // A new UserDefaults on the same path stands in for the next start of the application.
        UserDefaults defaults(file);
        EXPECT_TRUE(Motion(defaults).reduced()); // read back from the store
    }
    ::setenv("PELKO_REDUCE_MOTION", "1", 1);
    {
        UserDefaults defaults(file);
        Motion motion(defaults);
        QSignalSpy changed(&motion, &Motion::reducedChanged);
        // reduced() was true and stays true, so no change may be announced even though the setter
        // was called.
        motion.setReduced(false); // the stored choice changes; the environment still wins
        EXPECT_TRUE(motion.reduced());
        EXPECT_TRUE(motion.forcedByEnvironment());
        EXPECT_EQ(changed.count(), 0);
    }
    ::setenv("PELKO_REDUCE_MOTION", "0", 1);
    // A value of "0" does not force the setting, so it is not enough for the variable to exist.
    EXPECT_FALSE(Motion::forcedByEnvironmentVariable());
    ::unsetenv("PELKO_REDUCE_MOTION");
}

TEST(MiniSwitchStyle, AmberTrackAndKnobAtTheEndWhenOn)
{
    // The knob keeps a gap of 1 to the track's end on either side: off, it starts at x = 1; on,
    // its right edge lies at trackWidth - 1.
    MiniSwitchStyle style;
    EXPECT_EQ(style.trackColor(), Darkroom::hairline());
    EXPECT_DOUBLE_EQ(style.knobX(), 1);
    QSignalSpy changed(&style, &MiniSwitchStyle::onChanged);
    style.setOn(true);
    style.setOn(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(style.trackColor(), Darkroom::amber());
    EXPECT_DOUBLE_EQ(style.knobX() + style.knobDiameter() + 1, style.trackWidth());
}

} // namespace
} // namespace pelko
