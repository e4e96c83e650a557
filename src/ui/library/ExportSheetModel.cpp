/*
 * Holds the choices of one export sheet and turns them into an export once a destination is
 * picked. Content, kind and ticked clips live here and pass through refresh, which derives titles,
 * visibility and permissions into m_state; delivery, quality, watermark and timeline live in the
 * shared settings, whose signals update the view. startExport marks the sheet busy, waits for a
 * file or folder panel, then launch picks one of four export calls from content and kind. The
 * sheet may be destroyed while the panel is open, so the code after the wait checks for that
 * first.
 */
#include "ExportSheetModel.h"

#include "FilePanels.h"
#include "platform/AppDirectories.h"
#include "common/FileNames.h"
#include "common/TextFormat.h"
#include "settings/AppSettings.h"

#include <QFileInfo>
#include <QWindow>


namespace pelko {

namespace {
using Content = ExportChoice::Content;
using Kind = ExportChoice::Kind;

// Names and values are paired by position, here and in the quality lists below, so an entry added
// to or moved in one list needs the same change in its partner.
const QStringList deliveryNames{QStringLiteral("burnIn"), QStringLiteral("sidecar"), QStringLiteral("none")};
const QList<SubtitleDelivery> deliveries{SubtitleDelivery::BurnIn, SubtitleDelivery::Sidecar, SubtitleDelivery::None};
const QStringList qualityNames{QStringLiteral("p720"), QStringLiteral("p1080"), QStringLiteral("original")};
const QList<ExportQuality> qualities{ExportQuality::P720, ExportQuality::P1080, ExportQuality::Original};
} // namespace

// The film must carry an item, which is read at once. The requested content and kind are only a
// wish: ExportSheetState::opening settles the pair from the clip count and from whether a primary
// subtitle exists. Every clip starts out ticked.
ExportSheetModel::ExportSheetModel(ExportActions &actions, AppSettings &settings, FilePanels *panels, ExportFilm film,
                                   ExportChoice::Content content, ExportChoice::Kind kind, QObject *parent)
    : QObject(parent), m_actions(actions), m_settings(settings), m_panels(panels), m_film(std::move(film))
{
    const QList<Clip> clips = m_film.item->clips();
    std::tie(m_content, m_kind) =
        ExportSheetState::opening(content, kind, int(clips.size()), m_film.selection.primary.has_value());
    for (const Clip &clip : clips)
        m_chosen.insert(clip.id);
    // The setters for these four settings emit nothing themselves; the view hears of a new value
    // through these connections, also when it was changed outside this sheet.
    connect(&m_settings, &AppSettings::studioSubtitleDeliveryChanged, this, &ExportSheetModel::changed);
    connect(&m_settings, &AppSettings::studioExportQualityChanged, this, &ExportSheetModel::changed);
    connect(&m_settings, &AppSettings::studioWatermarkChanged, this, &ExportSheetModel::changed);
    connect(&m_settings, &AppSettings::studioExportsFCPXMLChanged, this, &ExportSheetModel::changed);
    // Fills m_state, which the setters consult for disabled choices, before anyone can use the
    // sheet.
    refresh();
}

QString ExportSheetModel::content() const
{
    return m_content == Content::Clips ? QStringLiteral("clips") : QStringLiteral("film");
}

void ExportSheetModel::setContent(const QString &content)
{
    // Any string other than "clips" means the film. A disabled choice is ignored without a signal,
    // so the old value stays.
    const Content value = content == QStringLiteral("clips") ? Content::Clips : Content::Film;
    if (value == m_content || (value == Content::Clips && m_state.clipsDisabled))
        return;
    m_content = value;
    refresh();
    emit choiceMade(m_content, m_kind);
}

QString ExportSheetModel::kind() const
{
    return m_kind == Kind::Subtitles ? QStringLiteral("subtitles") : QStringLiteral("video");
}

void ExportSheetModel::setKind(const QString &kind)
{
    const Kind value = kind == QStringLiteral("subtitles") ? Kind::Subtitles : Kind::Video;
    if (value == m_kind || (value == Kind::Subtitles && m_state.subtitlesDisabled))
        return;
    m_kind = value;
    // The derived state is brought up to date before choiceMade, so listeners never read titles or
    // permissions of the previous kind.
    refresh();
    emit choiceMade(m_content, m_kind);
}

void ExportSheetModel::setFormat(const QString &format)
{
    const bool ass = format == QStringLiteral("ass");
    if (ass == m_ass)
        return;
    m_ass = ass;
    emit changed();
}

QString ExportSheetModel::delivery() const
{
    // A setting missing from the list has index -1, for which value() returns an empty string
    // instead of failing.
    return deliveryNames.value(deliveries.indexOf(m_settings.studioSubtitleDelivery()));
}

void ExportSheetModel::setDelivery(const QString &delivery)
{
    // An unknown name is dropped and the setting keeps its value.
    const int index = deliveryNames.indexOf(delivery);
    if (index >= 0)
        m_settings.setStudioSubtitleDelivery(deliveries[index]);
}

QString ExportSheetModel::quality() const
{
    return qualityNames.value(qualities.indexOf(m_settings.studioExportQuality()));
}

void ExportSheetModel::setQuality(const QString &quality)
{
    const int index = qualityNames.indexOf(quality);
    if (index >= 0)
        m_settings.setStudioExportQuality(qualities[index]);
}

bool ExportSheetModel::watermark() const { return m_settings.studioWatermark(); }
void ExportSheetModel::setWatermark(bool on) { m_settings.setStudioWatermark(on); }
bool ExportSheetModel::exportsTimeline() const { return m_settings.studioExportsFCPXML(); }
void ExportSheetModel::setExportsTimeline(bool on) { m_settings.setStudioExportsFCPXML(on); }

QStringList ExportSheetModel::disabledContents() const
{
    return m_state.clipsDisabled ? QStringList{QStringLiteral("clips")} : QStringList{};
}

QStringList ExportSheetModel::disabledKinds() const
{
    return m_state.subtitlesDisabled ? QStringList{QStringLiteral("subtitles")} : QStringList{};
}

QString ExportSheetModel::filmTitle() const { return m_film.item->title(); }
QString ExportSheetModel::filmLength() const { return formatPlaybackTime(m_film.length()); }

QVariantList ExportSheetModel::clipRows() const
{
    QVariantList rows;
    // The id is sent as text, and setClipChosen parses the same text back into a QUuid.
    for (const Clip &clip : m_film.item->clips())
        rows << QVariantMap{{QStringLiteral("id"), clip.id.toString()},
                            {QStringLiteral("title"), clip.title},
                            {QStringLiteral("length"), formatPlaybackTime(clip.duration())},
                            {QStringLiteral("chosen"), m_chosen.contains(clip.id)}};
    return rows;
}

QList<Clip> ExportSheetModel::chosenClips() const
{
    QList<Clip> chosen;
    // Walking the film's clips instead of the set gives the film's order and drops any ticked id
    // the film does not have.
    for (const Clip &clip : m_film.item->clips())
        if (m_chosen.contains(clip.id))
            chosen << clip;
    return chosen;
}

void ExportSheetModel::setClipChosen(const QString &id, bool chosen)
{
    const QUuid uuid(id);
    // Setting a tick to the state it already has ends here, which avoids a needless refresh.
    if (chosen == m_chosen.contains(uuid))
        return;
    if (chosen)
        m_chosen.insert(uuid);
    else
        m_chosen.remove(uuid);
    refresh();
}

void ExportSheetModel::refresh()
{
    ExportSheetInput input;
    input.content = m_content;
    input.kind = m_kind;
    input.clipCount = int(m_film.item->clips().size());
    // Only ticked clips add to the count and length: two of them lasting 30 and 45 give
    // chosenCount 2 and chosenLength 75.
    for (const Clip &clip : chosenClips()) {
        ++input.chosenCount;
        input.chosenLength += clip.duration();
    }
    input.filmLength = m_film.length();
    input.hasSubtitles = m_film.selection.primary.has_value();
    input.isAudioOnly = m_film.item->isAudioOnly();
    m_state = ExportSheetState::derive(input);
    emit changed();
}

void ExportSheetModel::startExport(QWindow *window)
{
    if (!canExport() || !m_panels)
        return;
    const QList<Clip> chosen = chosenClips();
    m_actions.recordStarted(m_film, m_content, m_kind, int(chosen.size()));
    // While this is set canExport is false, so a second press cannot open another panel.
    m_busy = true;
    emit changed();
    const bool clips = m_content == Content::Clips;
    const bool subtitles = m_kind == Kind::Subtitles;
    const QString extension = !subtitles ? QStringLiteral("mp4") : m_ass ? QStringLiteral("ass") : QStringLiteral("srt");
    // The lambda captures nothing and takes all it needs as parameters: those are kept in the
    // coroutine's own frame, whereas captures would die with the temporary lambda at the end of
    // this statement. QPointer parameters turn null if the sheet, panels or window are destroyed
    // during the wait.
    [](QPointer<ExportSheetModel> self, QPointer<FilePanels> panels, QPointer<QWindow> window, bool clips,
       QString extension, QString suggested) -> Task<> {
        ExportActions &actions = self->m_actions;
        // The panel may call this after the sheet has gone; it then refuses nothing, and the check
        // after the wait stops the export anyway.
        const FilePanels::FolderCheck check = [self](const QString &folder) {
            return self ? self->m_actions.folderRefusal(folder) : QString();
        };
        const QString start = actions.panelFolder();
        std::optional<QUrl> place;
        if (clips)
            place = co_await panels->chooseFolder(QUrl::fromLocalFile(start), window, check);
        else
            place = co_await panels->save(suggested + u'.' + extension, {extension}, window, {start, check});
        // Must come before any other use of self, since the sheet may have been deleted while the
        // panel was open.
        if (!self)
            co_return;
        // Cleared for a cancelled panel too, so that the button works again.
        self->m_busy = false;
        if (!place) {
            emit self->changed();
            co_return;
        }
        // A clip export answers with the folder itself; a film export answers with a file, so
        // /videos/a.mp4 is remembered as /videos.
        self->m_actions.rememberExportFolder(clips ? place->toLocalFile() : QFileInfo(place->toLocalFile()).absolutePath());
        self->launch(*place);
        emit self->changed();
        // Comes last, as the receiver may take the sheet down in response.
        emit self->closeRequested();
    }(this, m_panels, window, clips, extension, sanitizeFileName(m_film.item->title()));
}

void ExportSheetModel::launch(const QUrl &place)
{
    // Clip exports read the place as a folder, film exports as the file to write.
    const bool clips = m_content == Content::Clips;
    const bool subtitles = m_kind == Kind::Subtitles;
    const SubtitleFileFormat format = m_ass ? SubtitleFileFormat::Ass : SubtitleFileFormat::Srt;
    // Subtitle files are written after the sheet has gone; what fails reaches the user as an
    // export notice.
    if (clips && subtitles)
        m_actions.exportClipsSubtitles(m_film, chosenClips(), place.toLocalFile(), format);
    else if (subtitles)
        m_actions.exportFilmSubtitles(m_film, place.toLocalFile(), format);
    else if (clips)
        m_actions.exportClipsVideo(m_film, chosenClips(), place.toLocalFile());
    else
        m_actions.exportFilmVideo(m_film, place);
}

} // namespace pelko
