#pragma once

#include <QString>

#include <optional>

namespace pelko {

// The rename of one clip row: Return or the field losing focus commits, Escape cancels, and
// whatever ends the rename first wins, so the focus loss that follows Escape or Return does
// nothing. A commit hands back the draft for the studio to trim and save.
class ClipRename {
public:
    bool isEditing() const { return m_editing; }
    const QString &draft() const { return m_draft; }

    void start(const QString &title);
    void setDraft(const QString &text) { m_draft = text; }
    // The title to give the clip, or none when no rename was running.
    std::optional<QString> commit();
    // True when a rename was running.
    bool cancel();
    std::optional<QString> focusLost() { return commit(); }

private:
    bool m_editing = false;
    QString m_draft;
};

} // namespace pelko
