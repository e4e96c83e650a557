#pragma once

#include "online/DownloadChoices.h"

#include <QString>

#include <exception>

namespace pelko {

// Turns a failed step's error into the reason code counted for usage events and the titled
// hint the failed job shows. Pure functions of the error; nothing is stored.
namespace FailureReasons {

struct Hint {
    QString title;
    QString detail;
    bool operator==(const Hint &) const = default;
};

// The error's user-facing text: an AppError's message, else what(); secrets masked (a tool's
// error can echo the proxy with its password).
QString errorText(const std::exception &error);

// A failure to read a browser's cookies: a cookie-access phrase and the word "cookie".
bool isCookieAccessError(const QString &text);
// A site's demand to sign in.
bool isLoginRequiredError(const QString &text);

// "llm_auth", "login_required", "network", "pipeline", "other: …" — one vocabulary.
QString errorCode(const std::exception &error);

// Whether a failed download keeps its partial files for a retry to resume: only when the
// network failed it. Any other failure (a full disk above all) is not cured by resuming.
bool keepsPartialDownload(const std::exception &error);

// `needsFullDiskAccess` tells whether the chosen browser's profile exists but cannot be read.
Hint failureHint(const std::exception &error, CookieBrowser browser, bool needsFullDiskAccess);

} // namespace FailureReasons
} // namespace pelko
