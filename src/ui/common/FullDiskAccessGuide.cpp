/*
 * Tests whether a browser's profile folder can be listed, and shows a guide window while it
 * cannot. present() replaces the current guide with a new state and window and starts the timer;
 * poll() repeats the check until it succeeds, then flips the state, runs the stored action and
 * schedules dismiss(). The state pointer doubles as the mark that a guide is shown.
 */
#include "FullDiskAccessGuide.h"

#include "common/TextFormat.h"
#include "online/CookieBrowserAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

#include <dirent.h>

namespace pelko {
namespace {
Q_LOGGING_CATEGORY(lcGuide, "pelko.ui.guide")
}

BrowserDataAccess browserDataAccess(CookieBrowser browser)
{
    if (browser == CookieBrowser::None)
        return BrowserDataAccess::Readable;
    const QString folder = CookieBrowserAccess::profileFolder(browser, QDir::homePath());
    if (folder.isEmpty())
        return BrowserDataAccess::Unavailable;
    const QByteArray path = QFile::encodeName(folder);
    // The folder is really opened instead of its permission bits being inspected, so the answer is
    // the system's own.
    if (DIR *dir = ::opendir(path.constData())) {
        ::closedir(dir);
        return BrowserDataAccess::Readable;
    }
    // errno still belongs to the failed opendir() here; a call put in between could overwrite it.
    // A missing folder gives ENOENT, hence Unavailable.
    return errno == EACCES || errno == EPERM ? BrowserDataAccess::Refused : BrowserDataAccess::Unavailable;
}

GuideState::GuideState(QString browserName, QString folder, QObject *parent)
    : QObject(parent), m_browserName(std::move(browserName)), m_folder(std::move(folder))
{
}

void GuideState::grant()
{
    if (m_granted)
        return;
    m_granted = true;
    emit grantedChanged();
}

QString GuideState::headline() const
{
    return m_granted ? QCoreApplication::translate("App", "已授权")
                     : QCoreApplication::translate("App", "Pelko 无法读取 %1 的资料文件夹").arg(m_browserName);
}

QString GuideState::detail() const
{
    return m_granted ? QCoreApplication::translate("App", "现在可以使用 %1 的登录信息下载了。").arg(m_browserName)
                     : QCoreApplication::translate("App", "没有读取 %1 的权限。在文件管理器的属性中给自己放开这个文件夹的读取权限，这里会自动生效。")
                           .arg(m_folder);
}

FullDiskAccessGuide::FullDiskAccessGuide(QQmlEngine *engine, AccessCheck check, QObject *parent)
    : QObject(parent), m_engine(engine), m_check(std::move(check))
{
    m_timer.setInterval(pollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &FullDiskAccessGuide::poll);
}

FullDiskAccessGuide::~FullDiskAccessGuide()
{
    dismiss();
}

void FullDiskAccessGuide::present(CookieBrowser browser, std::function<void()> onGranted)
{
    // Drops an earlier guide together with its action, which then never runs.
    dismiss();
    // From here on, a delayed close left over from an earlier guide no longer matches.
    ++m_generation;
    m_browser = browser;
    m_onGranted = std::move(onGranted);
    m_state = new GuideState(cookieBrowserDisplayName(browser),
                             abbreviateHomePath(CookieBrowserAccess::profileFolder(browser, QDir::homePath())), this);
    if (m_engine) {
        QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/Pelko/Ui/common/FullDiskAccessGuideWindow.qml")));
        QObject *made = component.createWithInitialProperties(
            {{QStringLiteral("state"), QVariant::fromValue<QObject *>(m_state)},
             {QStringLiteral("guide"), QVariant::fromValue<QObject *>(this)}},
            m_engine->rootContext());
        m_window = qobject_cast<QQuickWindow *>(made);
        if (m_window) {
            // Keeps the QML engine's garbage collector from deleting the window; dismiss() does
            // that.
            QQmlEngine::setObjectOwnership(m_window, QQmlEngine::CppOwnership);
            m_state->setParent(m_window); // goes with its window, never before it
            // At the bottom centre of the screen, 80 above its lower edge.
            if (QScreen *screen = QGuiApplication::primaryScreen()) {
                const QRect area = screen->availableGeometry();
                m_window->setPosition(area.center().x() - m_window->width() / 2, area.bottom() - 80 - m_window->height());
            }
            m_window->show();
        } else {
            qCWarning(lcGuide).noquote() << "the guide's window cannot be made:" << component.errorString();
            // Null if creation failed, otherwise an object that is no window. The state stays this
            // guide's child, and polling goes on without a window.
            delete made;
        }
    }
    // The first check comes one interval later, not at once.
    m_timer.start();
    emit shownChanged();
}

void FullDiskAccessGuide::dismiss()
{
    m_timer.stop();
    const bool wasShown = m_state != nullptr;
    // The state is the window's child and is deleted with it; only without a window does it need
    // its own deletion.
    if (m_window) {
        m_window->hide();
        m_window->deleteLater();
    } else if (m_state) {
        m_state->deleteLater();
    }
    // deleteLater() acts only back in the event loop, so the pointers are cleared by hand for
    // isShown() to be false when the signal goes out.
    m_window = nullptr;
    m_state = nullptr;
    m_onGranted = nullptr;
    if (wasShown)
        emit shownChanged();
}

void FullDiskAccessGuide::poll()
{
    // The timer runs on until dismiss(); ticks after the grant end here.
    if (!m_state || m_state->granted())
        return;
    if (m_check(m_browser) != BrowserDataAccess::Readable)
        return;
    // Taken first: the caller's action may present another guide, which this close must spare.
    const quint64 generation = m_generation;
    m_state->grant();
    // Moved out before the call, so a dismiss() or present() inside the action cannot destroy the
    // function while it runs.
    if (auto granted = std::exchange(m_onGranted, nullptr))
        granted();
    QTimer::singleShot(closeDelayMs, this, [this, generation] {
        // The state is null if the guide was dismissed during the delay.
        if (generation == m_generation && m_state)
            dismiss();
    });
}

} // namespace pelko
