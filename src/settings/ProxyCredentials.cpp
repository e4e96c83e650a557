/*
 * Caches the encoded proxy login and passes changes on to the keyring.
 */
#include "settings/ProxyCredentials.h"

#include "platform/KeychainStore.h"
#include "platform/SecretWriter.h"

#include <QUrl>

namespace pelko {

ProxyCredentials::ProxyCredentials(KeychainStore &keychain, QObject *parent) : QObject(parent), m_keychain(keychain) {}

void ProxyCredentials::load()
{
    m_userInfo = m_keychain.get(itemName()).value_or(QString());
}

QString ProxyCredentials::user() const
{
    // A colon inside the name is stored as %3A, so splitting comes before decoding.
    return QUrl::fromPercentEncoding(m_userInfo.section(QLatin1Char(':'), 0, 0).toUtf8());
}

void ProxyCredentials::setUserInfo(const QString &encoded)
{
    if (encoded == m_userInfo)
        return;
    // Comes before the assignment: if set() throws, the cached value stays and changed() is not
    // emitted.
    if (m_writer)
        m_writer->write(itemName(), encoded);
    else
        m_keychain.set(encoded, itemName()); // a refusal changes nothing
    m_userInfo = encoded;
    emit changed();
}

} // namespace pelko
