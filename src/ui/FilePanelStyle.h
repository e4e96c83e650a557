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
class FilePanelStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // `dialog` is a FileDialog or FolderDialog; its window's open dialogs are restyled.
    Q_INVOKABLE void restyle(QObject *dialog) const;
    static void restyleWindow(QQuickWindow *window);
};

} // namespace pelko
