#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace pelko {

// What the browser makes of an address field's text, and which addresses it opens.
namespace BrowserAddress {

// The search engine whose "/search?q=" page receives what does not read as an address.
// PELKO_BROWSER_SEARCH_HOST replaces it (tests use a loopback host).
QString searchHost();

// An http(s) URL with a host as typed; else, for a text with a full stop that does not end
// in one, "https://" + text when its host has a full stop; else nothing. A space never
// makes an address.
std::optional<QUrl> resolve(const QString &text);
// The search page for a (trimmed) text.
QUrl searchURL(const QString &text);
// The address the field's text opens: nothing for blank text, else the resolved address or a search.
std::optional<QUrl> submission(const QString &text);

// Main-frame navigations stay on the web: http, https, about, data and blob. Everything else
// (pelko:, file:, mailto:, a desktop handler's scheme) is refused, so no page starts a program.
bool allowsNavigation(const QUrl &url);

} // namespace BrowserAddress
} // namespace pelko
