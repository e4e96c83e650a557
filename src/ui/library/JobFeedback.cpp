#include "JobFeedback.h"

#include "FailureText.h"
#include "pipeline/PipelineJob.h"

#include <QCoreApplication>
#include <QUrl>

namespace pelko {

namespace {

QString feedbackText(const char *text) { return QCoreApplication::translate("Feedback", text); }

} // namespace

JobFeedback JobFeedback::of(const PipelineJob &job)
{
    if (job.state() != PipelineJob::State::Failed)
        return {QStringLiteral("general"), {}};
    QStringList parts{job.failureTitle()};
    QString source = QStringLiteral("download_failed");
    const auto downloadParts = [&](const DownloadRequest &request) {
        parts << feedbackText("下载");
        const QUrl url(request.url);
        QString host = url.isValid() ? url.host(QUrl::FullyEncoded) : QString();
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
            source = QStringLiteral("transcribe_failed");
        } else if (stepAs<steps::Translate>(*step)) {
            parts << feedbackText("翻译");
            source = QStringLiteral("translate_failed");
        } else if (stepAs<steps::Render>(*step)) {
            parts << feedbackText("导出");
            source = QStringLiteral("export_failed");
        }
    }
    QStringList lines;
    for (const QString &line : {parts.join(QStringLiteral(" · ")), firstLineTrimmed(job.failureDetail())}) {
        // A provider may echo a key back in its error; the report never carries it.
        if (!line.isEmpty())
            lines << maskSecrets(line);
    }
    return {source, lines};
}

} // namespace pelko
