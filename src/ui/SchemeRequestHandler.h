#pragma once

#include "async/Task.h"
#include "shell/URLScheme.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace pelko {

class LibraryService;
class WindowRouter;

// The pelko: links that reach the running program, from its own launch or handed over by a
// later one. While a library is open, an accepted link resolves to a film (importing a linked
// file when needed), and that film opens in its player window; other links are ignored.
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

    // Starts one request per link; each runs on by itself.
    void deliver(const QStringList &urls);
    // True when a player window was opened or brought forward. Never throws.
    Task<bool> handle(QString url);

private:
    LibraryService &m_library;
    WindowRouter &m_router;
    FailureReporter m_report;
    URLScheme::LinkImporter m_importer;
};

} // namespace pelko
