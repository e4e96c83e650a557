/*
 * Turns path data into an SVG document, packs that document into an image URL, and draws it when
 * the engine asks for the image. The id holds the whole drawing, so the provider needs no table of
 * icons and keeps no state between requests.
 */
#include "PathIconSource.h"

#include <QPainter>
#include <QQmlEngine>
#include <QSvgRenderer>

namespace pelko {

namespace {

QString number(qreal value)
{
    return QString::number(value, 'g', 4);
}

} // namespace

QByteArray PathIconSource::document(const QString &path, qreal box, const QColor &color, qreal strokeWidth, bool filled,
                                    const QString &extraFill)
{
    // The paths come from the program's own icon tables; only path-data characters pass, so no
    // text can end the attribute.
    const auto pathData = [](QString data) {
        // Numbers must be written without a plus sign, since that character is dropped here.
        data.removeIf([](QChar c) { return !(c.isLetterOrNumber() || c == u' ' || c == u'.' || c == u',' || c == u'-'); });
        return data;
    };
    // HexRgb leaves the alpha out; it travels separately as the opacity attribute.
    const QString colour = color.name(QColor::HexRgb);
    const QString fill = QStringLiteral("fill=\"%1\" fill-opacity=\"%2\" fill-rule=\"evenodd\" stroke=\"none\"")
                             .arg(colour, number(color.alphaF()));
    const QString paint = filled
        ? fill
        : QStringLiteral("fill=\"none\" stroke=\"%1\" stroke-opacity=\"%2\" stroke-width=\"%3\" "
                         "stroke-linecap=\"round\" stroke-linejoin=\"round\"")
              .arg(colour, number(color.alphaF()), number(strokeWidth));
    QString paths = QStringLiteral("<path d=\"%1\" %2/>").arg(pathData(path), paint);
    if (!extraFill.isEmpty())
        paths += QStringLiteral("<path d=\"%1\" %2/>").arg(pathData(extraFill), fill);
    // The box sets both the default pixel size and the viewBox, so path coordinates run from 0 to
    // box on each axis.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">%2</svg>")
        .arg(number(box), paths)
        .toUtf8();
}

QUrl PathIconSource::iconSource(const QString &path, qreal box, const QColor &color, qreal strokeWidth, bool filled,
                                const QString &extraFill)
{
    if (path.isEmpty() || box <= 0)
        return {};
    // The URL alphabet has no "/" or "+", and without "=" padding the id passes through a URL
    // unchanged.
    const QByteArray id = document(path, box, color, strokeWidth, filled, extraFill)
                              .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QUrl(QStringLiteral("image://%1/%2").arg(QLatin1String(providerName), QString::fromLatin1(id)));
}

PathIconSource::PathIconSource(QQmlEngine *engine)
{
    // The engine takes ownership of the provider. The check keeps a provider already registered
    // under this name in place.
    if (engine && !engine->imageProvider(QLatin1String(providerName)))
        engine->addImageProvider(QLatin1String(providerName), new PathIconProvider);
}

QImage PathIconProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    QSvgRenderer renderer(QByteArray::fromBase64(id.toLatin1(), QByteArray::Base64UrlEncoding));
    if (!renderer.isValid())
        return {};
    // A request with a zero or negative side falls back to the size written in the document.
    const QSize side = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : renderer.defaultSize();
    QImage image(side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the icon covers only some of them.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), side));
    // Painting must end before the image is handed out.
    painter.end();
    if (size)
        *size = side;
    return image;
}

} // namespace pelko
