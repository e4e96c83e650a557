#include "InterfaceFonts.h"

#include <QFont>
#include <QGuiApplication>

namespace pelko::InterfaceFonts {

QString family()
{
    return QStringLiteral("Noto Sans CJK SC");
}

void install()
{
    for (const char *name : {"Hiragino Sans GB", "STHeiti", "PingFang SC"})
        QFont::insertSubstitution(QString::fromLatin1(name), family());
    QGuiApplication::setFont(QFont(family()));
}

} // namespace pelko::InterfaceFonts
