#include "WorkflowFixture.h"

#include "WorkflowRail.h"
#include "settings/AppSettings.h"
#include "shell/AppNavigation.h"
#include "common/TextFormat.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::DownloadWorkflow;
using pelko::test::WorkflowFixture;

namespace {

QStringList column(const QVariantList &rows, const char *key)
{
    QStringList values;
    for (const QVariant &row : rows)
        values << row.toMap().value(QString::fromLatin1(key)).toString();
    return values;
}

QVariantMap rowOf(const WorkflowRail &rail, const QString &step)
{
    for (const QVariant &row : rail.rows()) {
        if (row.toMap().value("step") == step)
            return row.toMap();
    }
    return {};
}

// The import sheet's rail: the import itself, always run, carries the sheet's tiles; the
// subtitle steps follow the settings and their blockers, and the rail redraws when they change.
TEST(ImportRail, TheImportLeadsAndTheSubtitleStepsFollowTheirSettings)
{
    WorkflowFixture fixture;
    AppNavigation navigation;
    fixture.installModel(SpeechModel::defaultModel().id);
    fixture.pipeline.settings.setDownloadSubtitlePlan(DownloadSubtitlePlan::Original);
    WorkflowRail rail(Source::ImportVideos);
    rail.setServices(&fixture.pipeline.settings, &fixture.tools, &fixture.pipeline.models, &navigation);

    EXPECT_EQ(column(rail.rows(), "step"), (QStringList{"importVideo", "recognition", "translation"}));
    EXPECT_EQ(column(rail.rows(), "state"), (QStringList{"always", "on", "unavailable"}));
    EXPECT_EQ(column(rail.rows(), "ownStep"), (QStringList{"true", "false", "false"}));
    EXPECT_EQ(column(rail.rows(), "caption").first(), QStringLiteral("总是执行"));
    // The import has no switch; recognition shows its box; translation asks for a service.
    EXPECT_FALSE(rowOf(rail, "importVideo").value("showsSwitch").toBool());
    EXPECT_TRUE(rowOf(rail, "importVideo").value("hasBox").toBool());
    EXPECT_TRUE(rowOf(rail, "importVideo").value("lineActive").toBool());
    EXPECT_EQ(rowOf(rail, "recognition").value("recognition").toMap().value("modelName"),
              SpeechModel::defaultModel().name);
    EXPECT_EQ(rowOf(rail, "translation").value("translation").toMap().value("noticeAction"), QStringLiteral("去设置"));
    EXPECT_TRUE(rowOf(rail, "translation").value("needsFix").toBool());
    // The import never needs the downloader: no tools notice, whatever yt-dlp's state.
    fixture.makeMissing(ExternalTool::YtDlp);
    EXPECT_TRUE(rowOf(rail, "importVideo").value("toolsNotice").toMap().isEmpty());
    EXPECT_EQ(rowOf(rail, "importVideo").value("state"), QStringLiteral("always"));

    // A service made ready and the translation switch on: the plan is written, the rail follows.
    QSignalSpy redrawn(&rail, &WorkflowRail::rowsChanged);
    fixture.makeTranslationReady();
    rail.setStepOn("translation", true);
    EXPECT_EQ(fixture.pipeline.settings.downloadSubtitlePlan(), DownloadSubtitlePlan::Translated);
    EXPECT_GE(redrawn.count(), 1);
    EXPECT_EQ(column(rail.rows(), "state"), (QStringList{"always", "on", "on"}));
    EXPECT_EQ(rowOf(rail, "translation").value("translation").toMap().value("optionTitle"), QStringLiteral("智能翻译"));
    rail.setStepOn("recognition", false);
    EXPECT_EQ(fixture.pipeline.settings.downloadSubtitlePlan(), DownloadSubtitlePlan::None);
    EXPECT_EQ(column(rail.rows(), "state"), (QStringList{"always", "off", "off"}));
    EXPECT_FALSE(rowOf(rail, "importVideo").value("lineActive").toBool());
}

TEST(ImportRail, ALinkToTheSettingsLeavesTheSheetFirstAndWithoutServicesTheRailIsEmpty)
{
    WorkflowFixture fixture;
    AppNavigation navigation;
    WorkflowRail rail(Source::ImportVideos);
    EXPECT_TRUE(rail.rows().isEmpty());
    rail.setStepOn("recognition", true); // nothing to act on
    rail.setServices(&fixture.pipeline.settings, &fixture.tools, &fixture.pipeline.models, &navigation);
    ASSERT_EQ(rail.rows().size(), 3);

    bool left = false;
    QObject::connect(&rail, &WorkflowRail::leaving, [&] {
        left = true;
        EXPECT_FALSE(navigation.sidebar() && navigation.sidebar()->isSettings()); // not yet moved
    });
    rail.showSettings("aiProviders");
    EXPECT_TRUE(left);
    EXPECT_EQ(navigation.sidebar(), SidebarItem::settings(SettingsPane::AiProviders));
}

} // namespace

