/*
 * Gives the views the facts, labels and permitted actions for the film in a player window, and
 * passes the user's choices on to the library, the deletion dialogs and the pipeline. It keeps no
 * film of its own: the getters read the window's current item and services at each call, and
 * either may be null. The window's signals are relayed so that bindings read again. The one result
 * kept here is the count of embedded subtitles, which a worker reads from the file and which is
 * dropped if the film has changed meanwhile.
 */
#include "PlayerFilmModel.h"

#include "AlertPresenter.h"
#include "FilmDeletion.h"
#include "FilmInfo.h"
#include "PlayerWindowModel.h"
#include "library/LibraryActions.h"
#include "library/LibraryService.h"
#include "pipeline/JobQueries.h"
#include "pipeline/PipelineCoordinator.h"
#include "platform/FileReveal.h"
#include "speech/SpeechModel.h"
#include "speech/WhisperError.h"

#include "async/MainThread.h"
#include "platform/EmbeddedSubtitles.h"

#include <QDesktopServices>
#include <QPointer>

namespace pelko {

PlayerFilmModel::PlayerFilmModel(PlayerWindowModel &window) : QObject(&window), m_window(window)
{
    connect(&window, &PlayerWindowModel::filmChanged, this, &PlayerFilmModel::filmChanged);
    connect(this, &PlayerFilmModel::filmChanged, this, &PlayerFilmModel::infoFactsChanged);
    connect(this, &PlayerFilmModel::filmChanged, this, &PlayerFilmModel::countEmbeddedSubtitles);
    connect(&window, &PlayerWindowModel::servicesChanged, this, &PlayerFilmModel::servicesChanged);
    // canRegenerate() depends on whether the film has an active job, so a change in the jobs must
    // make the views ask again.
    connect(&window, &PlayerWindowModel::jobsChanged, this, &PlayerFilmModel::regenerateChanged);
}

QString PlayerFilmModel::infoMetaLine() const
{
    const MediaItem::Ptr &item = m_window.item();
    return item ? FilmInfo::metaLine(*item) : QString();
}

QVariantList PlayerFilmModel::infoFacts() const
{
    QVariantList rows;
    if (!m_window.item())
        return rows;
    // While the import still reads the file's subtitles, they are not missing.
    const LibraryService *library = m_window.libraryService();
    const bool reading = library && library->isReadingEmbeddedSubtitles(m_window.item()->id());
    for (const FilmInfo::Fact &fact : FilmInfo::facts(*m_window.item(), reading ? std::nullopt : m_embedded))
        rows << QVariantMap{{QStringLiteral("label"), fact.label}, {QStringLiteral("value"), fact.value},
                            {QStringLiteral("link"), fact.link}, {QStringLiteral("revealPath"), fact.revealPath},
                            {QStringLiteral("warning"), fact.warning}};
    return rows;
}

void PlayerFilmModel::countEmbeddedSubtitles()
{
    const MediaItem::Ptr &item = m_window.item();
    const std::optional<QUrl> video = item ? item->videoURL() : std::nullopt;
    // Empty for no film, no video or a video that is not a local file; nothing is counted then.
    const QString file = video && video->isLocalFile() ? video->toLocalFile() : QString();
    // filmChanged may come again for the same file; the count already made or under way then
    // stands, and the file is not read twice.
    if (file == m_countedFile)
        return;
    m_countedFile = file;
    m_embedded.reset();
    if (file.isEmpty())
        return;
    // The lambda captures nothing and takes its values as parameters, because a coroutine copies
    // parameters into its own frame. Captures would live in the temporary lambda object, which is
    // gone once this statement ends, while the coroutine still waits for the worker.
    [](QPointer<PlayerFilmModel> self, QString file) -> Task<> {
        const EmbeddedSubtitles::Census census = co_await runOnWorker([file] { return EmbeddedSubtitles::census(file); });
        // During the wait the model may have been destroyed or the film changed. If the window
        // went from film A to film B, A's late census is dropped here and B's own fills the count.
        // After A, B and A again, both censuses of A pass, and both describe the right file.
        if (!self || self->m_countedFile != file)
            co_return;
        self->m_embedded = FilmInfo::EmbeddedCount{census.textStreams, census.pictureStreams};
        emit self->infoFactsChanged();
    }(QPointer<PlayerFilmModel>(this), file);
}

bool PlayerFilmModel::canDelete() const
{
    // All four are needed because deleteFilm() dereferences each of them, with this check as its
    // only guard.
    return m_window.alertPresenter() && m_window.libraryService() && m_window.pipelineCoordinator() &&
           m_window.libraryActions();
}

QVariantList PlayerFilmModel::deleteTrackItems() const
{
    QVariantList items;
    if (!m_window.item())
        return items;
    for (const SubtitleTrack &track : m_window.item()->orderedTracks())
        items << QVariantMap{{QStringLiteral("id"), track.id()}, {QStringLiteral("label"), FilmInfo::deleteTrackLabel(track)}};
    return items;
}

void PlayerFilmModel::deleteTrack(const QString &trackID)
{
    const MediaItem::Ptr &item = m_window.item();
    AlertPresenter *alerts = m_window.alertPresenter();
    LibraryService *library = m_window.libraryService();
    // Deleting a track needs only the alerts and the library, so this does not ask for
    // canDelete(), which also requires the pipeline and the library actions.
    if (!item || !alerts || !library)
        return;
    // The track is looked up afresh by its id, since the list a view shows may be older than the
    // film's tracks. An id that is no longer there does nothing.
    for (const SubtitleTrack &track : item->orderedTracks()) {
        if (track.id() == trackID) {
            FilmDeletion::askToDeleteTracks(*alerts, *library, item, track);
            return;
        }
    }
}

void PlayerFilmModel::deleteFilm()
{
    if (m_window.item() && canDelete())
        FilmDeletion::askToDeleteFilm(*m_window.alertPresenter(), *m_window.pipelineCoordinator(), *m_window.libraryActions(),
                                      *m_window.libraryService(), m_window.item());
}

void PlayerFilmModel::revealFilm() const
{
    if (m_window.item())
        revealInFileManager(FilmInfo::revealTarget(*m_window.item()));
}

void PlayerFilmModel::openSource(const QUrl &url) const
{
    const QString scheme = url.scheme().toLower();
    // Only web addresses are opened. Any other scheme, such as file, would make the desktop start
    // whatever program is registered for it.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}

bool PlayerFilmModel::canUseLibraryActions() const
{
    return m_window.libraryActions() != nullptr;
}

bool PlayerFilmModel::showsCopyIntoLibrary() const
{
    return m_window.item() && FilmInfo::originalAction(*m_window.item()) == FilmInfo::OriginalAction::Copy;
}

QString PlayerFilmModel::copyIntoLibraryText() const
{
    // Without a film this gives the text for one that is not importing.
    return FilmInfo::copyIntoLibraryText(m_window.item() && m_window.item()->isImporting());
}

bool PlayerFilmModel::canCopyIntoLibrary() const
{
    // showsCopyIntoLibrary() must come first: it is false without a film, which keeps the
    // dereference after it from meeting null.
    return showsCopyIntoLibrary() && !m_window.item()->isImporting();
}

bool PlayerFilmModel::showsRelocate() const
{
    return m_window.item() && FilmInfo::originalAction(*m_window.item()) == FilmInfo::OriginalAction::Relocate;
}

QString PlayerFilmModel::relocateText()
{
    return FilmInfo::relocateText();
}

QString PlayerFilmModel::regenerateTitle()
{
    return FilmInfo::regenerateTitle();
}

QString PlayerFilmModel::regenerateAutoText()
{
    return FilmInfo::regenerateAutoText();
}

QString PlayerFilmModel::regenerateSectionTitle()
{
    return FilmInfo::regenerateSectionTitle();
}

QVariantList PlayerFilmModel::spokenLanguages()
{
    QVariantList languages;
    for (const SpeechModel::Language &language : SpeechModel::languages()) {
        // The automatic choice is left out of the list; its wording comes separately from
        // regenerateAutoText().
        if (language.code != QLatin1String("auto"))
            languages << QVariantMap{{QStringLiteral("code"), language.code}, {QStringLiteral("label"), language.label}};
    }
    return languages;
}

bool PlayerFilmModel::canRegenerate() const
{
    const MediaItem::Ptr &item = m_window.item();
    PipelineCoordinator *pipeline = m_window.pipelineCoordinator();
    // The film and the pipeline are tested here as well, because regenerateUnavailableText() is
    // also empty when either is missing. An empty text alone therefore does not mean that
    // recognition can run. A film with an active job gets no second one.
    return item && pipeline && item->hasPlayableVideo() && !activeJob(pipeline->jobs(), item->id()) &&
           regenerateUnavailableText().isEmpty();
}

QString PlayerFilmModel::regenerateUnavailableText() const
{
    PipelineCoordinator *pipeline = m_window.pipelineCoordinator();
    if (!m_window.item() || !pipeline)
        return {};
    // The check is made for the "auto" step, whichever language the user picks afterwards.
    return pipeline->canRecognize(FilmInfo::regenerationStep(QStringLiteral("auto"))) ? QString()
                                                                                       : WhisperError::engineMissingTitle();
}

void PlayerFilmModel::copyIntoLibrary()
{
    // Checked again at the call, since an import may have started after the view last read
    // canCopyIntoLibrary().
    if (m_window.libraryActions() && canCopyIntoLibrary())
        m_window.libraryActions()->copyOriginalIntoLibrary(m_window.item());
}

void PlayerFilmModel::relocateOriginal()
{
    const MediaItem::Ptr &item = m_window.item();
    // The condition is a linked path, not showsRelocate(), so a film without one is left alone
    // whatever the view offers.
    if (m_window.libraryActions() && item && item->linkedVideoPath())
        m_window.libraryActions()->relocateOriginal(item);
}

void PlayerFilmModel::regenerateSubtitles(const QString &spokenLanguage)
{
    // Besides refusing a second job while one is active, this check ensures that the pipeline and
    // the film dereferenced below exist.
    if (canRegenerate())
        m_window.pipelineCoordinator()->add(FilmInfo::regenerationJob(*m_window.item(), spokenLanguage));
}

} // namespace pelko
