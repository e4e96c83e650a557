#pragma once

#include <QList>
#include <QUrl>

namespace pelko {

// The file URLs among `urls` whose file-name extension names a movie, video or audio type, in
// the order given, each once. Only the extension is looked at: a missing file passes.
QList<QUrl> supportedMediaURLs(const QList<QUrl> &urls);
bool isSupportedMediaURL(const QUrl &url);

} // namespace pelko
