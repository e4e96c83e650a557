/*
 * Removes a clip through the studio model while keeping one copy for undo; a second removal
 * overwrites the first, so only the latest can come back.
 */
#include "ClipDeletion.h"

#include "studio/StudioModel.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace pelko {

void ClipDeletion::remove(const QUuid &id)
{
    const QList<Clip> &clips = m_studio.item().clips();
    const auto found = std::find_if(clips.cbegin(), clips.cend(), [&id](const Clip &c) { return c.id == id; });
    if (found == clips.cend())
        return;
    // The copy and index must be taken before the deletion changes the list that found points
    // into.
    m_deleted = Deleted{*found, qsizetype(found - clips.cbegin())};
    m_studio.deleteClip(id);
}

QString ClipDeletion::notice() const
{
    if (!m_deleted)
        return {};
    return QCoreApplication::translate("Studio", "已删除「%1」").arg(m_deleted->clip.title);
}

void ClipDeletion::undo()
{
    if (!m_deleted)
        return;
    // Emptied before the duplicate check, so one undo uses the copy up even when nothing is
    // inserted.
    const Deleted deleted = *std::exchange(m_deleted, std::nullopt);
    const QList<Clip> &clips = m_studio.item().clips();
    if (std::any_of(clips.cbegin(), clips.cend(), [&deleted](const Clip &c) { return c.id == deleted.clip.id; }))
        return;
    m_studio.item().editClips([&deleted](QList<Clip> &list) {
        // With index 4 and two clips left, it goes in at 2, the end.
        list.insert(std::min(deleted.index, list.size()), deleted.clip);
    });
    m_studio.save();
}

} // namespace pelko
