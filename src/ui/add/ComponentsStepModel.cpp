#include "ComponentsStepModel.h"

#include "platform/UsageEvents.h"
#include "process/ToolManager.h"
#include "settings/AppSettings.h"
#include "shell/AppNavigation.h"

namespace pelko {

namespace {
QString kindName(ComponentsStep::StatusLabel::Kind kind)
{
    using Kind = ComponentsStep::StatusLabel::Kind;
    switch (kind) {
    case Kind::size: return QStringLiteral("size");
    case Kind::progress: return QStringLiteral("progress");
    case Kind::failed: return QStringLiteral("failed");
    case Kind::ready: return QStringLiteral("ready");
    case Kind::checking: return QStringLiteral("checking");
    }
    return {};
}

QString footerName(ComponentsStep::Footer footer)
{
    switch (footer) {
    case ComponentsStep::Footer::none: return QStringLiteral("none");
    case ComponentsStep::Footer::skipLink: return QStringLiteral("skipLink");
    case ComponentsStep::Footer::backgroundNote: return QStringLiteral("backgroundNote");
    }
    return {};
}
} // namespace

QObject *ComponentsStepModel::toolsObject() const { return m_tools; }
QObject *ComponentsStepModel::settingsObject() const { return m_settings; }
QObject *ComponentsStepModel::navigationObject() const { return m_navigation; }

void ComponentsStepModel::setToolsObject(QObject *object)
{
    auto *tools = qobject_cast<ToolManager *>(object);
    if (m_tools == tools)
        return;
    disconnect(m_statusConnection);
    m_tools = tools;
    if (tools)
        m_statusConnection = connect(tools, &ToolManager::statusChanged, this, &ComponentsStepModel::refresh);
    emit servicesChanged();
    refresh();
}

void ComponentsStepModel::setSettingsObject(QObject *object)
{
    auto *settings = qobject_cast<AppSettings *>(object);
    if (m_settings == settings)
        return;
    m_settings = settings;
    emit servicesChanged();
}

void ComponentsStepModel::setNavigationObject(QObject *object)
{
    auto *navigation = qobject_cast<AppNavigation *>(object);
    if (m_navigation == navigation)
        return;
    m_navigation = navigation;
    emit servicesChanged();
}

void ComponentsStepModel::activatePrimary()
{
    if (m_view.value(QStringLiteral("primaryDownloads")).toBool())
        installMissing();
    else
        finish();
}

void ComponentsStepModel::installMissing()
{
    if (!m_tools)
        return;
    m_hasStarted = true;
    ComponentsStep::installMissing(*m_tools);
    refresh();
}

void ComponentsStepModel::retry(int raw)
{
    if (!m_tools || raw < 0 || raw > int(ExternalTool::QuickJS))
        return;
    ComponentsStep::retry(*m_tools, ExternalTool(raw));
}

bool ComponentsStepModel::finish()
{
    if (!m_tools || !m_settings || !m_navigation)
        return false;
    return ComponentsStep::finish(*m_tools, *m_navigation, *m_settings, m_usage ? *m_usage : UsageEvents::none());
}

void ComponentsStepModel::setShown(bool shown)
{
    m_check.cancel();
    m_check = {};
    if (!shown || !m_tools)
        return;
    m_check = TaskHandle<>::spawn([tools = m_tools](CancelToken token) -> Task<> {
        // The statuses arrive through statusChanged; the step only starts the check.
        if (tools && !token.isCancelled())
            co_await tools->prepareTools();
    });
}

void ComponentsStepModel::refresh()
{
    QVariantMap view;
    if (m_tools) {
        const ComponentsStep::Page page =
            ComponentsStep::page([tools = m_tools.data()](ExternalTool tool) { return tools->status(tool); }, m_hasStarted);
        QVariantList rows;
        for (const ComponentsStep::Row &row : page.rows)
            rows.append(QVariantMap{
                {QStringLiteral("tool"), int(row.tool)},
                {QStringLiteral("systemImage"), row.systemImage},
                {QStringLiteral("title"), row.title},
                {QStringLiteral("caption"), row.caption},
                {QStringLiteral("failure"), row.failure},
                {QStringLiteral("status"), kindName(row.status.kind)},
                {QStringLiteral("progress"), row.status.progress ? QVariant(*row.status.progress) : QVariant()},
                {QStringLiteral("statusText"), row.status.text},
            });
        view = {
            {QStringLiteral("rows"), rows},
            {QStringLiteral("subtitle"), page.subtitle},
            {QStringLiteral("happy"), page.allInstalled},
            {QStringLiteral("busy"), page.isBusy},
            {QStringLiteral("primaryTitle"), page.primaryTitle},
            {QStringLiteral("primaryDownloads"), page.primaryDownloads},
            {QStringLiteral("primaryEnabled"), page.primaryEnabled},
            {QStringLiteral("footer"), footerName(page.footer)},
            {QStringLiteral("footerText"), page.footerText},
        };
    }
    if (view == m_view)
        return;
    m_view = view;
    emit viewChanged();
}

} // namespace pelko
