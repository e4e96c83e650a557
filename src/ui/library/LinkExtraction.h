#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace pelko {

// What the library page's link field and its paste command find in a text.
namespace LinkExtraction {

// The pieces between white space that begin with "http://" or "https://" and name a host, in
// order, duplicates kept. A link ends at full-width punctuation ("，", "。", "）" …), which
// Chinese text puts right after a link without a space.
QStringList parseLinks(const QString &text);

// A single page link of a site the downloader does not handle directly (or of a DRM
// streaming service) opens in the built-in browser; direct media files never do.
bool shouldOpenInBrowser(const QString &link);

// Where a submitted or pasted text goes: nowhere (no link), the browser (one link), or the
// download dialog (the links in order).
struct Route {
    enum class Kind { nothing, browser, download };
    Kind kind = Kind::nothing;
    QUrl browserURL;
    QStringList links;
    bool operator==(const Route &) const = default;
};
Route route(const QString &text);

} // namespace LinkExtraction
} // namespace pelko
