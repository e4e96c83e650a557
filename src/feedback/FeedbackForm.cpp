/*
 * Holds the state behind one feedback form: the typed text, the attachment choice and a phase from
 * which titles, notice and opacity are derived. send enters the Sending phase and gives copies of
 * the input to the coroutine sendReport, which reports back with a failure text or none. Success
 * leads to Sent and a timer that asks the view to close; failure leads to Failed, which offers a
 * retry and sending by mail. setPhase makes these changes and emits the signals that refresh the
 * view.
 */
#include "feedback/FeedbackForm.h"

#include "platform/UsageEvents.h"
#include "settings/UserDefaults.h"

#include <QCoreApplication>
#include <QPointer>

namespace pelko {

namespace {

const QString emailKey = QStringLiteral("feedbackEmail");

QString feedbackText(const char *text) { return QCoreApplication::translate("Feedback", text); }

// Unlike QString::trimmed, this removes only spaces and tabs, so a line break at either end stays.
QString trimSpacesAndTabs(QString text)
{
    while (!text.isEmpty() && (text.front() == QLatin1Char(' ') || text.front() == QLatin1Char('\t')))
        text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == QLatin1Char(' ') || text.back() == QLatin1Char('\t')))
        text.chop(1);
    return text;
}

// The sender's report of one form, carried by value so that it finishes after the form closed.
Task<> sendReport(QPointer<FeedbackForm> form, FeedbackServices services, QString message, QString email,
                  FeedbackContext context, bool includeContext,
                  std::function<void(FeedbackForm &, std::optional<QString>)> done)
{
    std::optional<QString> failure;
    try {
        // An AppError is caught ahead of other exceptions so that its wording for users is shown.
        // Either way the failure becomes text, and the code below still runs.
        co_await FeedbackSender::send(services.endpoint, message, email, context, includeContext);
    } catch (const AppError &error) {
        failure = error.userMessage();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Counted before the form is looked at, so a report that went out after its form closed is
    // counted too. The event says whether an email was given, not which one.
    if (!failure && services.usage) {
        services.usage->capture(QStringLiteral("feedback_sent"),
                                {{"source", context.sourceText()},
                                 {"with_attachment", includeContext},
                                 {"with_email", !email.isEmpty()}});
    }
    // The QPointer turns null when the form is deleted during the wait; the result then has
    // nowhere to go and is dropped.
    if (form)
        done(*form, failure);
}

} // namespace

FeedbackForm::FeedbackForm(FeedbackContext context, FeedbackServices services, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_services(std::move(services))
{
    // Starts with the address that setEmail stored from an earlier form; without defaults the
    // field starts empty.
    if (m_services.defaults)
        m_email = m_services.defaults->string(emailKey).value_or(QString());
    m_thanks.setSingleShot(true);
    m_thanks.setInterval(thanksMilliseconds);
    connect(&m_thanks, &QTimer::timeout, this, &FeedbackForm::closeRequested);
}

QString FeedbackForm::title() const
{
    return isGeneral() ? feedbackText("写给开发者") : feedbackText("反馈这个问题");
}

QString FeedbackForm::subtitle() const
{
    return isGeneral() ? feedbackText("问题、建议、想要的功能都可以") : feedbackText("直接发给开发者，每一条都会看");
}

QString FeedbackForm::placeholder() const
{
    return isGeneral() ? feedbackText("想说什么？") : feedbackText("发生了什么？你原本想做什么？");
}

QString FeedbackForm::attachmentLabel() { return feedbackText("会一起发送"); }
QString FeedbackForm::emailPlaceholder() { return feedbackText("邮箱（选填，想收到回复就留一个）"); }
QString FeedbackForm::cancelTitle() { return feedbackText("取消"); }
QString FeedbackForm::thanksTitle() { return feedbackText("收到了，谢谢"); }
QString FeedbackForm::okTitle() { return feedbackText("好"); }

void FeedbackForm::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
    emit stateChanged();
}

void FeedbackForm::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    // Stored at each change and exactly as typed, so the address is kept even if the form is never
    // sent. Trimming happens in send.
    if (m_services.defaults)
        m_services.defaults->setValue(emailKey, email);
    emit emailChanged();
}

void FeedbackForm::setIncludesAttachment(bool include)
{
    // Locked while sending, because sendReport already holds its copy of the choice and the form
    // would show something other than what is sent.
    if (m_includesAttachment == include || m_phase == Phase::Sending)
        return;
    m_includesAttachment = include;
    emit includesAttachmentChanged();
}

