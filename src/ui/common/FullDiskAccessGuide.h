#pragma once

#include "online/DownloadChoices.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QQuickWindow;

namespace pelko {

// Whether the guide may say "已授权": only a successful listing of the browser's profile folder
// counts (and the browser "none", which has nothing to read); a refusal, a missing folder or any
// other error keeps the guide waiting.
enum class BrowserDataAccess { Readable, Refused, Unavailable };
BrowserDataAccess browserDataAccess(CookieBrowser browser);

// What the guide shows; a fresh one per presentation.
class GuideState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the guide")
    Q_PROPERTY(bool granted READ granted NOTIFY grantedChanged)
    Q_PROPERTY(QString browserName READ browserName CONSTANT)
    // The profile folder the program cannot read, "~/" for the home folder.
    Q_PROPERTY(QString folder READ folder CONSTANT)
    Q_PROPERTY(QString headline READ headline NOTIFY grantedChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY grantedChanged)
public:
    GuideState(QString browserName, QString folder, QObject *parent = nullptr);
    bool granted() const { return m_granted; }
    void grant();
    QString browserName() const { return m_browserName; }
    QString folder() const { return m_folder; }
    QString headline() const;
    QString detail() const;
signals:
    void grantedChanged();
private:
    QString m_browserName;
    QString m_folder;
    bool m_granted = false;
};

// The floating guide to the browser-data permission (the browser's profile folder exists but
// cannot be read; the user opens it to reading, there is no system switch): it checks the chosen browser's profile
// folder once a second, turns into a confirmation when the folder can be read, runs the caller's
// action once and closes itself 1.6 s later. The delayed close carries the presentation's
// generation, so it never closes a guide presented after it. One guide at a time. Main thread.
class FullDiskAccessGuide : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the application")
public:
    using AccessCheck = std::function<BrowserDataAccess(CookieBrowser)>;
    static constexpr int pollIntervalMs = 1000;
    static constexpr int closeDelayMs = 1600;

    // `engine` may be null: the guide then runs without a window (tests of its timing).
    explicit FullDiskAccessGuide(QQmlEngine *engine, AccessCheck check = browserDataAccess, QObject *parent = nullptr);
    explicit FullDiskAccessGuide(QObject *parent = nullptr) : FullDiskAccessGuide(nullptr, browserDataAccess, parent) {}
    ~FullDiskAccessGuide() override;

    void present(CookieBrowser browser, std::function<void()> onGranted = {});
    Q_INVOKABLE void dismiss();

    bool isShown() const { return m_state != nullptr; }
    GuideState *state() const { return m_state; }
    QQuickWindow *window() const { return m_window; }

signals:
    void shownChanged();

private:
    void poll();

    QQmlEngine *m_engine;
    AccessCheck m_check;
    QTimer m_timer;
    QPointer<GuideState> m_state;
    QPointer<QQuickWindow> m_window;
    CookieBrowser m_browser = CookieBrowser::None;
    std::function<void()> m_onGranted;
    quint64 m_generation = 0;
};

} // namespace pelko
