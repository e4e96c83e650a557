#include "FilePanelStyle.h"

#include "common/Darkroom.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace pelko {
namespace {

void groundPathBars(QQuickItem *item)
{
    if (!item)
        return;
    if (item->inherits("QQuickFolderBreadcrumbBar")) {
        QObject *palette = item->property("palette").value<QObject *>();
        auto *ground = item->property("background").value<QQuickItem *>();
        if (palette && ground) {
            ground->setProperty("color", palette->property("base"));
            if (QObject *border = ground->property("border").value<QObject *>())
                border->setProperty("color", palette->property("mid"));
        }
        return;
    }
    for (QQuickItem *child : item->childItems())
        groundPathBars(child);
}

// The rows inherit the palette of the dialog's list.
void lightenSelectedRows(QQuickItem *item)
{
    if (!item)
        return;
    if (item->objectName() == QLatin1String("fileDialogListView") || item->objectName() == QLatin1String("folderDialogListView")) {
        if (QObject *palette = item->property("palette").value<QObject *>())
            palette->setProperty("highlightedText", Darkroom::text());
        return;
    }
    for (QQuickItem *child : item->childItems())
        lightenSelectedRows(child);
}

} // namespace

void FilePanelStyle::restyle(QObject *dialog) const
{
    if (!dialog)
        return;
    restyleWindow(qobject_cast<QQuickWindow *>(dialog->property("parentWindow").value<QWindow *>()));
}

void FilePanelStyle::restyleWindow(QQuickWindow *window)
{
    if (!window)
        return;
    groundPathBars(window->contentItem());
    lightenSelectedRows(window->contentItem());
}

} // namespace pelko
