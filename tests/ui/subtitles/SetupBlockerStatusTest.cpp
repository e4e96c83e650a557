/*
 * Checks the status line that setupBlockerStatus builds from a missing requirement and a
 * SetupBlockerContext. Two parameterised suites feed it tables: the first has no download for the
 * blocker's own model, the second has one under way. The plain tests at the end cover a build
 * without the whisper engine and a model download that failed. Together they fix what wins when
 * several states hold at once: a model's own running download hides both a recorded failure and a
 * running installation.
 */
#include "SetupBlockerStatus.h"

#include <gtest/gtest.h>

using namespace pelko;
using Kind = SourceTrackStatus::Kind;

namespace {

const SourceTrackAction download{QStringLiteral("下载"), {}, TrackAction::installSetupRequirements};
const SourceTrackAction toSettings{QStringLiteral("去设置"), {}, TrackAction::openTranslationSettings};
// The stop action has no title. The cases below expect it wherever the line reports progress.
const SourceTrackAction stop{{}, {}, TrackAction::stopWork};

const QString modelText = QStringLiteral("需要先下载语音模型，下好后自动继续");
const QString serviceText = QStringLiteral("还没有翻译接口，填好后自动继续");
const QString componentsText = QStringLiteral("需要先安装组件，装好后自动继续");
const QString installing = QStringLiteral("正在安装组件…");

// An empty action or fraction is an expectation too: the line must then offer nothing or carry no
// progress value.
struct BlockerCase {
    const char *what;
    std::optional<SetupRequirement> requirement;
    bool isInstalling;
    Kind kind;
    QString text;
    std::optional<SourceTrackAction> action;
    std::optional<double> fraction;
};

class BlockerLine : public ::testing::TestWithParam<BlockerCase> {};

TEST_P(BlockerLine, SaysWhatIsMissingAndOffersTheFix)
{
    const BlockerCase &c = GetParam();
    SetupBlockerContext context;
    // Another model downloads: it must not stand in for the blocker's own model.
    context.downloads.insert(QStringLiteral("large-v3"), {5, 10});
    // The flag turns the model, ffmpeg and no-requirement lines into progress, while the service
    // line stays a warning with the same text and action.
    context.isInstallingSetup = c.isInstalling;
    const SourceTrackStatus status = setupBlockerStatus(c.requirement, context);
    EXPECT_EQ(status.kind, c.kind) << c.what;
    EXPECT_EQ(status.text, c.text) << c.what;
    EXPECT_EQ(status.action, c.action) << c.what;
    EXPECT_EQ(status.fraction, c.fraction) << c.what;
}

// This id has to equal the download key in ModelDownloadLine and differ from the key in
// BlockerLine, or the tables would exercise the wrong download.
const auto model = SetupRequirement::whisperModel(QStringLiteral("small"));
const auto service = SetupRequirement::translation();
const auto tool = SetupRequirement::forTool(ExternalTool::YtDlp);
const auto ffmpeg = SetupRequirement::subtitleCapableFFmpeg();

INSTANTIATE_TEST_SUITE_P(, BlockerLine, ::testing::Values(
    BlockerCase{"model not downloading", model, false, Kind::warning, modelText, download, {}},
    BlockerCase{"model during an installation", model, true, Kind::progress, installing, stop, {}},
    BlockerCase{"service", service, false, Kind::warning, serviceText, toSettings, {}},
    BlockerCase{"service ignores an installation", service, true, Kind::warning, serviceText, toSettings, {}},
    BlockerCase{"tool", tool, false, Kind::warning, componentsText, download, {}},
    BlockerCase{"subtitle ffmpeg", ffmpeg, false, Kind::warning, componentsText, download, {}},
    BlockerCase{"ffmpeg during an installation", ffmpeg, true, Kind::progress, installing, stop, {}},
    BlockerCase{"no requirement", std::nullopt, false, Kind::warning, componentsText, std::nullopt, {}},
    BlockerCase{"no requirement during an installation", std::nullopt, true, Kind::progress, installing, stop, {}}));

struct DownloadCase {
    const char *what;
    qint64 received;
    qint64 expected;
    QString text;
    double fraction;
};

class ModelDownloadLine : public ::testing::TestWithParam<DownloadCase> {};

TEST_P(ModelDownloadLine, ShowsTheTruncatedPercentEvenDuringAnInstallation)
{
    const DownloadCase &c = GetParam();
    // Both values must give the same line, because the model's own download says more than the
    // general installation text.
    for (const bool installing : {false, true}) {
        SetupBlockerContext context;
        context.downloads.insert(QStringLiteral("small"), {c.received, c.expected});
        context.isInstallingSetup = installing;
        const SourceTrackStatus status = setupBlockerStatus(model, context);
        EXPECT_EQ(status.kind, Kind::progress) << c.what;
        EXPECT_EQ(status.text, c.text) << c.what;
        // This has to be an ASSERT: the next line dereferences the optional, which is undefined
        // when it is empty.
        ASSERT_TRUE(status.fraction) << c.what;
        EXPECT_DOUBLE_EQ(*status.fraction, c.fraction) << c.what;
        EXPECT_EQ(status.action, stop) << c.what;
    }
}

// The percent is cut, not rounded: 999 of 1000 is 99.9 and shows 99%. The fraction stays within 0
// and 1, so 12 of 10 gives 1 and -4 of 10 gives 0. An expected size of 0 or -1 gives 0 instead of
// a division.
INSTANTIATE_TEST_SUITE_P(, ModelDownloadLine, ::testing::Values(
    DownloadCase{"two of three bytes", 2, 3, QStringLiteral("下载语音模型 · 66%"), 2.0 / 3.0},
    DownloadCase{"size not known yet", 0, 0, QStringLiteral("下载语音模型 · 0%"), 0},
    DownloadCase{"negative size", 7, -1, QStringLiteral("下载语音模型 · 0%"), 0},
    DownloadCase{"just short of the end", 999, 1000, QStringLiteral("下载语音模型 · 99%"), 0.999},
    DownloadCase{"more received than announced", 12, 10, QStringLiteral("下载语音模型 · 100%"), 1},
    DownloadCase{"negative received", -4, 10, QStringLiteral("下载语音模型 · 0%"), 0}));

} // namespace