QString FeedbackForm::attachmentToggleTitle() const
{
    return m_includesAttachment ? feedbackText("不附带") : feedbackText("附带");
}

QStringList FeedbackForm::attachmentLines() const
{
    // Turning the attachment off removes the context's lines only; the app info line is listed in
    // both cases.
    QStringList lines = m_includesAttachment ? m_context.lines : QStringList();
    lines << FeedbackSender::appInfoLine();
    return lines;
}

bool FeedbackForm::canSend() const
{
    return !m_message.trimmed().isEmpty() && inputsEnabled();
}

double FeedbackForm::sendOpacity() const
{
    // The empty message is tested first, so it gives 0.4 in every phase, even Sending.
    if (m_message.trimmed().isEmpty())
        return 0.4;
    return m_phase == Phase::Sending ? 0.7 : 1.0;
}

QString FeedbackForm::sendTitle() const
{
    switch (m_phase) {
    case Phase::Sending: return feedbackText("发送中…");
    case Phase::Failed: return feedbackText("重试");
    default: return feedbackText("发送");
    }
}

QString FeedbackForm::notice() const
{
    // The mail notice goes before the failure notice, because it answers the user's latest step:
    // trying mail after a failed send.
    if (!m_mailNotice.isEmpty())
        return m_mailNotice;
    if (m_phase != Phase::Failed)
        return {};
    return feedbackText("没发出去：%1写的内容还在。").arg(m_failureText);
}

QString FeedbackForm::sideLinkTitle() const
{
    return m_phase == Phase::Failed ? feedbackText("改用邮件发送") : feedbackText("或者来 Discord 聊");
}

QString FeedbackForm::replyLine() const
{
    return m_email.isEmpty() ? QString() : feedbackText("回复会发到 %1").arg(m_email);
}

void FeedbackForm::shown()
{
    // exchange sets the flag and returns its old value, so feedback_opened is captured once per
    // form however often the view calls this.
    if (std::exchange(m_shown, true))
        return;
    if (m_services.usage)
        m_services.usage->capture(QStringLiteral("feedback_opened"), {{"source", source()}});
}

void FeedbackForm::send()
{
    // The same two conditions as canSend, checked again here, so a call that does not come from
    // the enabled button cannot send a blank message.
    const QString message = m_message.trimmed();
    if (message.isEmpty() || !inputsEnabled())
        return;
    // Set before sendReport starts, so that Sending can never overwrite the result the callback
    // sets.
    setPhase(Phase::Sending);
    sendReport(QPointer(this), m_services, message, trimSpacesAndTabs(m_email), m_context, m_includesAttachment,
               [](FeedbackForm &form, std::optional<QString> failure) {
                   if (!failure) {
                       form.setPhase(Phase::Sent);
                       form.m_thanks.start();
                       return;
                   }
                   QString text = *failure;
                   // The notice puts its next sentence directly behind this text, so it has to end
                   // in a full stop: "timeout" becomes "timeout。", while text already ending in 。
                   // or a period stays as it is.
                   if (!text.endsWith(QStringLiteral("。")) && !text.endsWith(QLatin1Char('.')))
                       text += QStringLiteral("。");
                   form.setPhase(Phase::Failed, text);
               });
}

void FeedbackForm::runSideLink()
{
    if (m_phase == Phase::Failed)
        useMail();
    else
        openChat();
}

void FeedbackForm::useMail()
{
    const QUrl link = FeedbackSender::mailURL(m_message.trimmed(), m_context, m_includesAttachment);
    // A missing openLink function is treated like a missing mail program: the form stays open and
    // shows the support address.
    if (m_services.openLink && m_services.openLink(link)) {
        emit closeRequested();
        return;
    }
    // Without a mail program the form stays, with everything the user wrote.
    m_mailNotice = feedbackText("没有找到邮件程序。可以把内容发到 %1。").arg(FeedbackSender::supportMailAddress());
    emit noticeChanged();
}

void FeedbackForm::openChat()
{
    if (m_services.openLink && m_services.chatURL.isValid())
        m_services.openLink(m_services.chatURL);
}

void FeedbackForm::setPhase(Phase phase, QString failure)
{
    // A second failure with a different text still passes, because the text is compared along with
    // the phase.
    if (m_phase == phase && m_failureText == failure)
        return;
    m_phase = phase;
    m_failureText = std::move(failure);
    // A retry passes through Sending and so clears the hint about the missing mail program;
    // otherwise it would go on hiding the failure notice.
    if (phase != Phase::Failed)
        m_mailNotice.clear();
    emit phaseChanged();
    emit stateChanged();
    emit noticeChanged();
}

} // namespace pelko
