#pragma once

#include "common/AppError.h"

#include <optional>

namespace pelko {

// The failures of library operations a user can meet; messages from the "Library" table.
class LibraryError : public AppError {
public:
    explicit LibraryError(QString message, QString reasonCode = QStringLiteral("library"), QString detail = {})
        : AppError(std::move(message), std::move(reasonCode), std::move(detail))
    {
    }

    const QString &message() const { return userMessage(); }

    static LibraryError notFound(const QString &displayName);
    static LibraryError newerFormat();
    static LibraryError notALibrary(const QString &folderName);
    static LibraryError folderNotEmpty(const QString &folderName);
    static LibraryError noLibraryOpen();
    static LibraryError nothingToExport();
    static LibraryError manifestUnreadable(const QString &folderName, const QString &detail);
    static LibraryError trashFailed(const QString &folderName, const QString &detail);
    // The library's folder cannot be written: neither the Trash nor a deletion can help.
    static LibraryError libraryReadOnly(const QString &detail);
    // FFmpeg finds neither a video nor an audio stream in the file (empty, text, damaged header).
    static LibraryError notMedia(const QString &fileName);
    // What stands at `path` when it is there but is no regular file (a named pipe, a socket,
    // a device, a folder), which nothing may open as a video; none for a file or nothing.
    static std::optional<LibraryError> notARegularFile(const QString &path);
};

// A move to the Trash that the volume cannot do. Callers recognise it by type and may offer
// to delete the film for good; `underlying` is the system's own explanation.
class TrashUnavailable : public AppError {
public:
    explicit TrashUnavailable(QString underlying);
    const QString &underlying() const { return detail(); }
};

} // namespace pelko
