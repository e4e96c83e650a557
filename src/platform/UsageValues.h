#pragma once

#include <QString>
#include <QtGlobal>

namespace pelko::UsageValues {

// The values that several places reporting usage events share, made in one place so that a
// link or a duration gives the same value in every event.

// The site a link belongs to: its lower-cased host without a leading "www.", "unknown" when
// the text is no link with a host. Never the link itself.
QString siteName(const QString &link);

// A duration in whole minutes, rounded half away from zero (89 s is 1, 90 s is 2); 0 for a
// duration that is not a finite number.
qint64 mediaMinutes(double seconds);

} // namespace pelko::UsageValues
