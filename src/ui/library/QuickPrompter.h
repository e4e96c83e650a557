#pragma once

#include "LibraryPrompter.h"
#include "async/Latch.h"

#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <deque>
#include <memory>

namespace pelko {

// The prompts of the library window as an observable queue for the window's dialog
// component: it shows `current` and answers with `answer` or `choosePath`. Main thread.
class QuickPrompter : public QObject, public LibraryPrompter {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the library window model")
    Q_PROPERTY(bool active READ active NOTIFY currentChanged)
    Q_PROPERTY(QVariantMap current READ current NOTIFY currentChanged)
    Q_PROPERTY(QString kind READ kind NOTIFY currentChanged)
    Q_PROPERTY(QUrl startFolder READ startFolder NOTIFY currentChanged)
    Q_PROPERTY(QString proposedName READ proposedName NOTIFY currentChanged)

public:
    explicit QuickPrompter(QObject *parent = nullptr);
    ~QuickPrompter() override;

    Task<PromptAnswer> present(PromptRequest request) override;

    bool active() const { return !m_queue.empty(); }
    // kind ("alert", "question", "openFile", "openFolder", "saveFile"), style, title, message,
    // informative, buttons, buttonItems, defaultButton, firstIsDestructive, offersFeedback, prompt, startFolder (URL),
    // proposedName, nameFilters, and the save panel's labels.
    QVariantMap current() const;
    QString kind() const;
    QUrl startFolder() const;
    QString proposedName() const;

    Q_INVOKABLE void answer(int button);
    // Return in an alert or question: its first button, unless that one destroys something.
    Q_INVOKABLE void pressDefault();
    Q_INVOKABLE void choosePath(const QUrl &url);
    Q_INVOKABLE void dismiss(); // closed without a choice
    // The save panel: a name typed into a folder; a name with "/" or an empty one is refused.
    Q_INVOKABLE void saveInto(const QUrl &folder, const QString &name);
    Q_INVOKABLE bool isUsableName(const QString &name) const;
    Q_INVOKABLE QString folderText(const QUrl &folder) const;

signals:
    void currentChanged();
    // The user chose "反馈…" on a failure alert.
    void feedbackRequested(const QString &message, const QString &informative);

private:
    struct Pending {
        PromptRequest request;
        std::optional<PromptAnswer> answer;
        Latch answered;
    };
    void finish(PromptAnswer answer);

    std::deque<std::shared_ptr<Pending>> m_queue;
};

} // namespace pelko
