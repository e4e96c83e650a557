#pragma once

#include "async/BlockingWait.h"
#include "pipeline/HeadlessPipeline.h"
#include "pipeline/PipelineSteps.h"
#include "platform/AppDirectories.h"
#include "platform/UsageEvents.h"
#include "support/LoopbackServer.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace pelko::test {

// Records the usage events the coordinator sends.
class RecordedUsage final : public UsageEvents {
public:
    QList<std::pair<QString, QVariantMap>> events;
    bool isStarted() const override { return true; }
    void capture(const QString &event, const QVariantMap &properties) override { events.append({event, properties}); }
    QString lastFailureReason() const
    {
        for (auto it = events.crbegin(); it != events.crend(); ++it) {
            if (it->first == QLatin1String("pipeline_step_failed"))
                return it->second.value(QStringLiteral("reason")).toString();
        }
        return {};
    }
};

// The real coordinator and step bodies over a fresh library, the system's yt-dlp and FFmpeg,
// and the installed speech models of the test's own data folder.
struct RecordedUsageOfARun {
    RecordedUsage usage;
};

struct RealPipeline : RecordedUsageOfARun, HeadlessPipeline {
    QString libraryFolder = TestEnvironment::makeFolder(QStringLiteral("Films"));

    RealPipeline()
        : HeadlessPipeline(TestEnvironment::makeFolder(QStringLiteral("config")) + QStringLiteral("/settings.json"), usage)
    {
        // The views over it are those of a build with the whisper engine; tests of a build
        // without it say so.
        models.setWhisperEngineAvailable(true);
        openLibrary(libraryFolder);
    }

    // Runs the job to its end (or until `whileRunning` has done its part).
    void run(const std::shared_ptr<PipelineJob> &job)
    {
        coordinator.add(job);
        try {
            blockingWait(job->task.join());
        } catch (...) {
        }
    }

    void useTranslationServer(const QString &baseURL)
    {
        settings.providers()->setBaseURLForProvider(baseURL, LLMProviderID::OpenAI);
        settings.providers()->setModelForProvider(QStringLiteral("gpt-test"), LLMProviderID::OpenAI);
        settings.providers()->setProviderEnabled(true, LLMProviderID::OpenAI);
        settings.providers()->storeTranslationProvider(LLMProviderID::OpenAI);
    }
};

// Installs a MOSS model file (only its magic matters) and points the engine at the stand-in
// library, which says `text` from 0.5 s to 1.8 s.
inline void installMossStandIn(SpeechModelStore &models, const QString &text)
{
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("moss"));
    QFile script(folder + QStringLiteral("/script.json"));
    script.open(QIODevice::WriteOnly);
    const QJsonObject segment{{"start_ms", 500}, {"end_ms", 1800}, {"text", text}, {"speaker", 1}};
    script.write(QJsonDocument(QJsonObject{{"status", 0}, {"segments", QJsonArray{segment}}}).toJson());
    script.close();
    qputenv("PELKO_CTRANSCRIBE_SCRIPT", QFile::encodeName(script.fileName()));
    qputenv("PELKO_CTRANSCRIBE_LIBRARY", PELKO_CTRANSCRIBE_STANDIN);
    QFile model(models.modelsFolder() + QStringLiteral("/MOSS-Transcribe-Diarize-Q5_K_M.gguf"));
    model.open(QIODevice::WriteOnly);
    model.write(QByteArray("GGUF") + QByteArray(60, '\0'));
    model.close();
    models.refresh();
}

// An OpenAI-compatible completion that answers every line with "译：" and its text.
inline HttpResponse translationReply(const HttpRequest &request)
{
    const QJsonArray messages = QJsonDocument::fromJson(request.body).object().value("messages").toArray();
    const QString prompt = messages.last().toObject().value("content").toString();
    const QJsonObject lines = QJsonDocument::fromJson(prompt.mid(prompt.indexOf('{')).toUtf8()).object();
    QJsonArray translations;
    for (const QJsonValue &line : lines.value("lines").toArray()) {
        const QJsonObject object = line.toObject();
        translations.append(QJsonObject{{"id", object.value("id")}, {"text", "译：" + object.value("text").toString()}});
    }
    const QString content = QString::fromUtf8(QJsonDocument(QJsonObject{{"translations", translations}}).toJson(QJsonDocument::Compact));
    const QJsonObject reply{{"choices", QJsonArray{QJsonObject{{"message", QJsonObject{{"role", "assistant"}, {"content", content}}}}}}};
    return HttpResponse::json(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

} // namespace pelko::test
