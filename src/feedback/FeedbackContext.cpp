/*
 * Builds the short, redacted description that a feedback report carries. A failed job or an alert
 * is turned into a few lines of text, and make masks them and adds a new id. The general report is
 * the exception: it is built once, without lines, and keeps its id. One table ties each source to
 * its text name for both directions of conversion.
 */
#include "feedback/FeedbackContext.h"

#include "common/SecretMasking.h"
#include "pipeline/PipelineJob.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

#include <array>

namespace pelko {

namespace {

using Source = FeedbackContext::Source;

// rawValue and sourceFromRaw both search this table, so a new Source needs a row here and a higher
// array size. A source without a row would give an empty name and could not be read back.
constexpr std::array<std::pair<Source, const char *>, 10> sourceNames{{
    {Source::DownloadFailed, "download_failed"},
    {Source::TranscribeFailed, "transcribe_failed"},
    {Source::TranslateFailed, "translate_failed"},
    {Source::ExportFailed, "export_failed"},
    {Source::ExportDone, "export_done"},
    {Source::ClipsFailed, "clips_failed"},
    {Source::ClipsEmpty, "clips_empty"},
    {Source::Alert, "alert"},
    {Source::ComponentFailed, "component_failed"},
    {Source::General, "general"},
}};

QString feedbackText(const char *text) { return QCoreApplication::translate("Feedback", text); }

// The host as the link writes it: QUrl lower-cases hosts, and the report keeps the user's text.
QString hostAsWritten(const QString &link)
{
    const QUrl url(link);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const qsizetype scheme = link.indexOf(QStringLiteral("://"));
    if (scheme < 0)
        return url.host(QUrl::FullyEncoded);
    QString authority = link.mid(scheme + 3);
    const qsizetype end = authority.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (end >= 0)
        authority.truncate(end);
    // Whatever stands before the last @ is user name or password and must not reach the report.
    authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    // A bracketed IPv6 address contains colons of its own, so cutting at the last one could break
    // it.
    if (!authority.startsWith(QLatin1Char('['))) {
        const qsizetype port = authority.lastIndexOf(QLatin1Char(':'));
        if (port >= 0)
            authority.truncate(port);
    }
    return authority.compare(url.host(QUrl::FullyEncoded), Qt::CaseInsensitive) == 0 ? authority
                                                                                      : url.host(QUrl::FullyEncoded);
}

} // namespace

QString FeedbackContext::rawValue(Source source)
{
    for (const auto &[value, name] : sourceNames) {
        if (value == source)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<FeedbackContext::Source> FeedbackContext::sourceFromRaw(const QString &raw)
{
    for (const auto &[value, name] : sourceNames) {
        if (raw == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

FeedbackContext FeedbackContext::make(Source source, const QStringList &lines)
{
    // fromJob and fromAlert both end here, so their text is masked before it is stored. The fresh
    // id lets FeedbackCenter treat two reports with equal lines as separate ones.
    QStringList redacted;
    for (const QString &line : lines)
        redacted << redactFeedbackLine(line);
    return {QUuid::createUuid(), source, redacted};
}

FeedbackContext FeedbackContext::fromJob(const PipelineJob &job)
{
    if (job.state() != PipelineJob::State::Failed)
        return make(Source::General, {});
    QStringList parts{job.failureTitle()};
    // Stays in force when the job has no current step or one of a kind not tested below; the
    // download steps rely on it as well.
    Source source = Source::DownloadFailed;
    const auto downloadParts = [&](const DownloadRequest &request) {
        parts << feedbackText("下载");
        QString host = hostAsWritten(request.url);
        if (host.startsWith(QLatin1String("www.")))
            host.remove(0, 4);
        if (!host.isEmpty())
            parts << host;
    };
    if (const PipelineStep *step = job.currentStep()) {
        if (const auto *download = stepAs<steps::Download>(*step)) {
            downloadParts(download->request);
        } else if (const auto *video = stepAs<steps::DownloadVideo>(*step)) {
            downloadParts(video->request);
        } else if (stepAs<steps::Transcribe>(*step)) {
            parts << feedbackText("识别字幕");
            source = Source::TranscribeFailed;
        } else if (stepAs<steps::Translate>(*step)) {
            parts << feedbackText("翻译");
            source = Source::TranslateFailed;
        } else if (stepAs<steps::Render>(*step)) {
            parts << feedbackText("导出");
            source = Source::ExportFailed;
        }
    }
    if (!job.failureReached().isEmpty())
        parts << job.failureReached();
    QStringList lines;
    // The first line reads like "title · 翻译 · progress reached". The failure detail adds a second
    // line only if it holds visible text.
    for (const QString &line : {parts.join(QStringLiteral(" · ")), firstLineTrimmed(job.failureDetail())}) {
        if (!line.isEmpty())
            lines << line;
    }
    return make(source, lines);
}

FeedbackContext FeedbackContext::fromAlert(const QString &message, const QString &informative)
{
    QStringList lines{message};
    // With the message this makes five lines at most. Only truly empty lines are skipped, so a
    // line of spaces counts towards the four.
    lines << informative.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(0, 4);
    return make(Source::Alert, lines);
}

const FeedbackContext &FeedbackContext::generalContext()
{
    // Built without make because the id has to stay the same: FeedbackCenter compares ids, so
    // asking for the general report while it is shown or waiting adds no second one.
    static const FeedbackContext general{QUuid::createUuid(), Source::General, {}};
    return general;
}

QString redactFeedbackLine(const QString &line)
{
    // The query of a link can carry a signed address or a session; the link's path is enough
    // for a report.
    static const QRegularExpression query(QStringLiteral(R"re(\b([a-zA-Z][a-zA-Z0-9+.-]*://[^\s?#"'<>]*)\?[^\s#"'<>]*)re"));
    QString redacted = line;
    // The match ends at a #, a space, a quote or an angle bracket, so the text after the link
    // survives: /clip?sig=abc#t becomes /clip?••••#t. maskSecrets then works on what is left.
    redacted.replace(query, QStringLiteral("\\1?••••"));
    return maskSecrets(redacted);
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

} // namespace pelko
