#include "PathIconSource.h"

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
        data.removeIf([](QChar c) { return !(c.isLetterOrNumber() || c == u' ' || c == u'.' || c == u',' || c == u'-'); });
        return data;
    };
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
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">%2</svg>")
        .arg(number(box), paths)
        .toUtf8();
}

QUrl PathIconSource::source(const QString &path, qreal box, const QColor &color, qreal strokeWidth, bool filled,
                            const QString &extraFill)
{
    if (path.isEmpty() || box <= 0)
        return {};
    return QUrl(QStringLiteral("data:image/svg+xml;base64,")
                + QString::fromLatin1(document(path, box, color, strokeWidth, filled, extraFill).toBase64()));
}

} // namespace pelko
