#pragma once

#include <QDateTime>

namespace pelko {

// The state of one catalogue list as the blocker's popover shows it.
struct FilterListStatus {
    enum class Kind {
        Downloading,   // `fraction` from 0 to 0.99
        Ready,         // `date`: when the list file was saved
        NotDownloaded,
        Queued,
        Failed,
    };

    Kind kind = Kind::NotDownloaded;
    double fraction = 0;
    QDateTime date;

    static FilterListStatus downloading(double fraction) { return {Kind::Downloading, fraction, {}}; }
    static FilterListStatus ready(QDateTime date) { return {Kind::Ready, 0, std::move(date)}; }

    bool operator==(const FilterListStatus &other) const
    {
        return kind == other.kind && (kind != Kind::Downloading || fraction == other.fraction) &&
               (kind != Kind::Ready || date == other.date);
    }
};

} // namespace pelko
