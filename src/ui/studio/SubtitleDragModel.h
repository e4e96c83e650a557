#pragma once

#include "SubtitleMarginDrag.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "library/LibraryService.h"

namespace pelko {

// The subtitle dragged on the studio's picture to a new bottom margin for the whole library:
// `margin` follows the drag and otherwise the library's style; only the end of a drag that
// moved writes the style, once. Main thread.
class SubtitleDragModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pelko::LibraryService *library READ library WRITE setLibrary NOTIFY libraryChanged)
    // The picture's height in points, which scales a drag into margin pixels.
    Q_PROPERTY(double pictureHeight READ pictureHeight WRITE setPictureHeight NOTIFY pictureHeightChanged)
    // The margin shown, in pixels of a 1080-high picture.
    Q_PROPERTY(int margin READ margin NOTIFY marginChanged)

public:
    explicit SubtitleDragModel(QObject *parent = nullptr);

    LibraryService *library() const { return m_library; }
    void setLibrary(LibraryService *library);
    double pictureHeight() const { return m_pictureHeight; }
    void setPictureHeight(double height);
    int margin() const { return int(m_drag.margin()); }

    // The drag's vertical translation in points since it began, downwards positive.
    Q_INVOKABLE void move(double translationY);
    Q_INVOKABLE void end();

signals:
    void libraryChanged();
    void pictureHeightChanged();
    void marginChanged();

private:
    void readStyle();
    void setShown(qint64 before);

    QPointer<LibraryService> m_library;
    double m_pictureHeight = 0;
    SubtitleMarginDrag m_drag{0, 0};
};

} // namespace pelko
