#pragma once

#include <QtGlobal>

#include <optional>

namespace pelko {

// Dragging the subtitle on the studio's picture to a new bottom margin. Every move counts from
// the stored margin, as the translation is measured from the drag's start; only the end of a
// drag that moved hands back a margin to store, so a click stores nothing.
class SubtitleMarginDrag {
public:
    SubtitleMarginDrag(qint64 storedMargin, qint64 maximumMargin) : m_stored(storedMargin), m_maximum(maximumMargin) {}

    // The margin shown: the dragged one while a drag runs, else the stored one.
    qint64 margin() const { return m_dragged.value_or(m_stored); }
    std::optional<qint64> draggedMargin() const { return m_dragged; }
    void setStored(qint64 margin, qint64 maximum);

    // `translationY` in points, downwards positive, since the drag began.
    void move(double translationY, double pictureHeight);
    // The margin to store, or none when the drag never moved.
    std::optional<qint64> end();

private:
    qint64 m_stored;
    qint64 m_maximum;
    std::optional<qint64> m_dragged;
};

} // namespace pelko
