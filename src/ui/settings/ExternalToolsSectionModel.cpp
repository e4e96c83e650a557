/*
 * Turns the state of three external tools into rows for a settings section and carries the user's
 * clicks back to the tool manager. Status flows one way: a status signal leads to refresh, which
 * builds a look for each tool, flattens it into a map and announces the rows if they differ from
 * the last ones. Clicks arrive as plain integers, are matched to a known tool and are checked
 * against a look built afresh, not against the rows on display. Work that has to wait, such as
 * detection or the file panel, runs in tasks whose handles are kept here. Without a tool manager
 * the rows are empty and clicks do nothing.
 */
#include "ExternalToolsSectionModel.h"

#include "FilePanels.h"
#include "add/ComponentsStep.h"
#include "feedback/FeedbackCenter.h"
#include "platform/FileReveal.h"
#include "process/ToolManager.h"
#include "speech/WhisperTranscriber.h"

#include <QCoreApplication>

namespace pelko {

namespace {
// Sets both the order of the rows and the set of accepted integers: a tool left out here gets no
// row, and toolFromInt rejects its number.
constexpr std::array allTools{ExternalTool::YtDlp, ExternalTool::FFmpeg, ExternalTool::QuickJS};

std::optional<ExternalTool> toolFromInt(int raw)
{
    // Searching the list instead of casting means an integer that matches no listed tool comes
    // back as nullopt, which callers treat as nothing to do.
    for (ExternalTool tool : allTools)
        if (static_cast<int>(tool) == raw)
            return tool;
    return std::nullopt;
}

QString actionName(ToolRowLook::Action action)
{
    switch (action) {
    case ToolRowLook::Action::none: return {};
    case ToolRowLook::Action::install: return QStringLiteral("install");
    case ToolRowLook::Action::installFull: return QStringLiteral("installFull");
    case ToolRowLook::Action::update: return QStringLiteral("update");
    case ToolRowLook::Action::cancel: return QStringLiteral("cancel");
    }
    // Reached only by a value outside the enumerators, which then reads like none.
    return {};
}

QVariantMap rowMap(const ToolRowLook &look)
{
    QVariantList menu;
    // The divider test runs before the entry is appended, so isEmpty() refers to the entries above
    // it. With chooseExecutable then reveal, the second gets a divider; with reveal alone there is
    // none.
    for (ToolRowLook::MenuItem item : look.menu)
        menu.append(QVariantMap{{"item", static_cast<int>(item)},
                                {"title", ToolRowLook::menuTitle(item)},
                                {"dividerBefore", item == ToolRowLook::MenuItem::reveal && !menu.isEmpty()}});
    return {{"tool", static_cast<int>(look.tool)},
            {"name", look.name},
            {"systemImage", look.systemImage},
            {"tint", look.tint},
            {"statusLine", look.statusLine},
            {"statusColor", look.statusColor},
            {"action", actionName(look.action)},
            {"actionTitle", look.actionTitle},
            {"actionProminent", look.actionProminent},
            {"showsProgress", look.showsProgress},
            {"progress", look.progress},
            {"progressOpacity", look.progressOpacity},
            {"workingMessage", look.workingMessage},
            {"failure", look.failure},
            {"menu", menu}};
}
} // namespace

ToolManager *ExternalToolsSectionModel::tools() const { return m_tools; }

FilePanels *ExternalToolsSectionModel::panels() const { return m_panels; }

void ExternalToolsSectionModel::setTools(ToolManager *tools)
{
    if (m_tools == tools)
        return;
    // The old manager is disconnected before the pointer changes, so its later signals no longer
    // trigger a refresh here.
    disconnect(m_statusConnection);
    m_tools = tools;
    if (m_tools)
        m_statusConnection = connect(m_tools, &ToolManager::statusChanged, this, &ExternalToolsSectionModel::refresh);
    emit servicesChanged();
    // Needed for null too: looks() is then empty, and the previous manager's rows are cleared.
    refresh();
}

void ExternalToolsSectionModel::setPanels(FilePanels *panels)
{
    if (m_panels == panels)
        return;
    m_panels = panels;
    emit servicesChanged();
}

QVariantMap ExternalToolsSectionModel::texts() const
{
    // Hides QObject::tr inside this method, so the texts are looked up in the "Settings" context
    // and not under the class name.
    const auto tr = [](const char *text) { return QCoreApplication::translate("Settings", text); };
    return {{"header", tr("组件")},
            {"footer", footerText(WhisperTranscriber::engineAvailable())},
            {"redetect", tr("重新检测")},
            {"feedback", QCoreApplication::translate("Feedback", "反馈")}};
}

QString ExternalToolsSectionModel::footerText(bool whisperEngine)
{
    // Only a build that found libwhisper recognises speech with the models of the speech pane.
    return whisperEngine
        ? QCoreApplication::translate("Settings", "安装在 Pelko 自己的文件夹中，不会改动系统。语音识别已内置，只需在「语音识别」中下载模型。")
        : QCoreApplication::translate("Settings", "安装在 Pelko 自己的文件夹中，不会改动系统。这个版本不能用 Whisper 识别语音：构建时没有找到 libwhisper，装上后重新构建 Pelko 才能识别。");
}

QList<ToolRowLook> ExternalToolsSectionModel::looks() const
{
    QList<ToolRowLook> looks;
    if (!m_tools)
        return looks;
    for (ExternalTool tool : allTools)
        looks << ToolRowLook::of(tool, m_tools->status(tool), m_tools->customPath(tool));
    return looks;
}

void ExternalToolsSectionModel::refresh()
{
    QVariantList rows;
    for (const ToolRowLook &look : looks())
        rows.append(rowMap(look));
    // The whole list is compared, so a status signal that changes nothing visible causes no
    // rowsChanged, while a change in a single field replaces all rows.
    if (rows == m_rows)
        return;
    m_rows = rows;
    emit rowsChanged();
}

void ExternalToolsSectionModel::keep(TaskHandle<> task)
{
    // Finished handles are dropped only when a new task arrives, which keeps the list from growing
    // with every click.
    m_tasks.removeIf([](const TaskHandle<> &running) { return running.isFinished(); });
    m_tasks.append(std::move(task));
}

void ExternalToolsSectionModel::redetect()
{
    if (!m_tools)
        return;
    keep(TaskHandle<>::spawn([tools = m_tools](CancelToken) -> Task<> {
        if (tools)
            co_await tools->prepareTools();
    }));
}

void ExternalToolsSectionModel::act(int raw)
{
    const std::optional<ExternalTool> tool = toolFromInt(raw);
    if (!tool || !m_tools)
        return;
    // The action comes from the status at this moment. If an install ended just before a click on
    // cancel, the click does whatever the row offers now.
    const ToolRowLook look = ToolRowLook::of(*tool, m_tools->status(*tool), m_tools->customPath(*tool));
    switch (look.action) {
    case ToolRowLook::Action::none: return;
    case ToolRowLook::Action::install:
    case ToolRowLook::Action::installFull:
        m_tools->startOperation(*tool, true, m_tools->installLatestOperation(*tool));
        return;
    // This call takes no tool from the row, so a look offering update for another tool would need
    // its own branch.
    case ToolRowLook::Action::update: m_tools->installOrUpdateYtDlp(false); return;
    case ToolRowLook::Action::cancel: m_tools->cancelOperation(*tool); return;
    }
}

void ExternalToolsSectionModel::choose(int raw, int item)
{
    const std::optional<ExternalTool> tool = toolFromInt(raw);
    if (!tool || !m_tools)
        return;
    const ToolRowLook look = ToolRowLook::of(*tool, m_tools->status(*tool), m_tools->customPath(*tool));
    const auto menuItem = static_cast<ToolRowLook::MenuItem>(item);
    // The integer was cast unchecked, so this test rejects unknown values as well as entries the
    // tool's current state no longer offers.
    if (!look.menu.contains(menuItem))
        return;
    switch (menuItem) {
    case ToolRowLook::MenuItem::chooseExecutable: chooseExecutable(*tool); return;
    // Passing nullopt removes the custom path, where chooseExecutable sets one.
    case ToolRowLook::MenuItem::restoreDetection: m_tools->setCustomPath(*tool, std::nullopt); return;
    case ToolRowLook::MenuItem::reveal: {
        const ToolStatus status = m_tools->status(*tool);
        // Null when the status holds no installed tool; nothing is revealed then.
        if (const InstalledTool *installed = status.installedTool())
            revealInFileManager(installed->path);
        return;
    }
    }
}

void ExternalToolsSectionModel::chooseExecutable(ExternalTool tool)
{
    if (!m_panels)
        return;
    // The task captures the panels and manager of this moment, so a later setTools or setPanels
    // does not redirect a choice still pending. If the panel returns no file, the custom path
    // stays as it was.
    keep(TaskHandle<>::spawn([panels = m_panels, tools = m_tools, tool](CancelToken) -> Task<> {
        const std::optional<QUrl> chosen = co_await panels->chooseExecutable();
        if (chosen && tools)
            tools->setCustomPath(tool, chosen->toLocalFile());
    }));
}

void ExternalToolsSectionModel::reportFailure(int raw)
{
    const std::optional<ExternalTool> tool = toolFromInt(raw);
    if (!tool || !m_tools)
        return;
    const ToolStatus status = m_tools->status(*tool);
    // The status is read again, so a tool that has left the failed state since the row was drawn
    // posts no report.
    if (status.kind() != ToolStatus::Kind::Failed)
        return;
    FeedbackCenter::shared().postReport(QStringLiteral("component_failed"), ComponentsStep::feedbackLines(*tool, status.failureMessage()));
}

} // namespace pelko
