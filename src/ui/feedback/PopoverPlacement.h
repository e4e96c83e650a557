#pragma once

#include <QObject>
#include <QPointF>
#include <QQmlEngine>
#include <QRectF>
#include <QSizeF>
#include <QVariantMap>

namespace pelko {

// Where a popover goes beside the item that opened it, in window coordinates: below it when
// it fits, else above, else on the side with more room, else below as far as the window
// allows; always inside the window's margin, so that it never covers what opened it when
// there is room elsewhere. Its arrow points at the anchor's centre. Stateless, for the views.
class PopoverPlacement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal gap READ gap CONSTANT)
    Q_PROPERTY(qreal arrowWidth READ arrowWidth CONSTANT)
    Q_PROPERTY(qreal arrowHeight READ arrowHeight CONSTANT)

public:
    enum class Edge { Below, Above, Left, Right };
    Q_ENUM(Edge)

    struct Placement {
        QPointF origin;    // the popover's top-left corner
        Edge edge;         // on which side of the anchor it lies
        qreal arrowOffset; // the arrow's centre along the popover's edge that faces the anchor
        bool operator==(const Placement &) const = default;
    };

    explicit PopoverPlacement(QObject *parent = nullptr) : QObject(parent) {}

    // Between the anchor and the popover's body; the arrow stands in it.
    static constexpr qreal gap() { return 9; }
    static constexpr qreal arrowWidth() { return 16; }
    static constexpr qreal arrowHeight() { return 8; }
    // Kept free between the popover and the window's edges.
    static constexpr qreal windowMargin() { return 8; }
    // The arrow keeps clear of the popover's rounded corners.
    static constexpr qreal cornerClearance() { return 18; }

    static Placement place(const QRectF &anchor, const QSizeF &size, const QSizeF &window);

    // {x, y, edge, arrowOffset} of place(), for QML.
    Q_INVOKABLE static QVariantMap placement(const QRectF &anchor, const QSizeF &size, const QSizeF &window);
};

} // namespace pelko
