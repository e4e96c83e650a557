#pragma once

#include <QObject>
#include <QQmlEngine>

namespace pelko {

// The sizes of the frame shared by the dialogs that add videos, and of its choice tiles;
// stateless, for the views. The frame is 460 wide with 20 of padding; its height follows the
// content, and the step rail scrolls where the window is too low for all of it.
class SheetMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal width READ width CONSTANT)
    Q_PROPERTY(qreal padding READ padding CONSTANT)
    Q_PROPERTY(qreal spacing READ spacing CONSTANT)
    Q_PROPERTY(qreal headerSpacing READ headerSpacing CONSTANT)
    Q_PROPERTY(qreal buttonSpacing READ buttonSpacing CONSTANT)
    Q_PROPERTY(qreal buttonHeight READ buttonHeight CONSTANT)
    Q_PROPERTY(qreal tileSpacing READ tileSpacing CONSTANT)
    Q_PROPERTY(qreal tileHeight READ tileHeight CONSTANT)
    Q_PROPERTY(qreal windowMargin READ windowMargin CONSTANT)
public:
    explicit SheetMetrics(QObject *parent = nullptr) : QObject(parent) {}

    static constexpr qreal width() { return 460; }
    static constexpr qreal padding() { return 20; }
    static constexpr qreal spacing() { return 18; }
    static constexpr qreal headerSpacing() { return 4; }
    static constexpr qreal buttonSpacing() { return 8; }
    static constexpr qreal buttonHeight() { return 28; }
    static constexpr qreal tileSpacing() { return 6; }
    static constexpr qreal tileHeight() { return 44; }
    // Kept free above and below the frame.
    static constexpr qreal windowMargin() { return 20; }

    // Tiles side by side share the row equally, whatever their texts.
    Q_INVOKABLE static qreal tileWidth(qreal rowWidth, int count);
    // The rail's height: all of it, or what the window leaves beside the frame's header and
    // buttons (never below 0).
    Q_INVOKABLE static qreal bodyHeight(qreal contentHeight, qreal windowHeight, qreal headerHeight,
                                        qreal buttonsHeight);
    // Where the rail scrolls to so that a control of it that took the keys shows whole, with
    // `margin` around it for its focus ring: unchanged when it shows already, else the least
    // scroll that shows it (its top first when it is taller than the rail).
    Q_INVOKABLE static qreal revealedContentY(qreal contentY, qreal viewHeight, qreal contentHeight,
                                              qreal itemTop, qreal itemHeight, qreal margin = 6);
};

} // namespace pelko
