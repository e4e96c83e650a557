#pragma once

#include <QString>

namespace pelko {

// The proxy setting as the user writes it, "[scheme://][user[:password]@]host:port", split into
// what the settings file keeps (everything but the user info) and what the keyring keeps (the
// user info, percent-encoded as in a URL, so that ':' and '@' inside a name or password survive).
struct ProxyText {
    QString address;  // the text without "user:password@"
    QString userInfo; // "user:password", "user" or empty; encoded
    QString user;     // decoded
    QString password; // decoded

    static ProxyText split(const QString &text);
    // Puts encoded user info back in front of the host; an empty one leaves the address as is.
    static QString join(const QString &address, const QString &userInfo);
    // The encoded user info of a name alone, or of a name and password.
    static QString encodeUserInfo(const QString &user, const QString &password = {});
};

} // namespace pelko
