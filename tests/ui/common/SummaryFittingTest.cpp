#include "SummaryFitting.h"

#include <QFont>
#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace pelko;
using Part = SummaryFitting::Part;

namespace {

// In a monospaced font each character is as wide as "0": widths are counted in characters.
TEST(SummaryFitting, ShortensTheLowestRankFirstAndKeepsWholeParts)
{
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(11);
    const QFontMetricsF metrics(font);
    const QList<Part> parts{{"简体中文", 2}, {"deepseek-chat", 1}, {"English", 2}, {"2 位说话人", 0}};
    const QString whole = "简体中文 · deepseek-chat · English · 2 位说话人";
    const double full = metrics.horizontalAdvance(whole);
    const double lessModel = metrics.horizontalAdvance("简体中文 · English · 2 位说话人");
    const struct {
        const char *name;
        double width;
        const char *expected; // null: the model's name shortened, the rest whole
    } cases[] = {
        {"room for all", full + 10, "简体中文 · deepseek-chat · English · 2 位说话人"},
        {"a little short", full - metrics.horizontalAdvance("chat"), nullptr},
        {"no room for the model", lessModel + metrics.horizontalAdvance("d") / 2 + 1, "简体中文 · English · 2 位说话人"},
    };
    for (const auto &c : cases) {
        const QString fitted = SummaryFitting::fit(parts, metrics, c.width);
        EXPECT_LE(metrics.horizontalAdvance(fitted), c.width) << c.name;
        EXPECT_TRUE(fitted.endsWith(" · 2 位说话人")) << c.name << ": " << fitted.toStdString();
        if (c.expected) {
            EXPECT_EQ(fitted, QString::fromUtf8(c.expected)) << c.name;
        } else {
            EXPECT_TRUE(fitted.startsWith("简体中文 · deeps")) << c.name << ": " << fitted.toStdString();
            EXPECT_TRUE(fitted.contains(QChar(0x2026)) && fitted.contains(" · English · ")) << c.name << ": " << fitted.toStdString();
        }
    }
    // Then the languages give way, the longer first; the speaker count stays whole.
    const QString tighter = SummaryFitting::fit(parts, metrics, lessModel - metrics.horizontalAdvance("文"));
    EXPECT_LE(metrics.horizontalAdvance(tighter), lessModel - metrics.horizontalAdvance("文"));
    EXPECT_FALSE(tighter.contains("deepseek")) << tighter.toStdString();
    EXPECT_TRUE(tighter.endsWith(" · 2 位说话人")) << tighter.toStdString();
    EXPECT_TRUE(tighter.contains(QChar(0x2026))) << tighter.toStdString();

    // Too narrow even for the whole parts: the line is cut at its end.
    const QString narrow = SummaryFitting::fit(parts, metrics, metrics.horizontalAdvance("2 位说话人"));
    EXPECT_TRUE(narrow.endsWith(QChar(0x2026))) << narrow.toStdString();
}

} // namespace
