/*
 * Maps symbol names to SVG files in one resource folder, and lists that folder to give the names
 * back.
 */
#include "InterfaceIcons.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

namespace pelko {
namespace {
Q_LOGGING_CATEGORY(lcIcons, "pelko.ui.icons")
const QString folder = QStringLiteral(":/Pelko/Ui/icons/");
} // namespace

QUrl InterfaceIcons::sourceFor(const QString &symbol)
{
    if (symbol.isEmpty())
        return {};
    const QString path = folder + symbol + QStringLiteral(".svg");
    if (!QFile::exists(path)) {
        qCWarning(lcIcons) << "no icon for the symbol" << symbol;
        return {};
    }
    // The path starts with ":/", so the prefix makes it "qrc:/…".
    return QUrl(QStringLiteral("qrc") + path);
}

QStringList InterfaceIcons::symbols()
{
    QStringList names;
    for (const QString &file : QDir(folder).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
        names.append(file.chopped(4));
    // Sorted again without the suffix: "xmark.circle.svg" precedes "xmark.svg", but "xmark"
    // precedes "xmark.circle".
    names.sort();
    return names;
}

} // namespace pelko
