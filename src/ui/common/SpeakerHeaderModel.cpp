/*
 * Turns a speaker number, an optional custom name and a size flag into the texts, colours and font
 * sizes a header binds to, and keeps the draft of a rename. Derived values are computed on
 * reading, so one `changed` signal covers all three inputs. A rename runs from beginRename to
 * submit or cancel; the model only asks for it, and the shown name changes when setCustomName is
 * called.
 */
#include "SpeakerHeaderModel.h"

#include "common/Darkroom.h"
#include "model/SpeakerMap.h"

#include <QCoreApplication>

namespace pelko {

void SpeakerHeaderModel::setSpeaker(int speaker)
{
    if (m_speaker == speaker)
        return;
    m_speaker = speaker;
    emit changed();
}

void SpeakerHeaderModel::setCustomName(const QString &name)
{
    if (m_customName == name)
        return;
    m_customName = name;
    emit changed();
}

void SpeakerHeaderModel::setLarge(bool large)
{
    if (m_large == large)
        return;
    m_large = large;
    emit changed();
}

QString SpeakerHeaderModel::defaultName() const
{
    return SpeakerMap::defaultName(m_speaker);
}

QString SpeakerHeaderModel::displayName() const
{
    return m_customName.isEmpty() ? defaultName() : m_customName;
}

QColor SpeakerHeaderModel::dotColor() const
{
    return Darkroom::speakerColor(m_speaker);
}

// Without a custom name the text is in the secondary colour, while the dot has the speaker's
// colour either way.
QColor SpeakerHeaderModel::nameColor() const
{
    return m_customName.isEmpty() ? Darkroom::textSecondary() : Darkroom::speakerColor(m_speaker);
}

QString SpeakerHeaderModel::renameHint()
{
    return QCoreApplication::translate("Subtitles", "改名");
}

QString SpeakerHeaderModel::fieldHint()
{
    return QCoreApplication::translate("Subtitles", "回车 · 全片都改");
}

QString SpeakerHeaderModel::toolTip()
{
    return QCoreApplication::translate("Subtitles", "给这位说话人起个名字，全片一起改");
}

void SpeakerHeaderModel::setDraft(const QString &draft)
{
    if (m_draft == draft)
        return;
    m_draft = draft;
    emit draftChanged();
}

void SpeakerHeaderModel::setEditing(bool editing)
{
    if (m_editing == editing)
        return;
    m_editing = editing;
    emit editingChanged();
}

void SpeakerHeaderModel::beginRename()
{
    // An unnamed speaker starts with an empty field, not the default name. The draft is filled
    // first, so handlers of editingChanged find it ready.
    setDraft(m_customName);
    setEditing(true);
}

void SpeakerHeaderModel::submit()
{
    if (!m_editing)
        return;
    setEditing(false);
    emit renameRequested(m_draft);
}

void SpeakerHeaderModel::focusLost()
{
    submit();
}

void SpeakerHeaderModel::cancel()
{
    setEditing(false);
}

} // namespace pelko
