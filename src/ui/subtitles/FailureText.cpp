#include "FailureText.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace pelko {

namespace {

const QString mask = QStringLiteral("••••");

} // namespace

QString maskSecrets(const QString &text)
{
    using RE = QRegularExpression;
    static const RE bearer(QStringLiteral(R"((\b(?:bearer|basic)\s+)[A-Za-z0-9._~+/=-]{4,})"), RE::CaseInsensitiveOption);
    static const RE named(QStringLiteral(R"(((?:api[_-]?key|x-api-key|x-goog-api-key|access[_-]?token|refresh[_-]?token|)"
                                         R"(secret|password|token|(?<![\w-])key)["']?\s*[:=]\s*["']?)[^\s"'&,;}]{4,})"),
                          RE::CaseInsensitiveOption);
    // Key shapes of the common providers, wherever they stand: "sk-…", "sk-ant-…", "AIza…".
    static const RE shaped(QStringLiteral(R"(\b(?:sk-[A-Za-z0-9_-]{8,}|AIza[0-9A-Za-z_-]{16,}|gsk_[A-Za-z0-9]{16,}|xai-[A-Za-z0-9]{16,})\b)"));
    QString masked = text;
    masked.replace(bearer, QStringLiteral("\\1") + mask);
    masked.replace(named, QStringLiteral("\\1") + mask);
    masked.replace(shaped, mask);
    return masked;
}

QString failureClipboardText(const QString &title, const QString &detail)
{
    return maskSecrets(title + QLatin1Char('\n') + detail);
}

QString firstLineTrimmed(const QString &text)
{
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return {};
}

QStringList failureFeedbackLines(bool isOriginal, const QString &title, const QString &detail)
{
    const QString label = isOriginal ? QCoreApplication::translate("Feedback", "识别字幕")
                                     : QCoreApplication::translate("Feedback", "翻译");
    QStringList lines;
    for (const QString &line : {label + QStringLiteral(" · ") + title, firstLineTrimmed(detail)}) {
        if (!line.isEmpty())
            lines << maskSecrets(line);
    }
    return lines;
}

} // namespace pelko
