#pragma once

#ifndef Q_MOC_RUN // moc cannot read the standard coroutine headers the latch uses
#include "PendingAnswer.h"
#endif
#include "async/Task.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <deque>

class QQmlEngine;
class QQuickWindow;
class QWindow;

namespace pelko {

struct AlertButton {
    enum class Role { Normal, Default, Cancel, Destructive };
    QString id;
    QString text;
    Role role = Role::Normal;
};

struct Alert {
    QString title;
    QString message;
    QList<AlertButton> buttons; // in the order shown; none gives one "好" button with the id "ok"
};

// Modal questions for coroutines: `co_await alerts.ask(alert)` shows a dark alert window over the
// active window and gives the id of the button the user chose. Escape and closing the window
// choose the cancel button (else the last one); Return the default one. One alert shows at a
// time, later ones wait their turn. Nothing spins a nested event loop: the asking coroutine is
// parked and resumes from the event loop. Main thread only.
//
// QML: `alerts.answer(id)` from the window; C++ tests may answer the same way.
class AlertPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the application")
    Q_PROPERTY(QString title READ title NOTIFY currentChanged)
    Q_PROPERTY(QString message READ message NOTIFY currentChanged)
    // [{id, text, role: "normal" | "default" | "cancel" | "destructive"}]
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY currentChanged)
    Q_PROPERTY(bool showing READ showing NOTIFY currentChanged)

public:
    explicit AlertPresenter(QQmlEngine &engine, QObject *parent = nullptr);
    ~AlertPresenter() override;

    // `over` is the window the alert belongs to; by default the focused window.
    Task<QString> ask(Alert alert, QWindow *over = nullptr);

    Q_INVOKABLE void answer(const QString &buttonId);
    // Escape or the window's close button.
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void accept(); // Return

    QString title() const;
    QString message() const;
    QVariantList buttons() const;
    bool showing() const { return !m_queue.empty(); }
    int waiting() const { return int(m_queue.size()); }
    QQuickWindow *window() const { return m_window; }

    static QString cancelId(const Alert &alert);
    static QString defaultId(const Alert &alert);

signals:
    void currentChanged();

private:
    struct Entry {
        Alert alert;
        QPointer<QWindow> over;
        PendingAnswer<QString> answer;
    };
    void showFront();

    QQmlEngine &m_engine;
    std::deque<Entry> m_queue; // the front one shows
    QPointer<QQuickWindow> m_window;
};

} // namespace pelko
