#pragma once

#include "ToolRowLook.h"
#include "async/TaskHandle.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pelko {

class FilePanels;
class ToolManager;

// The components section of the general settings: one row per tool that follows the tool
// manager's statuses live, wherever an install was started, and the rows' actions. The section
// keeps no state of its own. Main thread.
class ExternalToolsSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("process/ToolManager.h")
    Q_MOC_INCLUDE("FilePanels.h")
    Q_PROPERTY(pelko::ToolManager *tools READ tools WRITE setTools NOTIFY servicesChanged)
    // Without one, "选择可执行文件…" does nothing.
    Q_PROPERTY(pelko::FilePanels *panels READ panels WRITE setPanels NOTIFY servicesChanged)
    // Each row: tool (raw int), name, systemImage, tint, statusLine, statusColor, action, actionTitle,
    // actionProminent, showsProgress, progress, progressOpacity, workingMessage, failure,
    // menu: [{item, title, dividerBefore}].
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    // header, footer, redetect, feedback
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    explicit ExternalToolsSectionModel(QObject *parent = nullptr) : QObject(parent) {}

    ToolManager *tools() const;
    void setTools(ToolManager *tools);
    FilePanels *panels() const;
    void setPanels(FilePanels *panels);

    QVariantList rows() const { return m_rows; }
    QVariantMap texts() const;
    Q_INVOKABLE QString text(const QString &key) const { return texts().value(key).toString(); }
    QList<ToolRowLook> looks() const;
    // Where the tools live, and whether this build recognises speech.
    static QString footerText(bool whisperEngine);

    // The same detection, with its automatic installs and updates, that start-up runs.
    Q_INVOKABLE void redetect();
    // The row's action button.
    Q_INVOKABLE void act(int tool);
    // A row menu item (ToolRowLook::MenuItem as int).
    Q_INVOKABLE void choose(int tool, int item);
    // Hands the failure to the feedback sheet.
    Q_INVOKABLE void reportFailure(int tool);

signals:
    void servicesChanged();
    void rowsChanged();

private:
    void refresh();
    void chooseExecutable(ExternalTool tool);
    void keep(TaskHandle<> task);

    QPointer<ToolManager> m_tools;
    QPointer<FilePanels> m_panels;
    QMetaObject::Connection m_statusConnection;
    QList<TaskHandle<>> m_tasks;
    QVariantList m_rows;
};

} // namespace pelko
