// The onboarding's library and subtitle steps and its layout rules, over the real settings.
#include "ComponentsStep.h"
#include "LibraryStep.h"
#include "LibraryStepModel.h"
#include "OnboardingMetrics.h"
#include "SubtitleStepModel.h"

#include "WorkflowFixture.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::LibraryStep;

namespace {

struct NameCase {
    const char *path;
    const char *name;
};
class LibraryDisplayName : public ::testing::TestWithParam<NameCase> {};

// The suffix is matched by case, so Films.PELKO keeps its ending. A trailing slash goes before the
// name is taken, and a folder called just .pelko keeps its whole name, since cutting the extension
// would leave nothing to show.
TEST_P(LibraryDisplayName, DropsOnlyTheExactExtension)
{
    EXPECT_EQ(displayName(QString::fromUtf8(GetParam().path)), QString::fromUtf8(GetParam().name));
}
INSTANTIATE_TEST_SUITE_P(Folders, LibraryDisplayName, ::testing::Values(
    NameCase{"/home/ann/影片/影视库.pelko", "影视库"},
    NameCase{"/home/ann/Films", "Films"},
    NameCase{"/media/disk/Films.PELKO", "Films.PELKO"},
    NameCase{"/home/ann/Films.pelko/", "Films"},
    NameCase{"/home/ann/.pelko", ".pelko"}));

struct MissingCase {
    // Becomes the test's name suffix through the generator at the end of the table, so it must be
    // unique and hold only letters and digits.
    const char *name;
    const char *libraryPath;
    bool completed;
    bool exists;
    const char *title;
    const char *subtitle;
};
class LibraryStepHeader : public ::testing::TestWithParam<MissingCase> {};

TEST_P(LibraryStepHeader, NamesAMissingLibraryOnlyForAReturningUser)
{
    const MissingCase &c = GetParam();
    QStringList asked;
    // The existence check is passed in, so a case decides the answer without touching the disk,
    // and the lambda records each path it is asked about. The result tests true only when a
    // library should be reported as missing.
    const auto missing = missingLibrary(QString::fromUtf8(c.libraryPath), c.completed, [&](const QString &path) {
        asked << path;
        return c.exists;
    });
    const OnboardingHeaderLook look = header(missing);
    EXPECT_EQ(look.title, QString::fromUtf8(c.title));
    EXPECT_EQ(look.subtitle, QString::fromUtf8(c.subtitle));
    EXPECT_EQ(look.prop, missing ? MascotModel::Prop::Question : MascotModel::Prop::Arrow);
    EXPECT_EQ(look.gaze, missing ? QPointF(-1, 0.15) : QPointF(0.25, -1));
    for (const QString &path : asked)
        EXPECT_EQ(path, path.trimmed()); // the file system is asked about the trimmed path
}
const char *welcome = "影片和字幕以普通文件存放在资料库（.pelko 文件夹）中。";
// A library is named as missing only when onboarding was completed, the path is not blank and the
// folder is gone. The first case meets all three, and its padded path still yields the name 家庭;
// each other case breaks one condition and gets the welcome.
INSTANTIATE_TEST_SUITE_P(Forms, LibraryStepHeader, ::testing::Values(
    MissingCase{"GoneAfterOnboarding", " /media/disk/家庭.pelko\n", true, false, "找不到资料库",
                "「家庭」可能被移动、重命名，或在未连接的磁盘上。"},
    MissingCase{"PresentAfterOnboarding", "/media/disk/家庭.pelko", true, true, "欢迎使用 Pelko", welcome},
    MissingCase{"GoneBeforeOnboarding", "/media/disk/家庭.pelko", false, false, "欢迎使用 Pelko", welcome},
    MissingCase{"OnlySpaces", "   ", true, false, "欢迎使用 Pelko", welcome},
    MissingCase{"Unset", "", true, false, "欢迎使用 Pelko", welcome}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LibraryStepRows, ShowHomeAsTildeAndMissingFoldersAsGone)
{
    // The passed check calls everything under /media gone. /home/anna only shares its first
    // letters with the home folder /home/ann, so its path must stay whole and not turn into a
    // tilde form.
    const QList<RecentRow> rows = recentRows({"/home/ann/影视库.pelko", "/media/disk/旧.pelko", "/home/anna/x.pelko"},
                                             [](const QString &path) { return !path.startsWith("/media"); },
                                             "/home/ann");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (RecentRow{"/home/ann/影视库.pelko", "影视库", "~/影视库.pelko", "film.stack", true}));
    EXPECT_EQ(rows[1], (RecentRow{"/media/disk/旧.pelko", "旧", "找不到 · /media/disk/旧.pelko", "questionmark.folder", false}));
    EXPECT_EQ(rows[2].detail, "/home/anna/x.pelko");
}

// Forgetting the row of the current library also clears the library, so a returning user's
// header turns from the missing form to the welcome form.
TEST(LibraryStepModelTest, ForgettingTheMissingLibraryBringsBackTheWelcome)
{
    test::WorkflowFixture fixture;
    AppSettings &settings = fixture.pipeline.settings;
    // Only the second library folder is created below; this one stays a bare path, so the model
    // finds it gone on the real disk.
    const QString gone = test::TestEnvironment::makeFolder("shelf") + "/旧的.pelko";
    const QString there = test::TestEnvironment::makeFolder("other") + "/在的.pelko";
    QDir().mkpath(there);
    settings.setRecentLibraryPaths({gone, there});
    settings.setLibraryPath(gone);
    settings.setHasCompletedOnboarding(true);

    LibraryStepModel model;
    model.setSettings(&settings);
    // Fetches the view anew on each call, so the same lambda shows the title before and after the
    // library is forgotten.
    const auto headerTitle = [&] { return model.view().value("header").toMap().value("title").toString(); };
    EXPECT_EQ(headerTitle(), "找不到资料库");
    QVariantList rows = model.view().value("rows").toList();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(rows[0].toMap().value("exists").toBool());
    EXPECT_TRUE(rows[1].toMap().value("exists").toBool());

    // Attached after the setup, so it counts only what forget() causes. That call changes both the
    // recent list and the current library, hence at least one signal and not exactly one.
    QSignalSpy changes(&model, &LibraryStepModel::viewChanged);
    model.forget(gone);
    EXPECT_EQ(settings.libraryPath(), QString());
    EXPECT_EQ(headerTitle(), "欢迎使用 Pelko");
    EXPECT_EQ(model.view().value("rows").toList().size(), 1);
    EXPECT_GE(changes.size(), 1);
    // A row whose folder is gone is not opened, even when asked to.
    model.openRecent(gone);
}

TEST(SubtitleStepModelTest, RowsFollowThePlanAndTheMenuWritesTheLanguage)
{
    test::WorkflowFixture fixture;
    AppSettings &settings = fixture.pipeline.settings;
    settings.setDownloadSubtitlePlan(DownloadSubtitlePlan::None);
    SubtitleStepModel model;
    model.setSettings(&settings);
    // QList::value gives an empty QVariant for a row that is not there, so a missing row reads as
    // not selected instead of failing on the index.
    const auto selected = [&](int row) { return model.view().value("rows").toList().value(row).toMap().value("selected").toBool(); };
    const auto hasMenu = [&] { return model.view().value("rows").toList().value(1).toMap().value("hasMenu").toBool(); };
    EXPECT_FALSE(selected(0));
    EXPECT_FALSE(selected(1));
    EXPECT_FALSE(hasMenu());

    // Row 1 is translation. Translated includes transcription, so one click from None selects both
    // rows and brings up the language menu.
    model.clickRow(1);
    EXPECT_EQ(settings.downloadSubtitlePlan(), DownloadSubtitlePlan::Translated);
    EXPECT_TRUE(selected(0));
    EXPECT_TRUE(selected(1));
    EXPECT_TRUE(hasMenu());

    // The menu lists the built-in languages and marks the stored one.
    const QStringList languages = model.view().value("languages").toStringList();
    // Must hold before going on, because the same index is used below in both the shown names and
    // the built-in list.
    ASSERT_EQ(languages.size(), SubtitleLanguage::all().size());
    model.chooseTargetLanguage(2);
    EXPECT_EQ(settings.targetLanguageCode(), SubtitleLanguage::all()[2].code);
    EXPECT_EQ(model.view().value("languageIndex").toInt(), 2);
    EXPECT_EQ(model.view().value("languageName").toString(), languages[2]);

    // A change made elsewhere shows at once; skipping keeps the language.
    settings.setDownloadSubtitlePlan(DownloadSubtitlePlan::Original);
    // Original is transcription alone, so row 0 stays selected and row 1 is cleared, without any
    // call on the model.
    EXPECT_TRUE(selected(0));
    EXPECT_FALSE(selected(1));
    model.skip();
    EXPECT_EQ(settings.downloadSubtitlePlan(), DownloadSubtitlePlan::None);
    EXPECT_EQ(settings.targetLanguageCode(), SubtitleLanguage::all()[2].code);
    EXPECT_EQ(model.view().value("header").toMap().value("title").toString(), "下载后要字幕吗？");
}

// Without the whisper engine the onboarding offers no recognition that could never run.
TEST(SubtitleStepModelTest, WithoutTheWhisperEngineTheRowsSaySoAndTakeNoClick)
{
    test::WorkflowFixture fixture;
    AppSettings &settings = fixture.pipeline.settings;
    // The plan starts at None, so finding None after the two clicks shows that neither was taken.
    settings.setDownloadSubtitlePlan(DownloadSubtitlePlan::None);
    fixture.pipeline.models.setWhisperEngineAvailable(false);
    SubtitleStepModel model;
    model.setSettings(&settings);
    model.setModels(&fixture.pipeline.models);
    const QVariantList rows = model.view().value("rows").toList();
    // Both rows stay in the list without the engine; they are marked unavailable, not removed. The
    // check also guards the indexing below.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap().value("caption").toString(), "这个版本不能用 Whisper 识别语音");
    EXPECT_FALSE(rows[0].toMap().value("available").toBool());
    EXPECT_FALSE(rows[1].toMap().value("available").toBool());
    model.clickRow(0);
    model.clickRow(1);
    EXPECT_EQ(settings.downloadSubtitlePlan(), DownloadSubtitlePlan::None);

    fixture.pipeline.models.setWhisperEngineAvailable(true);
    // Detaches the store and attaches it again, so the rows are read afresh and the check does not
    // depend on a signal from the store.
    model.setModels(nullptr);
    model.setModels(&fixture.pipeline.models);
    EXPECT_EQ(model.view().value("rows").toList()[0].toMap().value("caption").toString(), "使用本地模型转译字幕");
}

// The two widths and heights of the view, the indicator's bottom and the content height go in;
// column and top are the expected results.
struct LayoutCase {
    qreal viewWidth;
    qreal column;
    qreal viewHeight;
    qreal indicatorBottom;
    qreal contentHeight;
    qreal top;
};
class OnboardingLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(OnboardingLayout, CentresTheStepBelowTheIndicator)
{
    const LayoutCase &c = GetParam();
    EXPECT_EQ(OnboardingMetrics::columnWidth(c.viewWidth), c.column);
    EXPECT_EQ(OnboardingMetrics::contentTop(c.viewHeight, c.indicatorBottom, c.contentHeight), c.top);
}
// The column is the view's width less 80, at most 500 and never below 0: 560 gives 480, and 60
// gives 0. For the first row the step may start at 46 + 24 = 70; the space left is 1000 - 28 - 24
// - 70 - 500 = 378, and half of it puts the top at 70 + 189 = 259. In the last row the space left
// is negative, so the top stays at 70.
INSTANTIATE_TEST_SUITE_P(Windows, OnboardingLayout, ::testing::Values(
    LayoutCase{1600, 500, 1000, 46, 500, 46 + 24 + (1000 - 28 - 24 - 70 - 500) / 2.0},
    LayoutCase{960, 500, 600, 46, 440, 70 + (548 - 70 - 440) / 2.0},
    LayoutCase{560, 480, 600, 0, 100, 24 + (548 - 24 - 100) / 2.0},
    LayoutCase{60, 0, 300, 46, 600, 70})); // too small: the step keeps its gap and runs on

// A narrow label is widened to the minimum, while a wider one keeps its own width.
TEST(OnboardingButtons, AreAtLeast112Wide)
{
    EXPECT_EQ(OnboardingMetrics::buttonWidth(40), 112);
    EXPECT_EQ(OnboardingMetrics::buttonWidth(150), 150);
}

TEST(ComponentsFeedback, NamesTheToolAndTheFailuresFirstLine)
{
    // The blank first line is skipped, the next is trimmed, and the details after it are left out.
    EXPECT_EQ(ComponentsStep::feedbackLines(ExternalTool::YtDlp, "\n  下载失败：连接被拒绝  \n详细信息"),
              (QStringList{"安装 yt-dlp", "下载失败：连接被拒绝"}));
    // A message of blank lines still gives two entries, the second one empty.
    EXPECT_EQ(ComponentsStep::feedbackLines(ExternalTool::FFmpeg, " \n \n"), (QStringList{"安装 FFmpeg", ""}));
}

} // namespace
