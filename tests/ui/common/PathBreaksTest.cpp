#include "PathBreaks.h"

#include <gtest/gtest.h>

using namespace pelko;

namespace {

// "|" stands for a place where the line may break, "+" for a place where it may not, "_" for a
// space that glues.
QString marked(const QString &text)
{
    QString shown = PathBreaks::breakableAtSeparators(text);
    shown.replace(QChar(0x200B), QLatin1Char('|'));
    shown.replace(QChar(0x2060), QLatin1Char('+'));
    shown.replace(QChar(0x00A0), QLatin1Char('_'));
    return shown;
}

TEST(PathBreaks, APathBreaksOnlyAfterItsSeparatorsAndItsProseStaysAsItWas)
{
    const struct {
        const char *text;
        const char *marked;
    } cases[] = {
        {"它在：/tmp/a-b/片库.pelko", "它在：/|t+m+p+/|a+-+b+/|片+库+.+p+e+l+k+o"},
        {"无法写入文件：/x y/z（No space）", "无法写入文件：/|x+_+y+/|z（No space）"},
        {"「~/clips/L.mp4」找不到了", "「~+/|c+l+i+p+s+/|L+.+m+p+4」找不到了"},
        {"没有路径的句子", "没有路径的句子"},
        {"a/b 不是路径", "a/b 不是路径"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(marked(QString::fromUtf8(c.text)), QString::fromUtf8(c.marked)) << c.text;
}

} // namespace
