#pragma once

#include "common/AppError.h"

#include <QUrl>

namespace pelko {

// Why a filter list or a scriptlet release could not be taken. The blocker shows no message of
// its own (a queued list just shows as failed); the texts are for the log and the helper.
class BlockerDownloadError : public AppError {
public:
    enum class Kind {
        BadServerResponse,   // a status other than 200 (and 304 where it is expected), or not HTTP
        CannotParseResponse, // a list whose header does not look like a filter list
        TooLarge,            // a body over the cap
        ResourceUnavailable, // a release without a usable archive, or on another host
        Unverified,          // an archive that does not match the pinned release
        CorruptArchive,      // an archive that does not unpack into scriptlets
    };

    BlockerDownloadError(Kind kind, QUrl url, QString detail = {});
    Kind kind() const { return m_kind; }
    const QUrl &url() const { return m_url; }

private:
    Kind m_kind;
    QUrl m_url;
};

} // namespace pelko
