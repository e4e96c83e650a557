#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

namespace pelko {

// One logging category per area, named "pelko.<area>" (QT_LOGGING_RULES="pelko.library.debug=true").
// An area's files log through their own; views and the blocker keep finer ones of their own.
Q_DECLARE_LOGGING_CATEGORY(lcAsync)
Q_DECLARE_LOGGING_CATEGORY(lcCommon)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcModel)
Q_DECLARE_LOGGING_CATEGORY(lcProcess)
Q_DECLARE_LOGGING_CATEGORY(lcLibrary)
Q_DECLARE_LOGGING_CATEGORY(lcOnline)
Q_DECLARE_LOGGING_CATEGORY(lcSpeech)
Q_DECLARE_LOGGING_CATEGORY(lcTranslation)
Q_DECLARE_LOGGING_CATEGORY(lcExport)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcPipeline)
Q_DECLARE_LOGGING_CATEGORY(lcBrowser)
Q_DECLARE_LOGGING_CATEGORY(lcShell)

// What a log line says of a failure: an AppError's user message with its reason and detail
// (which the user never sees), or what() of any other exception; secrets masked, since a tool's
// error can echo a proxy's password or a request's key.
QString errorDetail(const std::exception &error);

} // namespace pelko
