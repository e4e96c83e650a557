#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The icons of the views by symbol name ("xmark", "checkmark.circle.fill" …), as `Icons.source(name)`
// in QML: SVG files bundled in the resources (the table is common/icons.txt), monochrome, so
// views tint them with an IconImage colour.
class InterfaceIcons : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Icons)
    QML_SINGLETON

public:
    using QObject::QObject;

    // The icon's resource URL, or an empty URL (logged) for a name the table lacks.
    Q_INVOKABLE QUrl source(const QString &symbol) const { return sourceFor(symbol); }

    static QUrl sourceFor(const QString &symbol);
    // Every symbol name that has an icon, sorted.
    static QStringList symbols();
};

} // namespace pelko
