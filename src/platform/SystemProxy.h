#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace pelko {

// The HTTP proxy the desktop session announces, as "http://host:port": taken from
// https_proxy, then http_proxy (either case, lower case first). An entry counts only with a
// host and a numeric port; the answer always uses the "http://" scheme. Absent otherwise.
// Used where the user's own proxy setting is empty.
std::optional<QString> systemProxy();
std::optional<QString> systemProxy(const QProcessEnvironment &environment);

} // namespace pelko
