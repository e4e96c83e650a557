/*
 * Joins a SubtitleMarginDrag to the library's style. Each step that can alter the shown margin
 * notes it first, and setShown() compares afterwards, so marginChanged is emitted only for a real
 * difference.
 */
#include "SubtitleDragModel.h"

namespace pelko {

SubtitleDragModel::SubtitleDragModel(QObject *parent) : QObject(parent) {}

void SubtitleDragModel::setLibrary(LibraryService *library)
{
    if (m_library == library)
        return;
    if (m_library)
        disconnect(m_library, nullptr, this, nullptr);
    m_library = library;
    if (m_library)
        connect(m_library, &LibraryService::subtitleStyleChanged, this, &SubtitleDragModel::readStyle);
    emit libraryChanged();
    readStyle();
}

// A new height counts from the next move; a margin already dragged is not worked out again.
void SubtitleDragModel::setPictureHeight(double height)
{
    if (m_pictureHeight == height)
        return;
    m_pictureHeight = height;
    emit pictureHeightChanged();
}

void SubtitleDragModel::readStyle()
{
    const qint64 before = m_drag.margin();
    if (m_library) {
        const SubtitleStyle &style = m_library->subtitleStyle();
        m_drag.setStored(style.marginVertical, style.maxMarginVertical());
    } else {
        m_drag.setStored(0, 0);
    }
    setShown(before);
}

void SubtitleDragModel::setShown(qint64 before)
{
    if (m_drag.margin() != before)
        emit marginChanged();
}

void SubtitleDragModel::move(double translationY)
{
    const qint64 before = m_drag.margin();
    m_drag.move(translationY, m_pictureHeight);
    setShown(before);
}

void SubtitleDragModel::end()
{
    const qint64 before = m_drag.margin();
    const std::optional<qint64> dropped = m_drag.end();
    // Dropping the subtitle back on its stored margin writes nothing.
    if (dropped && m_library && *dropped != m_library->subtitleStyle().marginVertical) {
        SubtitleStyle style = m_library->subtitleStyle();
        style.marginVertical = *dropped;
        m_library->updateSubtitleStyle(style);
    }
    // Compared after the write, because ending the drag has already put margin() back on the
    // stored value.
    setShown(before);
}

} // namespace pelko
