#pragma once

#include <QNetworkProxy>
#include <QString>

#include <optional>

namespace pelko {

// The user's proxy setting (free text, used untrimmed) as a network proxy: a bare
// "host:port" reads as an HTTP proxy; a scheme beginning with "socks" (any case) gives a
// SOCKS 5 proxy, any other scheme an HTTP CONNECT proxy without TLS to the proxy. The text
// must parse with a host and a port (clamped to 0…65535); a user and password in it (the
// settings put the keyring's back in) become the proxy's credentials.
std::optional<QNetworkProxy> proxyConfiguration(const QString &setting);

} // namespace pelko
