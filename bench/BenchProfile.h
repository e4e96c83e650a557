#pragma once

#include "model/MediaItemRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pelko::bench {

// Points the program's settings, data and runtime folders into `home`, for the children
// started afterwards.
void pointProfileAt(const QString &home);

// Runs a tool to its end and returns its standard output; throws when it fails or overruns.
QByteArray runTool(const QString &program, const QStringList &arguments, int timeoutMs = 60000);

// The folder of `record` inside the library at `root`, made; its files go there before the
// record is written.
QString makeFilmFolder(const QString &root, const MediaItemRecord &record);
void writeFilmRecord(const QString &folder, const MediaItemRecord &record);

// Settings of a returning user: the onboarding done, the library at `root` open.
void markReturningUser(const QString &root);

} // namespace pelko::bench
