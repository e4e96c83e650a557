#include "settings/ProxyCredentials.h"

#include "platform/KeychainStore.h"
#include "platform/SecretWriter.h"
#include "settings/ProxyText.h"

namespace pelko {

ProxyCredentials::ProxyCredentials(KeychainStore &keychain, QObject *parent) : QObject(parent), m_keychain(keychain) {}

void ProxyCredentials::load()
{
    m_userInfo = m_keychain.get(itemName()).value_or(QString());
}

QString ProxyCredentials::user() const
{
    return ProxyText::split(m_userInfo + QStringLiteral("@h")).user;
}

void ProxyCredentials::setUserInfo(const QString &encoded)
{
    if (encoded == m_userInfo)
        return;
    if (m_writer)
        m_writer->write(itemName(), encoded);
    else
        m_keychain.set(encoded, itemName()); // a refusal changes nothing
    m_userInfo = encoded;
    emit changed();
}

} // namespace pelko
