#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace pelko {

// The base of every failure a user can meet. `userMessage` is Chinese and shown as is;
// `reasonCode` is the short code counted for usage analytics ("network", "login_required");
// `detail` is for developers only. Areas derive their typed errors from it.
class AppError : public std::exception {
public:
    explicit AppError(QString userMessage, QString reasonCode = {}, QString detail = {})
        : m_userMessage(std::move(userMessage)), m_reasonCode(std::move(reasonCode)),
          m_detail(std::move(detail)), m_what(m_userMessage.toUtf8())
    {
    }

    const QString &userMessage() const { return m_userMessage; }
    const QString &reasonCode() const { return m_reasonCode; }
    const QString &detail() const { return m_detail; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_userMessage;
    QString m_reasonCode;
    QString m_detail;
    QByteArray m_what;
};

} // namespace pelko
