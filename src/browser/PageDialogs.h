#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace pelko {

// Something a page asks of the user beyond showing itself: one of its script's questions
// (alert, confirm, prompt, the question before it is left) or an HTTP sign-in for its site or
// for the proxy. `answer` is called once: whether the user confirmed, then the text typed (a
// prompt's answer, a user name) and the password.
struct PageDialogRequest {
    enum class Kind { Alert, Confirm, Prompt, Leave, SignIn, ProxySignIn };
    using Answer = std::function<void(bool accepted, const QString &text, const QString &password)>;

    Kind kind = Kind::Alert;
    QUrl origin;          // the page that asks (its host is named)
    QString message;      // the script's text
    QString defaultText;  // a prompt's
    QString host;         // a sign-in's site or proxy
    QString realm;
    Answer answer;

    bool isSignIn() const { return kind == Kind::SignIn || kind == Kind::ProxySignIn; }
};

// The questions of the page shown, one at a time over the page, as the program's own sheets;
// the others wait their turn. From a page's second script question on, the user may silence
// its script questions: until the page is left they are answered at once as cancelled (a
// question before leaving as "leave", so that the page never holds its tab). A sign-in asked
// again for the same site and realm after an answer says that the answer was wrong. Main thread.
class PageDialogs : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // "alert", "confirm", "prompt", "leave" or "signIn"; empty while none shows.
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString defaultText READ defaultText NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    // Empty for an alert, which has one button.
    Q_PROPERTY(QString cancelText READ cancelText NOTIFY changed)
    // A sign-in asked again after a wrong answer; empty otherwise.
    Q_PROPERTY(QString retryNote READ retryNote NOTIFY changed)
    Q_PROPERTY(bool offersSilence READ offersSilence NOTIFY changed)
    Q_PROPERTY(QString silenceText READ silenceText CONSTANT)
    Q_PROPERTY(QString nameLabel READ nameLabel CONSTANT)
    Q_PROPERTY(QString passwordLabel READ passwordLabel CONSTANT)
    // Bumped for every question shown, so that the sheet starts afresh for the next.
    Q_PROPERTY(int serial READ serial NOTIFY changed)

public:
    using QObject::QObject;
    ~PageDialogs() override;

    // Shows the question, or queues it behind the one showing, or answers it at once when
    // the page's questions are silenced.
    void ask(PageDialogRequest request);
    // The page was left for `next` (another document loads) or for nothing (the view went):
    // every question still open is answered as cancelled and silence ends. A left page of
    // another site may still be running its script while it goes: its questions are answered
    // unseen until a page of its site loads again.
    void pageLeft(const QUrl &next = {});
    // Answers the question shown as cancelled, as when the user turns to the toolbar to leave;
    // a question before leaving is answered "leave". True when one was showing.
    bool dismissForNavigation();

    bool shown() const { return !m_queue.isEmpty(); }
    QString kind() const;
    QString title() const;
    QString message() const;
    QString defaultText() const;
    QString confirmText() const;
    QString cancelText() const;
    QString retryNote() const;
    bool offersSilence() const;
    QString silenceText() const;
    QString nameLabel() const;
    QString passwordLabel() const;
    int serial() const { return m_serial; }
    bool silenced() const { return m_silenced; }

    Q_INVOKABLE void accept(const QString &text, const QString &password, bool silence);
    Q_INVOKABLE void cancel(bool silence);

signals:
    void changed();

private:
    struct Shown {
        PageDialogRequest request;
        int scriptNumber = 0; // the page's how-many-th script question, 0 for a sign-in
        bool isRetry = false;
    };
    void answerFront(bool accepted, const QString &text, const QString &password, bool silence);
    static void answerSilenced(PageDialogRequest &request);
    static bool offersSilenceFor(const Shown &entry);
    const PageDialogRequest *front() const { return m_queue.isEmpty() ? nullptr : &m_queue.first().request; }

    static QString siteOf(const QUrl &url);

    QList<Shown> m_queue;
    QString m_currentSite;
    QSet<QString> m_leftSites;
    int m_scriptQuestions = 0;
    bool m_silenced = false;
    int m_serial = 0;
    // The last sign-in answered with a name: the same one asked again means it was wrong.
    std::optional<std::pair<QString, QString>> m_answeredSignIn;
};

} // namespace pelko
