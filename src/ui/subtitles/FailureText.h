#pragma once

#include <QString>
#include <QStringList>

#include "common/SecretMasking.h"
#include "feedback/FeedbackContext.h"

namespace pelko {

// Both pass through maskSecrets (SecretMasking.h).
// What "拷贝错误信息" puts on the clipboard: the title, a line feed, the detail; masked.
QString failureClipboardText(const QString &title, const QString &detail);

// The lines a failure's feedback carries: "识别字幕 · <title>" or "翻译 · <title>", then the
// detail's first non-empty line, trimmed; empty lines left out, secrets masked.
QStringList failureFeedbackLines(bool isOriginal, const QString &title, const QString &detail);

} // namespace pelko
