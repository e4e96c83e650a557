/*
 * Packs the components step into one map for QML and hands button presses to the functions of
 * ComponentsStep. refresh() rebuilds the whole map when the tool manager is replaced, a status
 * changes or an install is requested. The button actions do nothing until the tool manager is set,
 * and finish() needs the settings and navigation as well. The services are set from outside in any
 * order and are not owned here.
 */
#include "ComponentsStepModel.h"

#include "OnboardingMetrics.h"
#include "platform/UsageEvents.h"
#include "feedback/FeedbackCenter.h"
#include "process/ToolManager.h"
#include "settings/AppSettings.h"
#include "shell/AppNavigation.h"
#include "shell/UsageRecorder.h"

#include <QCoreApplication>

namespace pelko {

namespace {
QString kindName(ComponentsStep::StatusLabel::Kind kind)
{
    using Kind = ComponentsStep::StatusLabel::Kind;
    // These strings are what the map carries as a row's status, so renaming one changes what the
    // views receive. A new kind without a case would come out as an empty string.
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

ToolManager *ComponentsStepModel::toolsObject() const { return m_tools; }
AppSettings *ComponentsStepModel::settingsObject() const { return m_settings; }
AppNavigation *ComponentsStepModel::navigationObject() const { return m_navigation; }
UsageRecorder *ComponentsStepModel::usageRecorder() const { return m_recorder; }

void ComponentsStepModel::setUsageRecorder(UsageRecorder *recorder)
{
    if (m_recorder == recorder)
        return;
    m_recorder = recorder;
    emit servicesChanged();
}

void ComponentsStepModel::setToolsObject(ToolManager *tools)
{
    if (m_tools == tools)
        return;
    // Without this a replaced manager would go on triggering refresh(). On the first call the
    // connection is still empty and disconnecting it does nothing.
    disconnect(m_statusConnection);
    m_tools = tools;
    if (tools)
        m_statusConnection = connect(tools, &ToolManager::statusChanged, this, &ComponentsStepModel::refresh);
    emit servicesChanged();
    // Brings in the new manager's statuses at once; with a null manager it empties the view.
    refresh();
}

void ComponentsStepModel::setSettingsObject(AppSettings *settings)
{
    if (m_settings == settings)
        return;
    m_settings = settings;
    emit servicesChanged();
}

void ComponentsStepModel::setNavigationObject(AppNavigation *navigation)
{
    if (m_navigation == navigation)
        return;
    m_navigation = navigation;
    emit servicesChanged();
}

void ComponentsStepModel::activatePrimary()
{
    // The decision comes from the map last published, so the button does what its title says.
    // Before a manager is set the map is empty, this reads false, and finish() refuses.
    if (m_view.value(QStringLiteral("primaryDownloads")).toBool())
        installMissing();
    else
        finish();
}

void ComponentsStepModel::installMissing()
{
    if (!m_tools)
        return;
    // Set before the installs start, because a status change during the start runs refresh(),
    // which would otherwise still see the old value.
    m_hasStarted = true;
    ComponentsStep::installMissing(*m_tools);
    // Publishes the changed hasStarted even if no status signal came.
    refresh();
}

void ComponentsStepModel::retry(int raw)
{
    // The number comes from QML, so it is checked before the cast. QuickJS is taken as the highest
    // tool value; one added after it would be refused here and in reportFailure().
    if (!m_tools || raw < 0 || raw > int(ExternalTool::QuickJS))
        return;
    ComponentsStep::retry(*m_tools, ExternalTool(raw));
}

void ComponentsStepModel::reportFailure(int raw)
{
    if (!m_tools || raw < 0 || raw > int(ExternalTool::QuickJS))
        return;
    const ExternalTool tool = ExternalTool(raw);
    // The failure is read now rather than taken from the row: after a retry it may be gone, and
    // then there is nothing to report.
    const QString failure = m_tools->status(tool).failureMessage();
    if (failure.isEmpty())
        return;
    // The id goes out with the signal only; the context posted below is made from the source and
    // the lines.
    const QUuid id = QUuid::createUuid();
    const QStringList lines = ComponentsStep::feedbackLines(tool, failure);
    emit feedbackRequested(id, QStringLiteral("component_failed"), lines);
    // The library window's feedback sheet shows it over the onboarding.
    FeedbackCenter::shared().post(FeedbackContext::make(FeedbackContext::Source::ComponentFailed, lines));
}

bool ComponentsStepModel::finish()
{
    if (!m_tools || !m_settings || !m_navigation)
        return false;
    // Events given directly win over the recorder's, and none() stands in when there is neither.
    // m_usage is a plain pointer, so its owner has to keep it alive as long as this model may use
    // it.
    UsageEvents &usage = m_usage ? *m_usage : m_recorder ? m_recorder->events() : UsageEvents::none();
    return ComponentsStep::finish(*m_tools, *m_navigation, *m_settings, usage);
}

void ComponentsStepModel::setShown(bool shown)
{
    // Cancelling first means that a second setShown(true) replaces the running check instead of
    // adding another.
    m_check.cancel();
    m_check = {};
    if (!shown || !m_tools)
        return;
    // The task holds a guarded pointer to the manager and not the model, and tests it when it
    // runs, since the manager may have gone by then.
    m_check = TaskHandle<>::spawn([tools = m_tools](CancelToken token) -> Task<> {
        // The statuses arrive through statusChanged; the step only starts the check.
        if (tools && !token.isCancelled())
            co_await tools->prepareTools();
    });
}

void ComponentsStepModel::refresh()
{
    // Stays empty without a manager, which clears whatever was shown before.
    QVariantMap view;
    if (m_tools) {
        const ComponentsStep::Page page =
            ComponentsStep::page([tools = m_tools.data()](ExternalTool tool) { return tools->status(tool); }, m_hasStarted);
        QVariantList rows;
        // A missing progress goes out as an invalid value, which QML sees as undefined, so that a
        // spinner can be told from a bar at 0.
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
        OnboardingHeaderLook header;
        // One tool that is failed, missing or still working is enough for the looking mood.
        header.mood = page.allInstalled ? MascotModel::Mood::Happy : MascotModel::Mood::Looking;
        header.busy = page.isBusy;
        header.title = QCoreApplication::translate("Onboarding", "准备组件");
        header.subtitle = page.subtitle;
        view = {
            {QStringLiteral("header"), header.toMap()},
            {QStringLiteral("backTitle"), QCoreApplication::translate("Onboarding", "上一步")},
            {QStringLiteral("feedbackTitle"), QCoreApplication::translate("Feedback", "反馈")},
            {QStringLiteral("retryTitle"), QCoreApplication::translate("Onboarding", "重试")},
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
    // The comparison covers the whole map with its rows, so a status signal that alters nothing on
    // the page does not make the views rebuild.
    if (view == m_view)
        return;
    // Stored before the signal, so that a view reading the property in response gets the new map.
    m_view = view;
    emit viewChanged();
}

} // namespace pelko
