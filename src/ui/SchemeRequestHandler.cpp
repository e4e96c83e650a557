#include "SchemeRequestHandler.h"

#include "WindowRouter.h"
#include "async/CancelToken.h"
#include "common/AppError.h"
#include "library/LibraryService.h"
#include "shell/URLScheme.h"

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

Task<bool> SchemeRequestHandler::handle(QString url)
{
    const std::optional<URLScheme::Request> request = URLScheme::parse(url);
    qCInfo(lcScheme).noquote() << "received" << url << (request ? "(accepted)" : "(ignored)");
    if (!request)
        co_return false;
    if (!m_library.isOpen()) {
        qCInfo(lcScheme) << "no library is open; the link is ignored";
        co_return false;
    }
    QPointer self(this);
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
        URLScheme::LinkImporter importer = m_importer;
        if (!importer) {
            importer = [&library](QUrl file) { return library.importVideo(file.toLocalFile(), VideoImportMode::Link); };
        }
        film = co_await URLScheme::handle(*request, library, importer);
    } catch (const CancelledError &) {
        co_return false;
    } catch (const AppError &error) {
        qCWarning(lcScheme).noquote() << "import of" << url << "failed:" << error.userMessage() << error.detail();
        if (self && self->m_report)
            self->m_report(error.userMessage());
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
    const bool opened = m_router.openPlayer(film->id()) != nullptr;
    qCInfo(lcScheme).noquote() << (opened ? "opened the player of" : "could not open the player of")
                               << film->id().toString(QUuid::WithoutBraces);
    co_return opened;
}

} // namespace pelko
