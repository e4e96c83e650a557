/*
 * Adjusts Qt's file and folder dialogs when they are shown inside a window, by walking the item
 * tree and setting properties from outside. restyle() and showMessage() get the window from the
 * dialog's `parentWindow` and pass it to the static functions that do the work. Items are
 * recognised by class or object name, and a step whose item is not found is skipped. Both paths
 * can run repeatedly on one dialog: the type list is set up once and the message label is reused.
 */
#include "FilePanelStyle.h"

#include "PanelItemSearch.h"

#include "common/Darkroom.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace pelko {
namespace {

void groundPathBars(QQuickItem *item)
{
    if (!item)
        return;
    // The class is private to Qt, so it is matched by name and handled through properties alone.
    if (item->inherits("QQuickFolderBreadcrumbBar")) {
        QObject *palette = item->property("palette").value<QObject *>();
        auto *ground = item->property("background").value<QQuickItem *>();
        if (palette && ground) {
            ground->setProperty("color", palette->property("base"));
            if (QObject *border = ground->property("border").value<QObject *>())
                border->setProperty("color", palette->property("mid"));
        }
        // A matched bar ends the descent into this branch; its siblings are still visited.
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
    // File and folder dialogs name their lists differently, so both names are checked.
    if (item->objectName() == QLatin1String("fileDialogListView") || item->objectName() == QLatin1String("folderDialogListView")) {
        if (QObject *palette = item->property("palette").value<QObject *>())
            palette->setProperty("highlightedText", Darkroom::text());
        return;
    }
    for (QQuickItem *child : item->childItems())
        lightenSelectedRows(child);
}

// Keeps the closed type list showing the name of the filter it has.
class FilterNameShown : public QObject {
    Q_OBJECT
public:
    // The list is parent and target at once, so this helper dies with it and m_list stays valid
    // for as long as it is used.
    explicit FilterNameShown(QQuickItem *list) : QObject(list), m_list(list)
    {
        // Connected by signature because the list is known here only as a QQuickItem, which has no
        // such signal to point to.
        connect(list, SIGNAL(currentTextChanged()), this, SLOT(show()));
        // The text may have been set before the connection was made.
        show();
    }
public slots:
    // Once set, displayText stops following currentText by itself, so it is written again at each
    // change.
    void show() { m_list->setProperty("displayText", FilePanelStyle::filterName(m_list->property("currentText").toString())); }

private:
    QQuickItem *m_list; // the parent
};

// The file dialog's type list: the closed list and its rows show the filters' names.
void nameTheFilters(QQuickItem *item)
{
    if (!item)
        return;
    if (item->inherits("QQuickComboBox")) {
        // The helper doubles as the mark of a list already done: a second restyle adds no further
        // connection or delegate.
        if (item->findChild<FilterNameShown *>(QString(), Qt::FindDirectChildrenOnly))
            return;
        new FilterNameShown(item);
        if (QQmlEngine *engine = qmlEngine(item)) {
            // Parented to the list, so the component lives as long as the list that creates rows
            // from it.
            auto *row = new QQmlComponent(engine, item);
            row->setData(QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls\nimport Pelko.Ui\n"
                                           "ItemDelegate { required property var modelData; required property int index; "
                                           "width: ListView.view ? ListView.view.width : implicitWidth; "
                                           "highlighted: ListView.isCurrentItem; "
                                           "text: FilePanelStyle.filterName(modelData) }"),
                         QUrl(QStringLiteral("qrc:/Pelko/Ui/FilePanelFilterRow.qml")));
            // If the row fails to compile, the list keeps the delegate it had.
            if (row->isReady())
                item->setProperty("delegate", QVariant::fromValue(row));
        }
        return;
    }
    for (QQuickItem *child : item->childItems())
        nameTheFilters(child);
}

// The popup of a file dialog shown in the window: the ancestor of its file list.
QQuickItem *fileDialogPopup(QQuickItem *content)
{
    // Climbs from the file list to the popup around it, which keeps nameTheFilters() away from
    // other combo boxes in the window. Without a file list the result is null, and
    // nameTheFilters() then does nothing.
    for (QQuickItem *at = findPanelItem(content, QLatin1String("fileDialogListView"), ClosedPopups::Skipped); at; at = at->parentItem()) {
        if (at->inherits("QQuickPopupItem"))
            return at;
    }
    return nullptr;
}

} // namespace

QString FilePanelStyle::filterName(const QString &filter)
{
    // "Videos (*.mp4 *.mov)" has the bracket at 6 and gives "Videos". " (*.mp4)" has it at 0 and
    // is kept whole, so a name never comes out empty; "All files" has none and is kept too.
    const qsizetype open = filter.indexOf(QLatin1String(" ("));
    return open > 0 && filter.endsWith(QLatin1Char(')')) ? filter.left(open) : filter;
}

void FilePanelStyle::showMessage(QObject *dialog, const QString &message) const
{
    // A parent that is not a QQuickWindow casts to null, which the callee ignores.
    if (dialog)
        showMessageInWindow(qobject_cast<QQuickWindow *>(dialog->property("parentWindow").value<QWindow *>()), message);
}

void FilePanelStyle::showMessageInWindow(QQuickWindow *window, const QString &message)
{
    if (!window)
        return;
    // The title label marks where the message goes: its parent takes the new label.
    QQuickItem *title = findPanelItem(window->contentItem(), QLatin1String("dialogTitleBarLabel"), ClosedPopups::Skipped);
    if (!title || !title->parentItem())
        return;
    QQuickItem *column = title->parentItem();
    QQuickItem *shown = findPanelItem(column, QLatin1String("filePanelMessage"), ClosedPopups::Skipped);
    if (!shown) {
        QQmlEngine *engine = qmlEngine(title);
        if (!engine)
            return;
        QQmlComponent component(engine);
        component.setData(QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls\n"
                                            "Label { objectName: \"filePanelMessage\"; wrapMode: Text.Wrap; "
                                            "horizontalAlignment: Text.AlignHCenter; width: parent ? parent.width : 0 }"),
                          QUrl(QStringLiteral("qrc:/Pelko/Ui/FilePanelMessage.qml")));
        // The parent is given at creation, so the label's width binding has the column from the
        // start.
        shown = qobject_cast<QQuickItem *>(component.createWithInitialProperties({{QStringLiteral("parent"), QVariant::fromValue(column)}}));
        if (!shown)
            return;
        // Goes with the dialog's header.
        shown->setParent(column);
        // The column deletes the label as its QObject parent, so the QML engine must not collect
        // it.
        QQmlEngine::setObjectOwnership(shown, QQmlEngine::CppOwnership);
        shown->setParentItem(column);
        // Positioners follow sibling order, so this places the message right after the title.
        shown->stackAfter(title);
    }
    shown->setProperty("text", message);
    // An empty message hides the label but keeps it for the next one.
    shown->setVisible(!message.isEmpty());
}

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
    // The first two walks cover the whole window; this one is limited to the dialog's popup.
    nameTheFilters(fileDialogPopup(window->contentItem()));
}

} // namespace pelko

#include "FilePanelStyle.moc"
