#include "InterfaceFonts.h"

#include <QFont>
#include <QGuiApplication>

namespace pelko::InterfaceFonts {

QString family()
{
    return QStringLiteral("Noto Sans CJK SC");
}

QString emojiFamily()
{
    return QStringLiteral("Noto Color Emoji");
}

void install()
{
    for (const char *name : {"Hiragino Sans GB", "STHeiti", "PingFang SC"})
        QFont::insertSubstitution(QString::fromLatin1(name), family());
    // Views name the interface family alone; its substitute is where a glyph it lacks is looked
    // for first, so an emoji in a title draws from the emoji font and not as an empty box.
    QFont::insertSubstitution(family(), emojiFamily());
    QFont font(family());
    font.setFamilies({family(), emojiFamily()});
    QGuiApplication::setFont(font);
}

} // namespace pelko::InterfaceFonts
