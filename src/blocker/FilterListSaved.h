#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelko {

// The HTTP validators of one reply, each exactly as received.
struct FilterListValidator {
    std::optional<QString> etag;
    std::optional<QString> lastModified;

    bool operator==(const FilterListValidator &) const = default;
};

// What is known about one downloaded list: when its list file was written, from which
// catalogue sources (absolute URL strings, in order), and the validators of every file fetched
// for it (sources and includes), keyed by absolute URL string.
struct FilterListSaved {
    QDateTime downloaded;
    std::optional<QStringList> sources;
    std::optional<QMap<QString, FilterListValidator>> validators;

    bool operator==(const FilterListSaved &) const = default;
};

// List id → saved entry; the content of "lists.json".
using SavedLists = QMap<QString, FilterListSaved>;

namespace SavedListsFile {

inline constexpr QLatin1String fileName{"lists.json"};

// One compact JSON object, a member per list: {"downloaded": seconds since 2001-01-01 UTC,
// "sources": […], "validators": {url: {"etag", "lastModified"}}}, absent fields left out.
QByteArray encode(const SavedLists &saved);
// Nothing for bytes of another form ("downloaded" is required).
std::optional<SavedLists> decode(const QByteArray &bytes);
// The file in `folder`; empty when it is missing or does not decode.
SavedLists read(const QString &folder);

double secondsSinceReferenceDate(const QDateTime &date);
QDateTime dateFromReferenceSeconds(double seconds);

} // namespace SavedListsFile
} // namespace pelko
