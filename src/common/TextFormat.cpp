#include "common/TextFormat.h"

#include <QDir>
#include <QLocale>

#include <cmath>

namespace pelko {

QString formatPlaybackTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return QStringLiteral("--:--");
    // Beyond what whole seconds can hold the text is left open; clamp rather than overflow.
    const double rounded = std::min(std::round(seconds), 9.2e18);
    const auto s = static_cast<std::int64_t>(rounded);
    if (s < 3600)
        return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg((s % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString formatByteCount(std::int64_t bytes)
{
    static const char *units[] = {"字节", "KB", "MB", "GB", "TB", "PB", "EB"};
    const bool negative = bytes < 0;
    double value = std::fabs(double(bytes));
    if (value < 1000) {
        return QStringLiteral("%1%2 字节").arg(negative ? "-" : "").arg(qint64(value));
    }
    int unit = 0;
    while (value >= 1000 && unit < 6) {
        value /= 1000;
        ++unit;
    }
    // One decimal from MB on, as file sizes are usually shown; none for kB.
    const int decimals = unit >= 2 ? 1 : 0;
    QString number = QLocale::c().toString(value, 'f', decimals);
    if (number.endsWith(QLatin1String(".0")))
        number.chop(2);
    return QStringLiteral("%1%2 %3").arg(negative ? "-" : "", number, QLatin1String(units[unit]));
}

QString abbreviateHomePath(const QString &path, const QString &home)
{
    QString base = home;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty() || base == QLatin1String("/"))
        return path;
    if (path == base)
        return QStringLiteral("~");
    if (path.startsWith(base + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(base.size());
    return path;
}

QString abbreviateHomePath(const QString &path) { return abbreviateHomePath(path, QDir::homePath()); }

std::optional<QString> trimmedOrNil(const QString &text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace pelko
