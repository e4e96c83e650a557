#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace pelko {

// Qt's own file and folder dialogs in the dark theme. Their path bar is drawn on a white ground
// whatever the palette, under the palette's light text: it takes the raised ground and the
// hairline. Their selected row is the raised ground tinted with amber under the palette's text
// for amber, which is dark: the dialog's selected rows keep the light text. QML calls
// `FilePanelStyle.restyle(dialog)` once the dialog shows; FilePanels does it for its own.
// Qt's own file dialog has no message line: `showMessage` puts one under its title. Its type list
// shows each filter by its name alone ("视频和音频"), not with its patterns, which are cut.
class FilePanelStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // `dialog` is a FileDialog or FolderDialog; its window's open dialogs are restyled.
    Q_INVOKABLE void restyle(QObject *dialog) const;
    static void restyleWindow(QQuickWindow *window);
    // Under the title of the file dialogs shown in `window`, the message "filePanelMessage"
    // (none when empty). The desktop's own dialogs show their title only.
    Q_INVOKABLE void showMessage(QObject *dialog, const QString &message) const;
    static void showMessageInWindow(QQuickWindow *window, const QString &message);
    // "视频和音频 (*.mp4 *.mkv)" → "视频和音频"; a filter without a name stays as it is.
    Q_INVOKABLE static QString filterName(const QString &filter);
};

} // namespace pelko
