#include "SavePanelKeys.h"

#include "PanelItemSearch.h"
#include "SavePanelName.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

namespace pelko {
namespace {

bool isReturn(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat();
}

} // namespace

SavePanelKeys::SavePanelKeys(QObject *dialog, QQuickWindow *window, SavePanelName &name)
    : QObject(dialog), m_dialog(dialog), m_window(window), m_name(&name)
{
    if (m_window)
        m_window->installEventFilter(this);
}

QQuickItem *SavePanelKeys::find(const char *objectName) const
{
    return m_window ? findPanelItem(m_window->contentItem(), QLatin1String(objectName)) : nullptr;
}

// The popup that holds the panel's list, path bar, name field and buttons.
QQuickItem *SavePanelKeys::panel() const
{
    for (QQuickItem *at = find("fileDialogListView"); at; at = at->parentItem()) {
        if (at->inherits("QQuickPopupItem"))
            return at;
    }
    return nullptr;
}

bool SavePanelKeys::ownsKey(QQuickItem *focused) const
{
    QQuickItem *root = panel();
    if (!focused || !root || (focused != root && !root->isAncestorOf(focused)))
        return false;
    for (QQuickItem *at = focused; at && at != root; at = at->parentItem()) {
        if (at->inherits("QQuickFolderBreadcrumbBar"))
            return false;
    }
    return true;
}

bool SavePanelKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || !m_dialog)
        return false;
    if (event->type() == QEvent::KeyRelease && m_swallowRelease && isReturn(static_cast<QKeyEvent *>(event))) {
        m_swallowRelease = false;
        return true;
    }
    if (event->type() != QEvent::KeyPress || !isReturn(static_cast<QKeyEvent *>(event)))
        return false;
    QQuickItem *focused = m_window->activeFocusItem();
    if (!ownsKey(focused))
        return false;
    // The name field's own Return would accept the panel without the name typed into it.
    m_swallowRelease = true;
    save();
    return true;
}

void SavePanelKeys::save()
{
    if (!m_dialog || !m_name)
        return;
    // A folder row chosen in the list: Return opens that folder rather than saving.
    if (const std::optional<QUrl> folder = m_name->clickedFolder()) {
        m_name->openFolder(*folder);
        return;
    }
    // A name that is a folder's opens it, as the panel's own button does.
    if (const std::optional<QUrl> folder = m_name->typedFolder()) {
        m_name->openFolder(*folder);
        return;
    }
    const std::optional<QUrl> file = m_name->file();
    if (!file)
        return;
    // The panel drawn in the window answers the dialog with its own selection when it closes.
    QQuickItem *bar = findPanelItem(panel(), [](QQuickItem *item) { return item->inherits("QQuickFolderBreadcrumbBar"); });
    if (QObject *shown = bar ? bar->property("dialog").value<QObject *>() : nullptr)
        shown->setProperty("selectedFile", *file);
    m_dialog->setProperty("selectedFile", *file);
    QMetaObject::invokeMethod(m_dialog, "accept");
}

} // namespace pelko
