#pragma once

#include <QObject>
#include <QPointer>

class QQuickItem;
class QQuickWindow;

namespace pelko {

class SavePanelName;

// Return in Qt's own save panel presses its "保存" with the name in "文件名", wherever the keys
// are in the panel: its file list would open the first folder instead and empty the name. After
// a click on a folder row in the list, Return opens that folder, as a double-click on its row
// does. A path typed into the path bar is the bar's own; Escape stays the panel's (it cancels).
// With no name Return does nothing, as "保存" is then disabled. Watches the panel's window while
// `dialog` lives. Main thread.
class SavePanelKeys : public QObject {
    Q_OBJECT
public:
    SavePanelKeys(QObject *dialog, QQuickWindow *window, SavePanelName &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QQuickItem *find(const char *objectName) const;
    QQuickItem *panel() const;
    bool ownsKey(QQuickItem *focused) const;
    void save();

    QPointer<QObject> m_dialog;
    QPointer<QQuickWindow> m_window;
    QPointer<SavePanelName> m_name; // a child of the dialog, as this is
    bool m_swallowRelease = false;
};

} // namespace pelko
