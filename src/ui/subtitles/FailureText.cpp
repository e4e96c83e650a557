/*
 * Builds the plain texts of a failure for the clipboard and for feedback, masking each just before
 * it is returned.
 */
#include "FailureText.h"

#include "common/SecretMasking.h"

#include <QCoreApplication>

namespace pelko {

QString failureClipboardText(const QString &title, const QString &detail)
{
    return maskSecrets(title + QLatin1Char('\n') + detail);
}

QStringList failureFeedbackLines(bool isOriginal, const QString &title, const QString &detail)
{
    const QString label = isOriginal ? QCoreApplication::translate("Feedback", "识别字幕")
                                     : QCoreApplication::translate("Feedback", "翻译");
    QStringList lines;
    for (const QString &line : {label + QStringLiteral(" · ") + title, firstLineTrimmed(detail)}) {
        // Only the detail's line can be dropped here: the first one holds the separator even when
        // the title is empty.
        if (!line.isEmpty())
            lines << maskSecrets(line);
    }
    return lines;
}

} // namespace pelko
