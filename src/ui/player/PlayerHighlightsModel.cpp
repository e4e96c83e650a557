/*
 * Turns the clip suggestions of the window's open film into what the player's views show: spans on
 * the progress bar, list rows and the ids playing at the play head. No copy of the highlights is
 * kept here; spans() and rows() build their lists from the item on each call, while the scrubber
 * model has its values pushed to it. The window's signals drive this: a change of film or
 * highlights is passed on as highlightsChanged, which also refreshes the scrubber and the playing
 * ids. Time signals refresh only those two and leave the lists alone.
 */
#include "PlayerHighlightsModel.h"

#include "HighlightRows.h"
#include "HighlightScrubberModel.h"
#include "HighlightSpans.h"
#include "PlayerWindowModel.h"
#include "TranscriptListModel.h"
#include "PlayerTranscriptModel.h"
#include "settings/AppSettings.h"

namespace pelko {

PlayerHighlightsModel::PlayerHighlightsModel(PlayerWindowModel &window)
    : QObject(&window), m_window(window), m_scrubber(new HighlightScrubberModel(this))
{
    // Film and highlight changes both end in this object's own highlightsChanged, so the two
    // updates hang on that one signal and QML bindings on it refresh as well.
    connect(&window, &PlayerWindowModel::highlightsChanged, this, &PlayerHighlightsModel::highlightsChanged);
    connect(&window, &PlayerWindowModel::filmChanged, this, &PlayerHighlightsModel::highlightsChanged);
    connect(this, &PlayerHighlightsModel::highlightsChanged, this, &PlayerHighlightsModel::updateScrubber);
    connect(this, &PlayerHighlightsModel::highlightsChanged, this, &PlayerHighlightsModel::updatePlaying);
    connect(&window, &PlayerWindowModel::timeChanged, this, &PlayerHighlightsModel::updateScrubber);
    connect(&window, &PlayerWindowModel::timeChanged, this, &PlayerHighlightsModel::updatePlaying);
    connect(&window, &PlayerWindowModel::playHeadMoved, this, &PlayerHighlightsModel::updatePlaying);
}

QVariantList PlayerHighlightsModel::spans() const
{
    QVariantList spans;
    const MediaItem::Ptr &item = m_window.item();
    if (!item)
        return spans;
    // The player's duration comes first, since its tick replaces the stored length with the one
    // the engine reports; the item's length serves until there is a player. Starts are fractions
    // of it: 50 s into a 200 s film is 0.25.
    const double length = m_window.player() ? m_window.player()->duration() : item->duration();
    for (const HighlightSpans::Span &span : HighlightSpans::layout(item->clipSuggestions(), length))
        spans << QVariantMap{{QStringLiteral("start"), span.start}, {QStringLiteral("width"), span.width},
                             {QStringLiteral("number"), span.number}};
    return spans;
}

void PlayerHighlightsModel::updateScrubber()
{
    const MediaItem::Ptr &item = m_window.item();
    m_scrubber->setHighlights(item ? item->clipSuggestions() : QList<ClipSuggestion>{});
    m_scrubber->setDuration(m_window.player() ? m_window.player()->duration() : 0);
    m_scrubber->setTime(m_window.shownTime());
    // The path stays empty for an audio film, a film without a video and a video that is not a
    // local file.
    const std::optional<QUrl> video = item && !item->isAudioOnly() ? item->videoURL() : std::nullopt;
    m_scrubber->setVideoPath(video && video->isLocalFile() ? video->toLocalFile() : QString());
}

QVariantList PlayerHighlightsModel::rows() const
{
    QVariantList rows;
    if (!m_window.item())
        return rows;
    // The id is written without braces, and play() compares against the same form, so both must
    // change together.
    for (const ClipSuggestion &highlight : m_window.item()->clipSuggestions())
        rows << QVariantMap{{QStringLiteral("id"), highlight.id.toString(QUuid::WithoutBraces)},
                            {QStringLiteral("number"), int(highlight.number)},
                            {QStringLiteral("title"), highlight.title},
                            {QStringLiteral("reason"), highlight.reason},
                            {QStringLiteral("start"), highlight.start},
                            {QStringLiteral("times"), HighlightRows::timesText(highlight)}};
    return rows;
}

void PlayerHighlightsModel::updatePlaying()
{
    const MediaItem::Ptr &item = m_window.item();
    PlayerModel *player = m_window.player();
    // Reads the player's own time, not the shownTime() that the scrubber gets.
    const QStringList playing = item && player ? HighlightRows::playingIds(item->clipSuggestions(), player->currentTime())
                                               : QStringList();
    // Time signals come far more often than a highlight begins or ends, so an unchanged list sends
    // no signal.
    if (playing == m_playing)
        return;
    m_playing = playing;
    emit playingChanged();
}

QString PlayerHighlightsModel::note() const
{
    return m_window.item() ? HighlightRows::note(m_window.item()->clipSuggestions()) : QString();
}

bool PlayerHighlightsModel::showsHint() const
{
    // Only collects the three facts, with a missing film or missing settings counting as false;
    // HighlightRows makes the decision.
    HighlightRows::HintInputs inputs;
    inputs.hasHighlights = m_window.item() && !m_window.item()->clipSuggestions().isEmpty();
    inputs.hasFinderChoice = m_window.appSettings() && m_window.appSettings()->clipFinderChoice().has_value();
    inputs.hasTranscript = m_window.transcript()->lines()->rowCount() > 0;
    return HighlightRows::showsHint(inputs);
}

QString PlayerHighlightsModel::title()
{
    return HighlightRows::title();
}

QString PlayerHighlightsModel::hint()
{
    return HighlightRows::hint();
}

QString PlayerHighlightsModel::footer()
{
    return HighlightRows::footer();
}

QString PlayerHighlightsModel::openStudioText()
{
    return HighlightRows::openStudio();
}

QString PlayerHighlightsModel::rowTip()
{
    return HighlightRows::rowTip();
}

void PlayerHighlightsModel::play(const QString &id)
{
    const MediaItem::Ptr &item = m_window.item();
    PlayerModel *player = m_window.player();
    if (!item || !player)
        return;
    for (const ClipSuggestion &highlight : item->clipSuggestions()) {
        if (highlight.id.toString(QUuid::WithoutBraces) == id) {
            // Seeking first makes playback begin at the highlight instead of the old position. An
            // id that matches no highlight leaves the player as it is.
            player->seek(highlight.start);
            player->play();
            return;
        }
    }
}

void PlayerHighlightsModel::openStudio()
{
    m_window.setMode(QStringLiteral("studio"));
}

} // namespace pelko
