#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The line icons of the library window, as SVG path data in a 24 × 24 box drawn with a 1.8
// stroke (or filled, for the source marks), so that the views can tint them.
class LibraryIcons : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Empty for an unknown name.
    Q_INVOKABLE static QString path(const QString &name);
    // Drawn filled rather than stroked.
    Q_INVOKABLE static bool isFilled(const QString &name);
    static QStringList names();
};

} // namespace pelko
