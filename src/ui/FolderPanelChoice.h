#pragma once

#include <QObject>
#include <QPointer>

class QQuickItem;
class QQuickWindow;

namespace pelko {

// Qt's own folder panel chooses the first row of every folder it lists, so that 打开 takes a
// folder the user never picked (the library folder at the top of the home folder). This keeps no
// row chosen and the shown folder as the panel's answer until the user picks a row: a press on
// the list or a key while it has the focus. While the list holds the keys with no row chosen, a
// ring along its edge shows where they are, and Return presses 打开. Watches the panel's window
// while `dialog` lives. Main thread.
class FolderPanelChoice : public QObject {
    Q_OBJECT
public:
    FolderPanelChoice(QObject *dialog, QQuickWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void folderShown();
    void clear();

private:
    QPointer<QObject> m_dialog;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_list;
    bool m_picked = false; // a row of the shown folder was picked by hand
    bool m_clearing = false;
    bool m_swallowRelease = false; // the Return that pressed 打开
};

} // namespace pelko
