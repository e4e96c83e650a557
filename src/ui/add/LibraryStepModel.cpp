/*
 * Feeds the library step's views with one map built from the settings and the file system, and
 * passes their clicks on to the library actions or the settings. Every input that affects the map
 * ends in refresh(): new settings, a change signal from them, another existence check or a direct
 * call. refresh() rebuilds the whole map and announces it only when it differs. The actions do not
 * enter the map, so replacing them only emits servicesChanged.
 */
#include "LibraryStepModel.h"

#include "LibraryActions.h"
#include "platform/FileReveal.h"
#include "settings/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace pelko {

namespace {
// A helper named tr would be hidden inside the class by QObject::tr, which looks texts up under
// the class name instead of "Onboarding".
QString onboardingText(const char *text) { return QCoreApplication::translate("Onboarding", text); }
} // namespace

LibraryStepModel::LibraryStepModel(QObject *parent)
    : QObject(parent), m_exists([](const QString &path) { return QFileInfo::exists(path); })
{
}

AppSettings *LibraryStepModel::settings() const { return m_settings; }
LibraryActions *LibraryStepModel::actions() const { return m_actions; }

void LibraryStepModel::setSettings(AppSettings *settings)
{
    if (m_settings == settings)
        return;
    // Without this the previous settings object, if still alive, would go on triggering refreshes.
    for (const auto &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_settings = settings;
    if (settings) {
        for (auto signal : {&AppSettings::libraryPathChanged, &AppSettings::recentLibraryPathsChanged,
                            &AppSettings::hasCompletedOnboardingChanged})
            m_connections << connect(settings, signal, this, &LibraryStepModel::refresh);
    }
    emit servicesChanged();
    refresh();
}

void LibraryStepModel::setActions(LibraryActions *actions)
{
    if (m_actions == actions)
        return;
    m_actions = actions;
    emit servicesChanged();
}

void LibraryStepModel::setExists(LibraryStep::Exists exists)
{
    m_exists = std::move(exists);
    refresh();
}

void LibraryStepModel::newLibrary()
{
    if (m_actions)
        m_actions->newLibraryPanel(0);
}

void LibraryStepModel::openLibrary()
{
    if (m_actions)
        m_actions->openLibraryPanel(0);
}

// The folder is checked again at the click, because the row's "exists" dates from the last refresh
// and may be stale.
void LibraryStepModel::openRecent(const QString &path)
{
    if (m_actions && m_exists(path))
        m_actions->openLibrary(path, 0);
}

void LibraryStepModel::reveal(const QString &path)
{
    if (m_exists(path))
        revealInFileManager(path);
}

// Does not refresh by itself: the row leaves the view once the settings emit
// recentLibraryPathsChanged.
void LibraryStepModel::forget(const QString &path)
{
    if (m_settings)
        m_settings->forgetRecentLibrary(path);
}

void LibraryStepModel::refresh()
{
    // Without settings the map stays empty, so the views get no titles or rows.
    QVariantMap view;
    if (m_settings) {
        const auto missing =
            LibraryStep::missingLibrary(m_settings->libraryPath(), m_settings->hasCompletedOnboarding(), m_exists);
        QVariantList rows;
        for (const auto &row : LibraryStep::recentRows(m_settings->recentLibraryPaths(), m_exists, QDir::homePath()))
            rows << QVariantMap{{QStringLiteral("path"), row.path},
                                {QStringLiteral("name"), row.name},
                                {QStringLiteral("detail"), row.detail},
                                {QStringLiteral("systemImage"), row.systemImage},
                                {QStringLiteral("exists"), row.exists}};
        view = {
            {QStringLiteral("header"), LibraryStep::header(missing).toMap()},
            {QStringLiteral("newTitle"), onboardingText("新建资料库…")},
            {QStringLiteral("openTitle"), onboardingText("打开资料库…")},
            {QStringLiteral("recentCaption"), onboardingText("最近打开")},
            {QStringLiteral("revealTitle"), onboardingText("在文件管理器中显示")},
            {QStringLiteral("forgetTitle"), onboardingText("从列表中移除")},
            {QStringLiteral("rows"), rows},
        };
    }
    // Refreshing again with nothing changed emits no signal, so bindings on the view are not
    // evaluated again.
    if (view == m_view)
        return;
    m_view = view;
    emit viewChanged();
}

} // namespace pelko
