/*
 * Keeps the raw title, detail and kind of failure, and derives every shown, copied or reported
 * text from them on demand. Masking happens on the way out: here for the shown texts, in
 * FailureText for the clipboard and feedback. The title and detail properties themselves return
 * the unmasked input.
 */
#include "FailureDetailsModel.h"

#include "FailureText.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

namespace pelko {

void FailureDetailsModel::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit textsChanged();
}

void FailureDetailsModel::setDetail(const QString &detail)
{
    if (m_detail == detail)
        return;
    m_detail = detail;
    emit textsChanged();
}

void FailureDetailsModel::setIsOriginal(bool original)
{
    if (m_isOriginal == original)
        return;
    m_isOriginal = original;
    emit textsChanged();
}

QString FailureDetailsModel::shownTitle() const
{
    return maskSecrets(m_title);
}

QString FailureDetailsModel::shownDetail() const
{
    // Follows showsDetail(), so the text is empty exactly when the detail is to be hidden or masks
    // to nothing.
    return showsDetail() ? maskSecrets(m_detail) : QString();
}

bool FailureDetailsModel::showsDetail() const
{
    // Compares the raw texts, before masking, so two different messages that mask to the same text
    // still count as different.
    return !m_detail.isEmpty() && m_detail != m_title;
}

QString FailureDetailsModel::clipboardText() const
{
    // Passes the raw fields because the helper masks the joined text itself.
    return failureClipboardText(m_title, m_detail);
}

QString FailureDetailsModel::feedbackSource() const
{
    return m_isOriginal ? QStringLiteral("transcribeFailed") : QStringLiteral("translateFailed");
}

QStringList FailureDetailsModel::feedbackLines() const
{
    return failureFeedbackLines(m_isOriginal, m_title, m_detail);
}

QString FailureDetailsModel::feedbackTitle()
{
    return QCoreApplication::translate("Feedback", "反馈");
}

QString FailureDetailsModel::copyTitle()
{
    return QCoreApplication::translate("Player", "拷贝错误信息");
}

QString FailureDetailsModel::dismissTitle()
{
    return QCoreApplication::translate("Player", "忽略");
}

QString FailureDetailsModel::retryTitle()
{
    return QCoreApplication::translate("Player", "重试");
}

void FailureDetailsModel::copyError() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // Goes through clipboardText(), so what is copied matches the property and is masked as well.
    clipboard->setText(clipboardText());
}

} // namespace pelko
