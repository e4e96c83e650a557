/*
 * Sorts each incoming link into web link, local file or parsed scheme request. With a library
 * open, a web link leaves through its callback, while the other two wait for a running reload,
 * pass through an importer and end at the router, which opens the film's player. This object may
 * be destroyed during either wait, so the code checks a guarded pointer before it uses members
 * again.
 */
#include "SchemeRequestHandler.h"

#include "WindowRouter.h"
#include "async/CancelToken.h"
#include "common/AppError.h"
#include "library/LibraryService.h"
#include "shell/URLScheme.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <QLoggingCategory>
#include <QPointer>

namespace pelko {
namespace {
Q_LOGGING_CATEGORY(lcScheme, "pelko.ui.scheme")
}

SchemeRequestHandler::SchemeRequestHandler(LibraryService &library, WindowRouter &router, QObject *parent)
    : QObject(parent), m_library(library), m_router(router)
{
}

void SchemeRequestHandler::deliver(const QStringList &urls)
{
    for (const QString &url : urls)
        handle(url);
}

void SchemeRequestHandler::report(const QString &message) const
{
    qCInfo(lcScheme).noquote() << "reported:" << message;
    if (m_report)
        m_report(message);
}

Task<bool> SchemeRequestHandler::handle(QString url)
{
    const bool isWebLink = url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                           || url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    const bool isFile = url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
    // Stays empty for a web link; those return before `*request` is read.
    std::optional<URLScheme::Request> request;
    if (isFile && QUrl(url).isLocalFile())
        request = URLScheme::OpenFile{QUrl(url)};
    else if (!isWebLink)
        request = URLScheme::parse(url);
    const bool accepted = request || isWebLink;
    const QString shown = isFile ? QUrl(url).toLocalFile() : url;
    qCInfo(lcScheme).noquote() << "received" << url << (accepted ? "(accepted)" : "(ignored)");
    if (!accepted)
        co_return false;
    if (!m_library.isOpen()) {
        qCInfo(lcScheme) << "no library is open; the link is ignored";
        report(QCoreApplication::translate("App", "还没有打开资料库。请先新建或打开一个资料库，再打开“%1”。").arg(shown));
        co_return false;
    }
    if (isWebLink) {
        const bool sent = m_webLinks && m_webLinks(url);
        qCInfo(lcScheme).noquote() << (sent ? "sent on the web link" : "no place for the web link") << url;
        if (!sent)
            report(QCoreApplication::translate("App", "无法打开链接“%1”。").arg(url));
        // False even when the link was sent on: true means that a player opened.
        co_return false;
    }
    QPointer self(this);
    // Taken before the first wait, so that the fallback importer below captures the library and
    // not `this`, which may be gone by the time it runs.
    LibraryService &library = m_library;
    // A link that arrives at start comes before the library has read its films: it would find
    // none of them. Wait for the read that runs.
    if (library.isReloading()) {
        co_await library.waitForReload();
        if (!self)
            co_return false;
    }
    MediaItem::Ptr film;
    try {
        // A file: URL prefers its own importer, then the link importer, then a plain linking
        // import. The copy lives in the coroutine's frame, so it outlasts this object if that goes
        // during the import.
        URLScheme::LinkImporter importer = isFile && m_fileImporter ? m_fileImporter : m_importer;
        if (!importer) {
            importer = [&library](QUrl file) { return library.importVideo(file.toLocalFile(), VideoImportMode::Link); };
        }
        film = co_await URLScheme::handle(*request, library, importer);
    } catch (const CancelledError &) {
        // A cancelled import ends quietly, with neither a log line nor a report.
        co_return false;
    } catch (const AppError &error) {
        qCWarning(lcScheme).noquote() << "import of" << url << "failed:" << error.userMessage() << error.detail();
        // Logging needs no member, but reporting does, so only the report depends on the object
        // still being there.
        if (self)
            self->report(error.userMessage());
        co_return false;
    } catch (const std::exception &error) {
        qCWarning(lcScheme) << "import of" << url << "failed:" << error.what();
        co_return false;
    }
    if (!self)
        co_return false;
    if (!film) {
        qCInfo(lcScheme).noquote() << "no film for" << url;
        co_return false;
    }
    // A null result from the router becomes false, for the log line and the caller alike.
    const bool opened = m_router.openPlayer(film->id()) != nullptr;
    qCInfo(lcScheme).noquote() << (opened ? "opened the player of" : "could not open the player of")
                               << film->id().toString(QUuid::WithoutBraces);
    co_return opened;
}

} // namespace pelko
