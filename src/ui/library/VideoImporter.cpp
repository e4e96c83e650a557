/*
 * Runs a list of files through the library one at a time, collecting films and failures, and ends
 * with a single alert if there is something to report. Each run holds the cancel token of the
 * library session it began in, and all runs share the set of paths in flight. Since the importer
 * may be destroyed while a run is suspended, its members are touched after an import only once it
 * is known to be alive.
 */
#include "VideoImporter.h"

#include "common/AppError.h"
#include "common/Logging.h"
#include "library/LibraryService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace pelko {

namespace {

// Different spellings of a path, such as "/a/../b.mp4" and "/b.mp4", must give the same key for
// the in-flight set. Symbolic links are not resolved.
QString standardized(const QUrl &url)
{
    return QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath());
}

} // namespace

VideoImporter::VideoImporter(LibraryService &library, LibraryPrompter &prompter, QObject *parent)
    : QObject(parent), m_library(library), m_prompter(prompter)
{
    connect(&library, &LibraryService::rootURLChanged, this, [this] { m_librarySession = CancelSource{}; });
}

bool VideoImporter::isImporting(const QUrl &url) const
{
    return m_inFlight.contains(standardized(url));
}

Task<QList<MediaItem::Ptr>> VideoImporter::importVideoFiles(QList<QUrl> urls, VideoImportMode mode, FilmAction onFilm)
{
    QPointer<VideoImporter> self(this);
    // Taken once for the whole run, so the remaining files cannot go into a library opened later.
    const CancelToken token = m_librarySession.token();
    QList<MediaItem::Ptr> imported;
    QList<ImportFailure> failures;
    for (const QUrl &url : urls) {
        if (!self || token.isCancelled())
            co_return imported;
        const QString path = standardized(url);
        if (m_inFlight.contains(path))
            continue;
        // Entered before the import suspends, so that another run started meanwhile finds the path
        // taken.
        m_inFlight.insert(path);
        MediaItem::Ptr item;
        std::optional<QString> failure;
        bool cancelled = false;
        try {
            item = co_await m_library.importVideo(path, mode, token);
        } catch (const CancelledError &) {
            cancelled = true;
        } catch (const AppError &error) {
            failure = error.userMessage();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (!self)
            co_return imported;
        // Removed on success, failure and cancellation alike; a path left behind would be skipped
        // by every later run.
        m_inFlight.remove(path);
        // A film whose import ended after the library changed is neither returned nor given to
        // onFilm, and earlier failures go without an alert.
        if (cancelled || token.isCancelled())
            co_return imported;
        if (failure) {
            qCInfo(lcLibrary).noquote() << "not imported:" << path << *failure;
            failures.append({url.fileName(), *failure});
            continue;
        }
        imported.append(item);
        if (onFilm)
            onFilm(item);
    }
    if (const std::optional<ImportFailureAlert> alert = importFailureAlert(failures)) {
        PromptRequest request;
        request.kind = PromptRequest::Kind::Alert;
        request.message = alert->message;
        request.informative = alert->informative;
        request.buttons = {QCoreApplication::translate("Library", "好")};
        request.offersFeedback = true;
        co_await m_prompter.present(std::move(request));
    }
    co_return imported;
}

} // namespace pelko
