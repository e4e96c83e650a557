/*
 * Shows the player's transcript as list rows without copying it: data() reads the cues through
 * m_player on demand, and the only state kept here is the current row. Player signals drive it,
 * with a new transcript or new speakers resetting all rows and a new index repainting two. Seeking
 * and renaming go the other way, to the player, and show here once it signals back.
 */
#include "TranscriptListModel.h"

#include <algorithm>

#include "PlayerModel.h"
#include "TranscriptFollow.h"
#include "common/TextFormat.h"
#include "common/TranscriptText.h"

#include <QClipboard>
#include <QGuiApplication>

namespace pelko {

TranscriptListModel::TranscriptListModel(QObject *parent) : QAbstractListModel(parent) {}

void TranscriptListModel::setPlayer(PlayerModel *player)
{
    // Without this, a replaced player would go on resetting this model.
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    if (player) {
        connect(player, &PlayerModel::transcriptChanged, this, &TranscriptListModel::reset);
        connect(player, &PlayerModel::speakersChanged, this, &TranscriptListModel::reset);
        connect(player, &PlayerModel::transcriptIndexChanged, this, &TranscriptListModel::updateCurrent);
    }
    reset();
}

void TranscriptListModel::reset()
{
    // No rows are stored here, so nothing is swapped between the two calls; they make views read
    // everything again.
    beginResetModel();
    endResetModel();
    emit countChanged();
    const int previous = m_current;
    // Forgetting the row first makes updateCurrent() announce it again even when the number is
    // unchanged: staying on 7 still emits currentIndexChanged with a previous of -1.
    m_current = -1;
    updateCurrent();
    // With no current row left, updateCurrent() sees -1 on both sides and stays silent, so the
    // loss is announced here.
    if (m_current == -1 && previous != -1)
        emit currentIndexChanged(previous);
}

void TranscriptListModel::updateCurrent()
{
    const int now = m_player && m_player->transcriptIndex() ? int(*m_player->transcriptIndex()) : -1;
    if (now == m_current)
        return;
    // The member changes before any signal goes out, because views answer dataChanged by calling
    // data(), which compares against m_current.
    const int previous = std::exchange(m_current, now);
    // Both rows are checked against the present row count, since an index may lie outside the
    // transcript.
    if (previous >= 0 && previous < rowCount())
        emit dataChanged(index(previous), index(previous), {ActiveRole});
    if (now >= 0 && now < rowCount())
        emit dataChanged(index(now), index(now), {ActiveRole});
    emit currentIndexChanged(previous);
}

int TranscriptListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_player ? 0 : int(m_player->transcript().size());
}

QVariant TranscriptListModel::data(const QModelIndex &index, int role) const
{
    if (!m_player || !index.isValid() || index.row() >= rowCount())
        return {};
    const QList<ComposedCue> &cues = m_player->transcript();
    const ComposedCue &cue = cues[index.row()];
    switch (role) {
    case TimeRole:
        return formatPlaybackTime(cue.start);
    case PrimaryRole:
        return cue.primary;
    case SecondaryRole:
        return cue.secondary.value_or(QString());
    case StartRole:
        return cue.start;
    case ActiveRole:
        return index.row() == m_current;
    case SpeakerRole:
    case SpeakerNumberRole:
    case SpeakerCustomNameRole: {
        // A header above the first cue of each run of one speaker, with a speaker map only.
        const std::optional<SpeakerMap> &speakers = m_player->speakers();
        // Holds a speaker number only on a row that opens a run. Other rows, and transcripts
        // without a speaker map, report -1 or an empty string.
        const std::optional<qint64> starts = speakers ? TranscriptText::cueStartsSpeaker(cues, index.row()) : std::nullopt;
        if (role == SpeakerNumberRole)
            return starts ? int(*starts) : -1;
        if (!starts)
            return QString();
        return role == SpeakerRole ? speakers->name(*starts) : speakers->customName(*starts).value_or(QString());
    }
    }
    return {};
}

QHash<int, QByteArray> TranscriptListModel::roleNames() const
{
    return {{TimeRole, "time"}, {PrimaryRole, "primary"}, {SecondaryRole, "secondary"},
            {StartRole, "start"}, {ActiveRole, "active"}, {SpeakerRole, "speakerHeader"},
            {SpeakerNumberRole, "speaker"}, {SpeakerCustomNameRole, "speakerCustomName"}};
}

int TranscriptListModel::scrollFor(int from, int to, bool hovering) const
{
    const auto opt = [](int i) { return i < 0 ? std::nullopt : std::optional<long long>(i); };
    return int(TranscriptFollow::onIndexChange(opt(from), opt(to), hovering));
}

double TranscriptListModel::anchoredContentY(double rowY, double rowHeight, double viewHeight, double contentHeight) const
{
    return TranscriptFollow::contentY(rowY, rowHeight, viewHeight, contentHeight);
}

void TranscriptListModel::seekTo(int row)
{
    if (m_player && row >= 0 && row < rowCount())
        m_player->seek(m_player->transcript()[row].start);
}

void TranscriptListModel::seekBeside(int step)
{
    if (rowCount() == 0 || step == 0)
        return;
    // With no current row, a downward step starts at the first line and an upward step does
    // nothing.
    if (m_current < 0) {
        if (step > 0)
            seekTo(0);
        return;
    }
    // At an end the clamp lands on the current row again, so stepping down from row 9 of 10
    // replays row 9 from its start.
    seekTo(std::clamp(m_current + step, 0, rowCount() - 1));
}

// Leaves speakers out, which suits copyRow(); copyAll() goes through the TranscriptText function,
// which takes the speaker map.
QString TranscriptListModel::transcriptText(const QList<ComposedCue> &cues)
{
    QStringList blocks;
    for (const ComposedCue &cue : cues)
        blocks << (cue.secondary ? cue.primary + QLatin1Char('\n') + *cue.secondary : cue.primary);
    return blocks.join(QStringLiteral("\n\n"));
}

void TranscriptListModel::copyRow(int row) const
{
    if (!m_player || row < 0 || row >= rowCount())
        return;
    QGuiApplication::clipboard()->setText(transcriptText({m_player->transcript()[row]}));
}

void TranscriptListModel::copyAll() const
{
    if (m_player)
        QGuiApplication::clipboard()->setText(TranscriptText::transcriptText(m_player->transcript(), m_player->speakers()));
}

void TranscriptListModel::renameSpeaker(int speaker, const QString &name)
{
    if (m_player && speaker >= 0)
        m_player->renameSpeaker(speaker, name);
}

} // namespace pelko
