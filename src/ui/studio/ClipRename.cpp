/*
 * Holds one draft and an editing flag; ending a rename clears the flag, so a second end reports
 * nothing.
 */
#include "ClipRename.h"

namespace pelko {

void ClipRename::start(const QString &title)
{
    m_draft = title;
    m_editing = true;
}

std::optional<QString> ClipRename::commit()
{
    if (!m_editing)
        return std::nullopt;
    m_editing = false;
    return m_draft;
}

bool ClipRename::cancel()
{
    const bool was = m_editing;
    m_editing = false;
    return was;
}

} // namespace pelko
