/*
 * Joins the studio model, the player and the window's services into the values the studio's views
 * bind to. The constructor builds the parts and wires their signals to this object's own; most
 * user actions are handed on to the model or the player. The subtitle is worked out here: a change
 * of the area or the video size fits the picture again, and a new picture, cue, style, tab or
 * watermark setting leads to `relayoutCue`, which stores the block that the cue properties read.
 */
#include "StudioViewModel.h"

#include "ClipFinderBarModel.h"
#include "StudioOnlineNotice.h"
#include "StudioTransportTexts.h"
#include "StudioViewerGeometry.h"
#include "export/WatermarkLabel.h"
#include "settings/AppSettings.h"
#include "library/LibraryService.h"
#include "player/PlayerModel.h"
#include "studio/TimelinePanelModel.h"

namespace pelko {

StudioViewModel::StudioViewModel(MediaItem::Ptr item, PlayerModel &player, Services services, QObject *parent)
    : QObject(parent), m_item(std::move(item)), m_player(player), m_services(std::move(services)), m_playback(player)
{
    // The save callback holds a guarded pointer, so it does nothing once the library is gone, and
    // its own handle on the film, so it does not depend on this object.
    QPointer<LibraryService> library = m_services.library;
    MediaItem::Ptr film = m_item;
    // The model takes the playback and the usage recorder by reference. Both members are declared
    // before it and so are destroyed after it; `m_noUsage` stands in when no recorder is given.
    m_model = std::make_unique<StudioModel>(
        m_item, m_playback,
        [library, film] {
            if (library)
                library->save(film);
        },
        m_services.usage ? *m_services.usage : m_noUsage, m_services.llm);
    m_timeline = new TimelinePanelModel(*m_model, nullptr, this);
    m_onlineNotice = new StudioOnlineNotice(m_item, m_services.pipeline, this);
    // Without settings the finder stays null, so later uses have to check it.
    if (m_services.settings)
        m_finder = new ClipFinderBarModel(*m_model, *m_services.settings, m_services.openProviderSettings, this);

    connect(m_item.get(), &MediaItem::clipsChanged, this, &StudioViewModel::clipsChanged);
    connect(m_item.get(), &MediaItem::linkedVideoPathChanged, this, &StudioViewModel::filmChanged);
    connect(m_item.get(), &MediaItem::videoFileNameChanged, this, &StudioViewModel::filmChanged);
    connect(m_model.get(), &StudioModel::inPointChanged, this, &StudioViewModel::marksChanged);
    connect(m_model.get(), &StudioModel::outPointChanged, this, &StudioViewModel::marksChanged);
    // A selected suggestion also decides whether a clip can be made, so it counts as a change of
    // the marks.
    connect(m_model.get(), &StudioModel::selectedSuggestionIDChanged, this, &StudioViewModel::marksChanged);
    // The frame rate enters the timecode text, so both the running time and the in and out texts
    // have to be read again.
    connect(m_model.get(), &StudioModel::frameRateChanged, this, &StudioViewModel::timeChanged);
    connect(m_model.get(), &StudioModel::frameRateChanged, this, &StudioViewModel::marksChanged);
    connect(m_model.get(), &StudioModel::videoSizeChanged, this, &StudioViewModel::updatePicture);
    connect(m_model.get(), &StudioModel::inspectorTabChanged, this, &StudioViewModel::inspectorTabChanged);
    // Entering or leaving the style tab can show or hide the sample line between cues.
    connect(m_model.get(), &StudioModel::inspectorTabChanged, this, &StudioViewModel::relayoutCue);

    // The player's signals report only later changes, so the timeline is given the present time
    // and play state first.
    m_timeline->setTime(player.currentTime());
    m_timeline->setIsPlaying(player.isPlaying());
    connect(&player, &PlayerModel::currentTimeChanged, this, [this] {
        m_timeline->setTime(m_player.currentTime());
        emit timeChanged();
    });
    connect(&player, &PlayerModel::isPlayingChanged, this, [this] {
        m_timeline->setIsPlaying(m_player.isPlaying());
        emit playingChanged();
    });
    connect(&player, &PlayerModel::transcriptChanged, this, [this] {
        m_timeline->refresh();
        if (m_finder)
            m_finder->refresh();
    });
    connect(&player, &PlayerModel::currentCueChanged, this, &StudioViewModel::relayoutCue);
    connect(&player, &PlayerModel::transcriptIndexChanged, this, &StudioViewModel::relayoutCue);
    if (m_services.library)
        connect(m_services.library, &LibraryService::subtitleStyleChanged, this, &StudioViewModel::relayoutCue);
    if (m_services.settings) {
        connect(m_services.settings, &AppSettings::studioWatermarkChanged, this, &StudioViewModel::relayoutCue);
        connect(m_services.settings, &AppSettings::studioSubtitleDeliveryChanged, this, &StudioViewModel::relayoutCue);
    }
}

StudioViewModel::~StudioViewModel() = default;

QString StudioViewModel::makeClipTitle()
{
    return StudioTransportTexts::makeClipTitle();
}

int StudioViewModel::minimumWindowWidth()
{
    return StudioViewerGeometry::studioMinimumWidth;
}

int StudioViewModel::minimumWindowHeight()
{
    return StudioViewerGeometry::studioMinimumHeight;
}

bool StudioViewModel::badgesShowTimecodes(double barWidth, double centreWidth, double groupWidth)
{
    return StudioViewerGeometry::badgesShowTimecodes(barWidth, centreWidth, groupWidth);
}

QString StudioViewModel::timecode() const
{
    return m_model->timecode(m_player.currentTime());
}

QString StudioViewModel::inPointText() const
{
    // Empty while no in point is set; the optional is tested before it is dereferenced.
    return m_model->inPoint() ? m_model->timecode(*m_model->inPoint()) : QString();
}

QString StudioViewModel::outPointText() const
{
    return m_model->outPoint() ? m_model->timecode(*m_model->outPoint()) : QString();
}

QString StudioViewModel::inBadge()
{
    return StudioTransportTexts::inBadge();
}

QString StudioViewModel::outBadge()
{
    return StudioTransportTexts::outBadge();
}

QString StudioViewModel::backSymbol() const
{
    // The film's kind is asked at each read, so the symbol, the tooltip and the step taken all
    // switch when the film gains or loses its picture.
    return StudioTransportTexts::back(isAudioOnly()).symbol;
}

QString StudioViewModel::backTooltip() const
{
    return StudioTransportTexts::back(isAudioOnly()).tooltip;
}

QString StudioViewModel::forwardSymbol() const
{
    return StudioTransportTexts::forward(isAudioOnly()).symbol;
}

QString StudioViewModel::forwardTooltip() const
{
    return StudioTransportTexts::forward(isAudioOnly()).tooltip;
}

QString StudioViewModel::playSymbol() const
{
    return StudioTransportTexts::playSymbol(m_player.isPlaying());
}

QString StudioViewModel::playTooltip()
{
    return StudioTransportTexts::playTooltip();
}

void StudioViewModel::shown()
{
    m_model->loadMediaFacts();
    m_model->loadPeaks();
}

void StudioViewModel::makeClipOrAcceptSuggestion()
{
    m_model->makeClipOrAcceptSuggestion();
}

void StudioViewModel::markIn()
{
    m_model->markIn();
}

void StudioViewModel::markOut()
{
    m_model->markOut();
}

void StudioViewModel::clearSelection()
{
    m_model->clearSelection();
}

void StudioViewModel::seekToIn()
{
    // Without an in point the player stays where it is.
    if (m_model->inPoint())
        m_player.seek(*m_model->inPoint());
}

void StudioViewModel::seekToOut()
{
    if (m_model->outPoint())
        m_player.seek(*m_model->outPoint());
}

void StudioViewModel::stepBack()
{
    const StudioTransportTexts::Step step = StudioTransportTexts::back(isAudioOnly());
    // A film with a picture has `frames` -1 and steps one frame; a sound-only film has 0 there and
    // skips by -5 seconds.
    step.frames ? m_player.step(step.frames) : m_player.skip(step.seconds);
}

void StudioViewModel::stepForward()
{
    const StudioTransportTexts::Step step = StudioTransportTexts::forward(isAudioOnly());
    step.frames ? m_player.step(step.frames) : m_player.skip(step.seconds);
}

void StudioViewModel::togglePlayPause()
{
    m_player.togglePlayPause();
}

void StudioViewModel::setPictureArea(double width, double height)
{
    const QSizeF area(width, height);
    // An unchanged area ends here, so repeated reports from the view cause no new layout.
    if (area == m_area)
        return;
    m_area = area;
    updatePicture();
}

void StudioViewModel::updatePicture()
{
    const QSizeF picture = StudioViewerGeometry::fitPicture(m_model->videoSize(), m_area);
    if (picture == m_picture)
        return;
    m_picture = picture;
    emit pictureChanged();
    // The subtitle is laid out from the picture's size, so this has to come after `m_picture` is
    // set.
    relayoutCue();
}

SubtitleStyle StudioViewModel::style() const
{
    return m_services.library ? m_services.library->subtitleStyle() : SubtitleStyle{};
}

// Chooses the line to show, finds its distance from the bottom and stores the finished block. It
// reads all its inputs afresh, so any signal that affects one of them can simply call it.
void StudioViewModel::relayoutCue()
{
    const SubtitleStyle shown = style();
    // Between cues the style tab keeps a line on the picture, so that its look can be judged.
    std::optional<ComposedCue> cue = m_player.currentCue();
    if (!cue && showsStyle()) {
        const QList<ComposedCue> &lines = m_player.transcript();
        const std::optional<qsizetype> index = m_player.transcriptIndex();
        // An index outside the list falls back to the first line, as does a missing one; with an
        // empty transcript there is no line to show.
        if (index && *index >= 0 && *index < lines.size())
            cue = lines[*index];
        else if (!lines.isEmpty())
            cue = lines.first();
    }
    if (cue)
        cue = shown.arrange({*cue}).first();
    // A margin set by the view takes precedence over the style's. The watermark can only raise it:
    // a margin of 40 with a clearance of 70 gives 70, while a margin of 90 stays.
    double margin = double(m_margin.value_or(shown.marginVertical));
    // As the export burns them: subtitles burned in with the watermark stand above it.
    if (m_services.settings && m_services.settings->studioWatermark()
        && m_services.settings->studioSubtitleDelivery() == SubtitleDelivery::BurnIn)
        margin = std::max(margin, double(WatermarkLabel::subtitleClearance(m_picture.width(), m_picture.height())));
    const double inset = StudioViewerGeometry::bottomInset(margin, m_picture.height());
    // The translation line's size as a share of a 1080-high picture: a size of 54 gives 0.05.
    const double scale = double(shown.translation.size) / 1080;
    // Runs without a cue as well, so that the block of a line that has ended is replaced.
    m_block = SubtitleLayout::overlay(cue, m_picture.width(), m_picture.height(), scale, inset, shown);
    emit cueChanged();
}

void StudioViewModel::setSubtitleMargin(int margin)
{
    // An unset margin equals no number, so the first call takes effect even with 0.
    if (m_margin == margin)
        return;
    m_margin = margin;
    relayoutCue();
}

} // namespace pelko
