#pragma once

#include "sync/SyncStatus.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>

#include <functional>

namespace pelko {

class SyncServer;

// The sync popover's content for its view: which screen, its texts, one row per paired phone
// with its status line, and the one phone whose removal is being confirmed. Rebuilt every five
// seconds and whenever the sharing state changes; every choice goes to the server. Main thread.
class SyncPopoverModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("sync/SyncServer.h")
    Q_PROPERTY(pelko::SyncServer *server READ server WRITE setServer NOTIFY serverChanged)
    Q_PROPERTY(QString locale READ locale WRITE setLocale NOTIFY localeChanged)
    // "request", "off", "waiting", "devices" or "blocked".
    Q_PROPERTY(QString state READ state NOTIFY contentChanged)
    Q_PROPERTY(bool switchOn READ switchOn NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY contentChanged)
    Q_PROPERTY(QString note READ note NOTIFY contentChanged)
    Q_PROPERTY(QString instructionTitle READ instructionTitle CONSTANT)
    Q_PROPERTY(QString instructionDetail READ instructionDetail CONSTANT)
    Q_PROPERTY(QString blockedTitle READ blockedTitle CONSTANT)
    Q_PROPERTY(QString blockedDetail READ blockedDetail CONSTANT)
    Q_PROPERTY(QString openSettingsTitle READ openSettingsTitle CONSTANT)
    Q_PROPERTY(QString requestTitle READ requestTitle NOTIFY contentChanged)
    Q_PROPERTY(QString requestHint READ requestHint CONSTANT)
    Q_PROPERTY(QString requestCode READ requestCode NOTIFY contentChanged)
    Q_PROPERTY(QString requestNote READ requestNote CONSTANT)
    Q_PROPERTY(QString refuseTitle READ refuseTitle CONSTANT)
    Q_PROPERTY(QString allowTitle READ allowTitle CONSTANT)
    Q_PROPERTY(QString removeTitle READ removeTitle CONSTANT)
    Q_PROPERTY(QString cancelTitle READ cancelTitle CONSTANT)
    Q_PROPERTY(QString removeDetail READ removeDetail CONSTANT)
    // Each row: {id, name, statusLine, active, confirming, confirmTitle}.
    Q_PROPERTY(QVariantList devices READ devices NOTIFY contentChanged)

public:
    static constexpr int tickMilliseconds = 5000;

    explicit SyncPopoverModel(QObject *parent = nullptr);

    SyncServer *server() const { return m_server; }
    void setServer(SyncServer *server);
    void setClock(std::function<QDateTime()> clock);
    // An ICU locale name for the dates ("zh_CN"); the interface language by default.
    void setLocale(const QString &locale);
    QString locale() const { return m_locale; }

    QString state() const { return SyncPopover::stateName(m_state); }
    SyncPopover::State stateValue() const { return m_state; }
    bool switchOn() const { return m_state != SyncPopover::State::Off; }
    static QString title();
    QString subtitle() const;
    QString note() const;
    static QString instructionTitle();
    static QString instructionDetail();
    static QString blockedTitle();
    static QString blockedDetail();
    static QString openSettingsTitle();
    QString requestTitle() const;
    static QString requestHint();
    QString requestCode() const;
    static QString requestNote();
    static QString refuseTitle();
    static QString allowTitle();
    static QString removeTitle();
    static QString cancelTitle();
    static QString removeDetail();
    QVariantList devices() const { return m_shown.rows; }

    Q_INVOKABLE void setEnabled(bool on);
    Q_INVOKABLE void answer(bool accept);
    // "移除" on a row: asks first (one row at a time).
    Q_INVOKABLE void askRemove(const QString &id);
    Q_INVOKABLE void cancelRemove();
    // "移除" in the confirmation.
    Q_INVOKABLE void confirmRemove(const QString &id);
    // The desktop has no per-program local-network switch; nothing to open.
    Q_INVOKABLE void openSettings() {}

    // A tick: the content at the clock's time, announced only when something shown changed, so
    // that the rows (and a button being pressed) stay as they are between changes.
    void refresh();

signals:
    void serverChanged();
    void localeChanged();
    void contentChanged();

private:
    struct Shown {
        QString state;
        QString subtitle;
        QString requestTitle;
        QString requestCode;
        QVariantList rows;
        bool operator==(const Shown &) const = default;
    };
    QVariantList rowsOf() const;
    void publish();

    QPointer<SyncServer> m_server;
    std::function<QDateTime()> m_clock;
    QString m_locale;
    SyncPopover::State m_state = SyncPopover::State::Off;
    QList<SyncPopover::Device> m_devices;
    std::optional<QUuid> m_confirming;
    Shown m_shown;
    QTimer m_ticks;
};

} // namespace pelko
