/*
 * Derives storage names from the ready lists by hashing their ids and times in the given order, so
 * the same lists in another order give another name.
 */
#include "blocker/RuleListIdentifiers.h"

#include <QCryptographicHash>
#include <QLocale>

namespace pelko::RuleListIdentifiers {

QString formatSeconds(double seconds)
{
    QString text = QString::number(seconds, 'g', QLocale::FloatingPointShortest);
    // A whole number gets a fraction part: 12 becomes "12.0". Exponent forms stay as they are, and
    // "in" and "na" catch inf and nan.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1String("in")) &&
        !text.contains(QLatin1String("na")))
        text += QLatin1String(".0");
    return text;
}

QString base(const QList<std::pair<QString, double>> &readyLists)
{
    QStringList parts;
    for (const auto &[id, seconds] : readyLists)
        parts << id + QLatin1Char('@') + formatSeconds(seconds);
    // Eight bytes give sixteen hex digits.
    const QByteArray digest = QCryptographicHash::hash(parts.join(QLatin1Char(',')).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("blocker-") + QString::fromLatin1(digest.first(8).toHex());
}

QStringList numbered(const QString &base, qsizetype count)
{
    QStringList identifiers;
    for (qsizetype i = 0; i < count; ++i)
        identifiers << base + QLatin1Char('#') + QString::number(i);
    return identifiers;
}

} // namespace pelko::RuleListIdentifiers
