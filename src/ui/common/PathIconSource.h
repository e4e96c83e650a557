#pragma once

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// Line icons from SVG path data in a square box, as image sources: a small SVG document in a
// data URL, stroked with round caps and joins or filled even-odd. An Image shows it rasterised
// at its size into the shared texture atlas, where a shape in a multisampled layer would cost
// every window a render pass per icon.
class PathIconSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // `strokeWidth` is in the box's units; `extraFill`, when given, is filled in the same colour
    // over the path (a stroked icon with solid parts). An empty path gives an empty URL.
    Q_INVOKABLE static QUrl source(const QString &path, qreal box, const QColor &color, qreal strokeWidth, bool filled,
                                   const QString &extraFill = QString());
    static QByteArray document(const QString &path, qreal box, const QColor &color, qreal strokeWidth, bool filled,
                               const QString &extraFill = QString());
};

} // namespace pelko
