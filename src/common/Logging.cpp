/*
 * Defines the logging categories and turns an exception into the text a log line carries, with
 * secrets masked.
 */
#include "common/Logging.h"

#include "common/AppError.h"
#include "common/SecretMasking.h"

namespace pelko {

Q_LOGGING_CATEGORY(lcAsync, "pelko.async")
Q_LOGGING_CATEGORY(lcCommon, "pelko.common")
Q_LOGGING_CATEGORY(lcPlatform, "pelko.platform")
Q_LOGGING_CATEGORY(lcModel, "pelko.model")
Q_LOGGING_CATEGORY(lcProcess, "pelko.process")
Q_LOGGING_CATEGORY(lcLibrary, "pelko.library")
Q_LOGGING_CATEGORY(lcOnline, "pelko.online")
Q_LOGGING_CATEGORY(lcSpeech, "pelko.speech")
Q_LOGGING_CATEGORY(lcTranslation, "pelko.translation")
Q_LOGGING_CATEGORY(lcExport, "pelko.export")
Q_LOGGING_CATEGORY(lcSettings, "pelko.settings")
Q_LOGGING_CATEGORY(lcPipeline, "pelko.pipeline")
Q_LOGGING_CATEGORY(lcBrowser, "pelko.browser")
Q_LOGGING_CATEGORY(lcShell, "pelko.shell")

QString errorDetail(const std::exception &error)
{
    // The cast comes first because what() of an AppError holds only the user message; reason and
    // detail would be lost. A FileSystemError with a reason reads "message [file_system]: reason".
    if (const auto *appError = dynamic_cast<const AppError *>(&error)) {
        QString text = appError->userMessage();
        if (!appError->reasonCode().isEmpty())
            text += QStringLiteral(" [%1]").arg(appError->reasonCode());
        if (!appError->detail().isEmpty())
            text += QStringLiteral(": ") + appError->detail();
        // Masking runs on the joined text, so message, reason code and detail are all covered.
        return maskSecrets(text);
    }
    return maskSecrets(QString::fromUtf8(error.what()));
}

} // namespace pelko
