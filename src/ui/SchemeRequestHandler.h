#pragma once

#include "async/Task.h"
#include "shell/URLScheme.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace pelko {

class LibraryService;
class WindowRouter;

// The requests that reach the running program, from its own launch or handed over by a later
// one. While a library is open, an accepted pelko: link resolves to a film (importing a linked
// file when needed), and that film opens in its player window; other pelko: links are ignored.
// A file (a file: URL, as the desktop's "open with" gives) is imported as the library
// window's own import does and opened; a web link goes where a pasted link goes. What cannot
// be carried out (no library, a missing file, a file that is no video) is reported.
// Main thread only.
class SchemeRequestHandler : public QObject {
    Q_OBJECT

public:
    // Called with the user's message when importing a linked file fails.
    using FailureReporter = std::function<void(const QString &message)>;

    SchemeRequestHandler(LibraryService &library, WindowRouter &router, QObject *parent = nullptr);

    void setFailureReporter(FailureReporter report) { m_report = std::move(report); }
    // How a linked file is imported; the library window hands in its own, which reports a
    // failure in its alert and skips a file that is being imported already. Without one the
    // file goes straight to the library.
    void setLinkImporter(URLScheme::LinkImporter importer) { m_importer = std::move(importer); }
    // How a file the program was opened with is imported (the mode the user last chose);
    // without one it is imported as a pelko: link's file.
    void setFileImporter(URLScheme::LinkImporter importer) { m_fileImporter = std::move(importer); }
    // Where a web link goes: true when it went somewhere (the download dialog, the browser).
    using WebLinkHandler = std::function<bool(const QString &link)>;
    void setWebLinkHandler(WebLinkHandler handler) { m_webLinks = std::move(handler); }

    // Starts one request per link; each runs on by itself.
    void deliver(const QStringList &urls);
    // True when a player window was opened or brought forward. Never throws.
    Task<bool> handle(QString url);

private:
    LibraryService &m_library;
    WindowRouter &m_router;
    void report(const QString &message) const;

    FailureReporter m_report;
    URLScheme::LinkImporter m_importer;
    URLScheme::LinkImporter m_fileImporter;
    WebLinkHandler m_webLinks;
};

} // namespace pelko
