#pragma once

#include <QObject>
#include <QString>

namespace pelko {

class KeychainStore;
class SecretWriter;

// The user name and password of the proxy, kept in the keyring item "proxy-credentials" as
// encoded user info ("user:password"), never in the settings file. Read once at start; a change
// goes to the keyring through the SecretWriter when one is set (off the main thread), else at
// once, throwing KeychainError when refused. Owned by AppSettings. Main thread.
class ProxyCredentials : public QObject {
    Q_OBJECT
public:
    static QString itemName() { return QStringLiteral("proxy-credentials"); }

    ProxyCredentials(KeychainStore &keychain, QObject *parent = nullptr);

    void load();
    // Encoded: "user:password", "user", or empty for none.
    QString userInfo() const { return m_userInfo; }
    QString user() const;
    void setUserInfo(const QString &encoded);

    void setSecretWriter(SecretWriter *writer) { m_writer = writer; }
    SecretWriter *secretWriter() const { return m_writer; }

signals:
    void changed();

private:
    KeychainStore &m_keychain;
    SecretWriter *m_writer = nullptr;
    QString m_userInfo;
};

} // namespace pelko