namespace {

// A build without the whisper engine: a work waiting for a whisper model says why it cannot
// run and offers no download; a tool it waits for is still offered.
TEST(BlockerLineWithoutWhisper, SaysTheBuildCannotRecogniseAndOffersNoDownload)
{
    SetupBlockerContext context;
    context.whisperEngineAvailable = false;
    const SourceTrackStatus line = setupBlockerStatus(SetupRequirement::whisperModel(QStringLiteral("small")), context);
    EXPECT_EQ(line.kind, Kind::warning);
    // Matching a part leaves the rest of the sentence free to change.
    EXPECT_TRUE(line.text.contains(QStringLiteral("不能用 Whisper 识别语音"))) << line.text.toStdString();
    EXPECT_EQ(line.action, std::nullopt);
    const SourceTrackStatus toolLine = setupBlockerStatus(SetupRequirement::forTool(ExternalTool::YtDlp), context);
    EXPECT_EQ(toolLine.text, QStringLiteral("需要先安装组件，装好后自动继续"));
}

} // namespace

namespace {

// A model download that failed tells why and offers to try again; another model's failure and
// a running download of the same model do not.
TEST(BlockerLineAfterAFailedDownload, SaysWhyAndOffersRetry)
{
    const SetupRequirement moss = SetupRequirement::whisperModel(QStringLiteral("moss-q5_k_m"));
    const QString why = QStringLiteral("MOSS 0.9B 下载失败：网络请求失败：Connection refused");
    SetupBlockerContext context;
    // The missing engine must not matter for this model: the checks below still expect its
    // failure, its missing-model text and its progress.
    context.whisperEngineAvailable = false;
    context.downloadFailures.insert(moss.modelID, why);
    context.downloadFailures.insert(QStringLiteral("small"), QStringLiteral("Small 下载失败：…"));

    const SourceTrackStatus failed = setupBlockerStatus(moss, context);
    EXPECT_EQ(failed.kind, Kind::failure);
    EXPECT_EQ(failed.text, why);
    EXPECT_EQ(failed.action, (SourceTrackAction{QStringLiteral("重试"), {}, TrackAction::installSetupRequirements}));

    context.downloadFailures.remove(moss.modelID);
    EXPECT_EQ(setupBlockerStatus(moss, context).text, modelText);

    // The failure is put back before the download is added, so the last check proves that the
    // download wins while both are recorded.
    context.downloadFailures.insert(moss.modelID, why);
    context.downloads.insert(moss.modelID, {1, 4});
    EXPECT_EQ(setupBlockerStatus(moss, context).kind, Kind::progress);
}

} // namespace