namespace {

// A build without the whisper engine offers no model download that could never be used: the
// recognition step is unavailable and its box says what this build lacks, in both rails.
TEST(ImportRail, WithoutTheWhisperEngineRecognitionSaysWhyAndOffersNoDownload)
{
    WorkflowFixture fixture;
    AppNavigation navigation;
    fixture.pipeline.models.setWhisperEngineAvailable(false);
    fixture.pipeline.settings.setDownloadSubtitlePlan(DownloadSubtitlePlan::Original);
    for (const Source source : {Source::ImportVideos, Source::Download}) {
        WorkflowRail rail(source);
        rail.setServices(&fixture.pipeline.settings, &fixture.tools, &fixture.pipeline.models, &navigation);
        const QVariantMap recognition = rowOf(rail, "recognition");
        EXPECT_EQ(recognition.value("state"), QStringLiteral("unavailable"));
        EXPECT_TRUE(recognition.value("needsFix").toBool());
        const QVariantMap box = recognition.value("recognition").toMap();
        EXPECT_TRUE(box.value("noticeMessage").toString().contains(QStringLiteral("不能用 Whisper 识别语音")))
            << box.value("noticeMessage").toString().toStdString();
        EXPECT_TRUE(box.value("noticeMessage").toString().contains(QStringLiteral("libwhisper")));
        EXPECT_FALSE(box.contains("noticeAction"));
        EXPECT_FALSE(box.contains("modelSize"));
        EXPECT_EQ(rowOf(rail, "translation").value("state"), QStringLiteral("unavailable"));
    }
    // Nothing recognises: the plan the settings hold does not turn the step on.
    EXPECT_FALSE(isStepEnabled(Step::Recognition, fixture.context));
}

} // namespace

namespace {

// A download asked for in the model notice that comes to nothing says why in that notice, which
// offers the download again; another model's failure is not the chosen one's.
TEST(DownloadRail, TheModelNoticeSaysWhyItsDownloadCameToNothing)
{
    pelko::test::LoopbackServer hub; // holds no model: every file is 404
    const SpeechModel chosen = SpeechModel::defaultModel();
    struct Case {
        const char *name;
        QString endpoint;
        QString tried;
        std::optional<QString> message; // none: the chosen model's own failure
    };
    for (const Case &c : {Case{"hub without the file", hub.url("/").toString(), chosen.id, std::nullopt},
                          Case{"source refused", "http://models.example", chosen.id, "模型下载地址必须以 https:// 开头"},
                          Case{"another model failed", hub.url("/").toString(), "tiny", "模型还没下载，只需下载一次。"}}) {
        SCOPED_TRACE(c.name);
        WorkflowFixture fixture;
        AppNavigation navigation;
        SpeechModelStore models{SpeechModelSettings{[&] { return c.endpoint; }, [] { return QString(); }, [](const QString &) {}},
                                pelko::test::TestEnvironment::makeFolder("models")};
        models.setWhisperEngineAvailable(true);
        fixture.pipeline.settings.setDownloadSubtitlePlan(DownloadSubtitlePlan::Original);
        WorkflowRail rail(Source::Download);
        rail.setServices(&fixture.pipeline.settings, &fixture.tools, &models, &navigation);
        QSignalSpy ended(&models, &SpeechModelStore::downloadEnded);
        if (c.tried == chosen.id)
            rail.downloadModel();
        else
            models.download(SpeechModel::modelOrDefault(c.tried));
        if (!models.lastError())
            ASSERT_TRUE(ended.wait(20'000));
        const QVariantMap box = rowOf(rail, "recognition").value("recognition").toMap();
        const QString message = box.value("noticeMessage").toString();
        if (c.message) {
            EXPECT_EQ(message, *c.message);
        } else {
            EXPECT_TRUE(message.startsWith(chosen.name + " 下载失败：")) << message.toStdString();
            EXPECT_EQ(message, models.downloadFailure(chosen.id).value_or(QString()));
        }
        EXPECT_EQ(box.value("noticeAction"), "下载 " + formatByteCount(chosen.sizeBytes));
    }
}

} // namespace
