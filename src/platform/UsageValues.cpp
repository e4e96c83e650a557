/*
 * Reduces links and durations to coarse values: a bare host name and whole minutes.
 */
#include "platform/UsageValues.h"

#include <QUrl>

#include <cmath>

namespace pelko::UsageValues {

QString siteName(const QString &link)
{
    const QUrl url(link);
    QString host = url.isValid() ? url.host(QUrl::FullyEncoded).toLower() : QString();
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return host.isEmpty() ? QStringLiteral("unknown") : host;
}

qint64 mediaMinutes(double seconds)
{
    const double minutes = seconds / 60.0;
    if (!std::isfinite(minutes))
        return 0;
    // Halves round away from zero: 89 seconds give 1 and 90 give 2.
    return qint64(std::round(minutes));
}

} // namespace pelko::UsageValues
