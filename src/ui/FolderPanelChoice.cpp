#include "FolderPanelChoice.h"

#include "PanelItemSearch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

namespace pelko {
namespace {

// With no row chosen nothing in the list shows that it holds the keys: the theme's ring runs
// along its inside edge while it does. Made once per list; it goes with the list.
void ringTheList(QQuickItem *list)
{
    if (list->findChild<QQuickItem *>(QStringLiteral("folderListRing"), Qt::FindDirectChildrenOnly))
        return;
    QQmlEngine *engine = qmlEngine(list);
    if (!engine)
        return;
    QQmlComponent component(engine);
    component.setData(QByteArrayLiteral("import QtQuick\nimport Pelko.Ui\n"
                                        "FocusRing { objectName: \"folderListRing\"; outset: 0; z: 1\n"
                                        "    shown: parent !== null && parent.activeFocus && parent.currentIndex < 0 }"),
                      QUrl(QStringLiteral("qrc:/Pelko/Ui/FolderListRing.qml")));
    auto *ring = qobject_cast<QQuickItem *>(component.createWithInitialProperties({{QStringLiteral("parent"), QVariant::fromValue(list)}}));
    if (!ring)
        return;
    ring->setParent(list);
    QQmlEngine::setObjectOwnership(ring, QQmlEngine::CppOwnership);
}

} // namespace

FolderPanelChoice::FolderPanelChoice(QObject *dialog, QQuickWindow *window)
    : QObject(dialog), m_dialog(dialog), m_window(window)
{
    if (!m_window)
        return;
    m_list = findPanelItem(m_window->contentItem(), QLatin1String("folderDialogListView"), ClosedPopups::Skipped);
    if (!m_list)
        return;
    ringTheList(m_list);
    m_window->installEventFilter(this);
    // The list fills after its folder is shown, and chooses its first row as it fills.
    connect(dialog, SIGNAL(currentFolderChanged()), this, SLOT(folderShown()));
    connect(m_list, SIGNAL(countChanged()), this, SLOT(clear()));
    connect(m_list, SIGNAL(currentIndexChanged()), this, SLOT(clear()));
    folderShown();
}

void FolderPanelChoice::folderShown()
{
    m_picked = false;
    clear();
}

void FolderPanelChoice::clear()
{
    if (m_picked || !m_dialog || !m_list || m_clearing)
        return;
    m_clearing = true;
    m_list->setProperty("currentIndex", -1);
    m_dialog->setProperty("selectedFolder", m_dialog->property("currentFolder").toUrl());
    m_clearing = false;
}

bool FolderPanelChoice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || !m_list || !m_dialog)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        const QPointF at = m_list->mapFromScene(static_cast<QMouseEvent *>(event)->scenePosition());
        if (m_list->isVisible() && m_list->contains(at))
            m_picked = true;
    } else if (event->type() == QEvent::KeyRelease && m_swallowRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_swallowRelease = false;
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        QQuickItem *focused = m_window->activeFocusItem();
        const auto *press = static_cast<QKeyEvent *>(event);
        const int key = press->key();
        const bool inList = focused && (focused == m_list || m_list->isAncestorOf(focused));
        // With no row picked the list's Return has nothing to open: it presses 打开, the
        // panel's default button, which takes the folder shown.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && inList && !press->isAutoRepeat()
            && m_list->property("currentIndex").toInt() < 0) {
            m_swallowRelease = true;
            QMetaObject::invokeMethod(m_dialog, "accept");
            return true;
        }
        const bool moves = key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape;
        if (moves && inList)
            m_picked = true;
    }
    return false;
}

} // namespace pelko
