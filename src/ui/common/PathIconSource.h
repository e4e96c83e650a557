#pragma once

#include <QColor>
#include <QObject>
#include <QQuickImageProvider>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// Line icons from SVG path data in a square box, as image sources: a small SVG document,
// stroked with round caps and joins or filled even-odd, that the engine's "pathicon" image
// provider rasterises at the Image's size into the shared texture atlas, where a shape in a
// multisampled layer would cost every window a render pass per icon. The provider draws on the
// caller's thread, so an icon is there in the first frame of its view.
class PathIconSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Made once per engine, by the engine; registers the engine's provider.
    explicit PathIconSource(QQmlEngine *engine);
    static PathIconSource *create(QQmlEngine *engine, QJSEngine *) { return new PathIconSource(engine); }

    // `strokeWidth` is in the box's units; `extraFill`, when given, is filled in the same colour
    // over the path (a stroked icon with solid parts). An empty path gives an empty URL. A member,
    // so that a view's first call makes the singleton, and with it the engine's provider.
    Q_INVOKABLE QUrl source(const QString &path, qreal box, const QColor &color, qreal strokeWidth, bool filled,
                            const QString &extraFill = QString()) const
    {
        return iconSource(path, box, color, strokeWidth, filled, extraFill);
    }
    static QUrl iconSource(const QString &path, qreal box, const QColor &color, qreal strokeWidth, bool filled,
                           const QString &extraFill = QString());
    static QByteArray document(const QString &path, qreal box, const QColor &color, qreal strokeWidth, bool filled,
                               const QString &extraFill = QString());
    static constexpr const char *providerName = "pathicon";
};

// Draws the document named by an icon source's id.
class PathIconProvider : public QQuickImageProvider {
public:
    PathIconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    // An id that is no icon document gives a null image.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace pelko
