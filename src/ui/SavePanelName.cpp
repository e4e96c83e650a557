#include "SavePanelName.h"

#include "PanelItemSearch.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>

namespace pelko {
namespace {
Q_LOGGING_CATEGORY(lcSaveName, "pelko.ui.panels")

// The button of the panel's button box whose role is to accept (its label is "保存" or "打开").
QQuickItem *acceptButton(QQuickItem *box)
{
    return findPanelItem(box, [](QQuickItem *item) {
        if (!item->inherits("QQuickAbstractButton"))
            return false;
        for (QObject *attached : item->children()) {
            if (attached->inherits("QQuickDialogButtonBoxAttached"))
                return attached->property("buttonRole").toInt() == 0; // QPlatformDialogHelper::AcceptRole
        }
        return false;
    });
}

bool isFolder(const QUrl &url)
{
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir();
}

} // namespace

SavePanelName::SavePanelName(QObject *dialog, QQuickWindow *window, QStringList suffixes)
    : QObject(dialog), m_dialog(dialog), m_suffixes(std::move(suffixes))
{
    QQuickItem *root = window ? window->contentItem() : nullptr;
    m_field = findPanelItem(root, [](QQuickItem *item) { return item->objectName() == QLatin1String("fileNameTextField"); });
    QQuickItem *bar = findPanelItem(root, [](QQuickItem *item) { return item->inherits("QQuickFolderBreadcrumbBar"); });
    m_panel = bar ? bar->property("dialog").value<QObject *>() : nullptr;
    m_saveButton = acceptButton(findPanelItem(root, [](QQuickItem *item) { return item->inherits("QQuickDialogButtonBox"); }));
    if (!m_field || !m_panel || !m_saveButton) {
        qCWarning(lcSaveName) << "the save panel's name field, list or button is not where it was";
        return;
    }
    m_name = m_field->property("text").toString();
    // Assigned, the field's text no longer follows the panel's selection: a clicked folder's
    // name would replace the file's.
    m_field->setProperty("text", m_name);
    // The user's edits give the name; the panel's own writes into the field are undone once the
    // events of the change have run.
    connect(m_field, SIGNAL(textEdited()), this, SLOT(nameChanged()));
    onChange(m_field, "text", "followLater()");
    onChange(m_panel, "selectedFile", "selectionChanged()");
    onChange(m_panel, "currentFolder", "folderChanged()");
    onChange(m_saveButton, "enabled", "follow()");
    // The panel names its button after its own modes ("打开") at times; it saves here.
    m_acceptLabel = dialog->property("acceptLabel").toString();
    onChange(m_saveButton, "text", "follow()");
    follow();
}

void SavePanelName::onChange(QObject *sender, const char *property, const char *slot)
{
    const QMetaObject *meta = sender->metaObject();
    const QMetaProperty watched = meta->property(meta->indexOfProperty(property));
    const int index = metaObject()->indexOfSlot(slot);
    if (!watched.hasNotifySignal() || index < 0 || !connect(sender, watched.notifySignal(), this, metaObject()->method(index)))
        qCWarning(lcSaveName) << "the save panel's" << property << "cannot be followed";
}

QString SavePanelName::withSuffix(const QString &name, const QStringList &suffixes)
{
    if (name.trimmed().isEmpty() || suffixes.isEmpty())
        return name;
    for (const QString &suffix : suffixes) {
        if (name.endsWith(u'.' + suffix, Qt::CaseInsensitive) && name.size() > suffix.size() + 1)
            return name;
    }
    return name + u'.' + suffixes.first();
}

std::optional<QUrl> SavePanelName::typedFile() const
{
    if (m_name.trimmed().isEmpty() || !m_panel)
        return std::nullopt;
    const QString folder = m_panel->property("currentFolder").toUrl().toLocalFile();
    return QUrl::fromLocalFile(QDir::isAbsolutePath(m_name) ? m_name : QDir(folder).filePath(m_name));
}

std::optional<QUrl> SavePanelName::file() const
{
    const std::optional<QUrl> typed = typedFile();
    if (!typed)
        return std::nullopt;
    const QFileInfo info(typed->toLocalFile());
    return QUrl::fromLocalFile(QDir(info.absolutePath()).filePath(withSuffix(info.fileName(), m_suffixes)));
}

std::optional<QUrl> SavePanelName::typedFolder() const
{
    const QString name = m_name.trimmed();
    if (name.isEmpty() || !m_panel)
        return std::nullopt;
    const QString folder = m_panel->property("currentFolder").toUrl().toLocalFile();
    const QUrl typed = QUrl::fromLocalFile(QDir::isAbsolutePath(name) ? name : QDir(folder).filePath(name));
    return isFolder(typed) ? std::optional<QUrl>(typed) : std::nullopt;
}

void SavePanelName::openFolder(const QUrl &folder)
{
    if (m_panel)
        m_panel->setProperty("currentFolder", folder);
}

void SavePanelName::nameChanged()
{
    if (m_writing || !m_field)
        return;
    m_name = m_field->property("text").toString();
    m_clickedFolder.reset();
    follow();
}

void SavePanelName::followLater()
{
    if (!m_writing)
        QMetaObject::invokeMethod(this, &SavePanelName::follow, Qt::QueuedConnection);
}

void SavePanelName::selectionChanged()
{
    if (m_writing || !m_panel)
        return;
    const QUrl chosen = m_panel->property("selectedFile").toUrl();
    if (isFolder(chosen) && chosen != m_panel->property("currentFolder").toUrl())
        m_clickedFolder = chosen;
    follow();
}

void SavePanelName::folderChanged()
{
    m_clickedFolder.reset();
    follow();
}

// The panel's selection is the file "保存" saves, so that its own button saves the name in the
// folder shown; the button goes with the name.
void SavePanelName::follow()
{
    if (m_writing || !m_panel || !m_field)
        return;
    m_writing = true;
    if (m_field->property("text").toString() != m_name)
        m_field->setProperty("text", m_name);
    // The name as typed: the panel writes its selection's name back into the field.
    const QUrl wanted = typedFolder().value_or(typedFile().value_or(QUrl()));
    if (m_panel->property("selectedFile").toUrl() != wanted)
        m_panel->setProperty("selectedFile", wanted);
    if (m_saveButton && m_saveButton->isEnabled() != bool(file()))
        m_saveButton->setEnabled(bool(file()));
    if (m_saveButton && !m_acceptLabel.isEmpty() && m_saveButton->property("text").toString() != m_acceptLabel)
        m_saveButton->setProperty("text", m_acceptLabel);
    m_writing = false;
}

} // namespace pelko
