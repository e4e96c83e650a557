#pragma once

#include "model/Clip.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace pelko {

class StudioModel;

// Deleting a clip from the clip list, which the list can take back: the last deleted clip is
// kept with its place until the next deletion, and undoing puts it back there and saves.
class ClipDeletion {
public:
    explicit ClipDeletion(StudioModel &studio) : m_studio(studio) {}

    void remove(const QUuid &id);
    // "已删除「开场」"; empty when there is nothing to take back.
    QString notice() const;
    bool canUndo() const { return m_deleted.has_value(); }
    // Puts the clip back in its place, unless a clip of that id has come back since.
    void undo();
    void forget() { m_deleted.reset(); }

private:
    struct Deleted {
        Clip clip;
        qsizetype index = 0;
    };
    StudioModel &m_studio;
    std::optional<Deleted> m_deleted;
};

} // namespace pelko
