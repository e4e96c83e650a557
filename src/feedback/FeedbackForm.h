#pragma once

#include "feedback/FeedbackContext.h"
#include "feedback/FeedbackSender.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace pelko {

class UsageEvents;
class UserDefaults;

// What a feedback form needs of the program: where reports go, where the reply address is
// kept, where its usage events go, and how a link is handed to the desktop.
struct FeedbackServices {
    FeedbackSender::Endpoint endpoint;
    UserDefaults *defaults = nullptr; // null: the address is kept for the run only
    UsageEvents *usage = nullptr;     // null: no events
    std::function<bool(const QUrl &)> openLink; // false when nothing could open it
    QUrl chatURL;
};

// The state of one feedback form, shown in a popover or a sheet: the message, the reply
// address (kept under "feedbackEmail"), whether the context lines go along, and the phase from
// editing to sent. Every text the form shows comes from here. Main thread.
class FeedbackForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString source READ source CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(QString attachmentLabel READ attachmentLabel CONSTANT)
    Q_PROPERTY(QString emailPlaceholder READ emailPlaceholder CONSTANT)
    Q_PROPERTY(QString cancelTitle READ cancelTitle CONSTANT)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(bool includesAttachment READ includesAttachment WRITE setIncludesAttachment NOTIFY includesAttachmentChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool showsAttachmentToggle READ showsAttachmentToggle CONSTANT)
    Q_PROPERTY(QString attachmentToggleTitle READ attachmentToggleTitle NOTIFY includesAttachmentChanged)
    Q_PROPERTY(QStringList attachmentLines READ attachmentLines NOTIFY includesAttachmentChanged)
    Q_PROPERTY(bool showsPlaceholder READ showsPlaceholder NOTIFY messageChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY stateChanged)
    Q_PROPERTY(double sendOpacity READ sendOpacity NOTIFY stateChanged)
    Q_PROPERTY(QString sendTitle READ sendTitle NOTIFY phaseChanged)
    Q_PROPERTY(bool inputsEnabled READ inputsEnabled NOTIFY phaseChanged)
    // "没发出去：…写的内容还在。" while failed, or why the mail program did not open; else empty.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(QString sideLinkTitle READ sideLinkTitle NOTIFY phaseChanged)
    Q_PROPERTY(QString thanksTitle READ thanksTitle CONSTANT)
    Q_PROPERTY(QString replyLine READ replyLine NOTIFY emailChanged)
    Q_PROPERTY(QString okTitle READ okTitle CONSTANT)

public:
    enum class Phase { Editing, Sending, Sent, Failed };
    Q_ENUM(Phase)

    // How long the thank-you face stays before the form closes itself.
    static constexpr int thanksMilliseconds = 1500;

    FeedbackForm(FeedbackContext context, FeedbackServices services, QObject *parent = nullptr);

    const FeedbackContext &context() const { return m_context; }
    QString source() const { return m_context.sourceText(); }
    QString title() const;
    QString subtitle() const;
    QString placeholder() const;
    static QString attachmentLabel();
    static QString emailPlaceholder();
    static QString cancelTitle();
    static QString thanksTitle();
    static QString okTitle();
    QString message() const { return m_message; }
    void setMessage(const QString &message);
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    bool includesAttachment() const { return m_includesAttachment; }
    void setIncludesAttachment(bool include);
    Phase phase() const { return m_phase; }
    QString failureText() const { return m_failureText; }
    bool showsAttachmentToggle() const { return !m_context.lines.isEmpty(); }
    QString attachmentToggleTitle() const;
    QStringList attachmentLines() const;
    bool showsPlaceholder() const { return m_message.isEmpty(); }
    bool canSend() const;
    double sendOpacity() const;
    QString sendTitle() const;
    // Only while the form is being written: not while sending, nor on the thank-you face.
    bool inputsEnabled() const { return m_phase == Phase::Editing || m_phase == Phase::Failed; }
    QString notice() const;
    QString sideLinkTitle() const;
    QString replyLine() const;

    // The form is on screen: records "feedback_opened" once.
    Q_INVOKABLE void shown();
    Q_INVOKABLE void toggleAttachment() { setIncludesAttachment(!m_includesAttachment); }
    // The send button and Ctrl+Return; does nothing without a message, while sending, or once
    // the report went out.
    Q_INVOKABLE void send();
    // The left link: the mail fallback while failed, the community chat otherwise.
    Q_INVOKABLE void runSideLink();
    Q_INVOKABLE void useMail();
    Q_INVOKABLE void openChat();
    // "取消", Escape, "好": the form asks to be closed.
    Q_INVOKABLE void close() { emit closeRequested(); }

signals:
    void messageChanged();
    void emailChanged();
    void includesAttachmentChanged();
    void phaseChanged();
    void stateChanged();
    void noticeChanged();
    // Whatever shows the form closes it; the form's state goes with it.
    void closeRequested();

private:
    void setPhase(Phase phase, QString failure = {});
    bool isGeneral() const { return m_context.source == FeedbackContext::Source::General; }

    FeedbackContext m_context;
    FeedbackServices m_services;
    QString m_message;
    QString m_email;
    bool m_includesAttachment = true;
    Phase m_phase = Phase::Editing;
    QString m_failureText;
    QString m_mailNotice;
    bool m_shown = false;
    QTimer m_thanks;
};

} // namespace pelko
