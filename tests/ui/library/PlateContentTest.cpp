/*
 * Checks which plate a job's card shows for its state: a sign-in request, missing tools or models,
 * a failure, a stop, or a lost file. A test builds a job, fills PlateInputs with what the
 * surroundings know (cookie browser, tool states, model downloads), and compares the PlateContent
 * that Plates::forJob returns. The choice depends on both together, so most rows differ from a
 * neighbour in one job field or one input. Plates for missing files are made directly from a path
 * or a name.
 */
#include "JobShapes.h"
#include "PlateContent.h"

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;
using Kind = PlateContent::Kind;

namespace {

// Flattens the buttons to their titles in display order, with a trailing "*" on the primary one,
// so one list comparison covers wording, order and emphasis. The buttons' actions are not compared
// by this.
QStringList buttonTitles(const PlateContent &plate)
{
    QStringList titles;
    for (const PlateContent::Button &button : plate.buttons)
        titles << button.title + (button.isPrimary ? QStringLiteral("*") : QString());
    return titles;
}

struct FixCase {
    const char *what;
    const char *url;
    int stepIndex;
    PipelineJob::State state;
    const char *failure;    // the failed state's detail
    const char *detailText; // the job's own detail text
    CookieBrowser browser;
    bool needsDiskAccess;
    Kind kind;
    const char *title;
    const char *detail;
    QStringList buttons; // "*" marks the amber one
    bool feedback;
};

class FixPlateChoice : public ::testing::TestWithParam<FixCase> {};

TEST_P(FixPlateChoice, NamesTheProblemAndItsFix)
{
    const FixCase &c = GetParam();
    PipelineJob job(QStringLiteral("link"), roadSteps(QString::fromUtf8(c.url)));
    // Index 0 is the download step and 1 the recognition. The same error text leads to different
    // plates at the two, so the index has to be set for the row to mean anything.
    job.setCurrentStepIndex(c.stepIndex);
    // setFailed brings the title and detail along with the state; the other states carry neither
    // and are set plainly, so the failure column has no effect on their rows.
    if (c.state == PipelineJob::State::Failed)
        job.setFailed(QStringLiteral("下载失败"), QString::fromUtf8(c.failure));
    else
        job.setState(c.state);
    // Kept apart from the failure's detail: when both are filled, a failed download shows this
    // one, as in the row where 网络连接中断 wins over "raw error".
    job.setDetailText(QString::fromUtf8(c.detailText));
    PlateInputs inputs;
    inputs.cookieBrowser = c.browser;
    inputs.cookieBrowserNeedsDiskAccess = c.needsDiskAccess;

    const PlateContent plate = Plates::forJob(job, inputs);
    EXPECT_EQ(plate.kind, c.kind) << c.what;
    EXPECT_EQ(plate.title, QString::fromUtf8(c.title)) << c.what;
    EXPECT_EQ(plate.detail, QString::fromUtf8(c.detail)) << c.what;
    EXPECT_EQ(buttonTitles(plate), c.buttons) << c.what;
    EXPECT_EQ(plate.offersFeedback, c.feedback) << c.what;
    EXPECT_FALSE(plate.showsProgress) << c.what;
}

const char *youtube = "https://www.youtube.com/watch?v=abcdefgh";
const char *bot = "ERROR: [youtube] abc: Sign in to confirm you're not a bot";
const auto failed = PipelineJob::State::Failed;

// Sign-in wording is matched regardless of case and only for the download step; at step 1 the bot
// message is shown as a plain failure. With a cookie browser chosen, the plate asks for a login
// there and a retry instead of a login in Pelko. The disk access plate appears with a browser
// chosen and its flag set; without a browser the same kind of cookie error stays a plain failure.
// Feedback is offered on plain failures only if there is a detail to send.
INSTANTIATE_TEST_SUITE_P(Plates, FixPlateChoice, ::testing::Values(
    FixCase{"a login during the download, no cookie browser", youtube, 0, failed, bot, "", CookieBrowser::None, false,
            Kind::SignIn, "需要登录", "登录 YouTube 后会自动重新下载", {"在 Pelko 里登录*"}, false},
    FixCase{"a login with a cookie browser chosen", youtube, 0, failed, "LOGIN REQUIRED", "", CookieBrowser::Firefox, false,
            Kind::SignInWithBrowser, "仍需登录", "在 Firefox 中登录 youtube.com 后重试", {"重试*"}, true},
    FixCase{"a site whose sign-in the cookies tell downloads again by itself", "https://www.bilibili.com/video/BV1", 0,
            failed, "ERROR: [BiliBili] BV1: login required", "", CookieBrowser::None,
            false, Kind::SignIn, "需要登录", "登录 哔哩哔哩 后会自动重新下载", {"在 Pelko 里登录*"}, false},
    FixCase{"a site without a sign-in check waits for the browser's retry", "https://vimeo.com/123", 0, failed,
            "ERROR: [vimeo] 123: log in to watch this video", "", CookieBrowser::None, false,
            Kind::SignIn, "需要登录", "登录 Vimeo 后点「现在重试」重新下载", {"在 Pelko 里登录*"}, false},
    FixCase{"a link without a host still asks to sign in, naming nothing", "nothing here", 0, failed, bot, "",
            CookieBrowser::None, false, Kind::SignIn, "需要登录", "登录  后点「现在重试」重新下载", {"在 Pelko 里登录*"}, false},
    FixCase{"the same failure during recognition is a plain failure", youtube, 1, failed, bot, "", CookieBrowser::None,
            false, Kind::Failure, "下载失败", "ERROR: [youtube] abc: Sign in to confirm you're not a bot", {"移除", "重试*"}, true},
    FixCase{"unreadable cookies of the chosen browser", youtube, 0, failed, "Failed to decrypt the Cookie database", "",
            CookieBrowser::Chrome, true, Kind::DiskAccess, "需要磁盘访问权限", "让 Pelko 读取 Chrome 的登录信息", {"去授权*"}, false},
    FixCase{"unreadable cookies without a chosen browser", youtube, 0, failed, "failed to decrypt cookie", "",
            CookieBrowser::None, false, Kind::Failure, "下载失败", "failed to decrypt cookie", {"移除", "重试*"}, true},
    FixCase{"an empty first line gives way to the second", youtube, 0, failed, "\n404: no such video\nmore", "",
            CookieBrowser::None, false, Kind::Failure, "下载失败", "404: no such video", {"移除", "重试*"}, true},
    FixCase{"the job's own detail text comes first", youtube, 0, failed, "raw error", "网络连接中断", CookieBrowser::None,
            false, Kind::Failure, "下载失败", "网络连接中断", {"移除", "重试*"}, true},
    FixCase{"a failure without any detail offers no feedback line", youtube, 0, failed, "", "", CookieBrowser::None, false,
            Kind::Failure, "下载失败", "", {"移除", "重试*"}, false},
    FixCase{"a stopped job", youtube, 0, PipelineJob::State::Cancelled, "", "", CookieBrowser::None, false, Kind::Stopped,
            "已停止", "", {"移除", "继续*"}, false},
    FixCase{"a waiting job without blockers shows nothing", youtube, 0, PipelineJob::State::WaitingForSetup, "", "",
            CookieBrowser::None, false, Kind::None, "", "", {}, false}));

struct SetupCase {
    const char *what;
    QList<SetupRequirement> blockers;
    // Fills the inputs a row needs; rows with {} leave it empty and run on the default
    // PlateInputs.
    std::function<void(PlateInputs &)> inputs;
    Kind kind;
    const char *title;
    const char *detail;
    QStringList buttons;
    bool showsProgress;
    std::optional<double> progress;
};

class SetupPlateChoice : public ::testing::TestWithParam<SetupCase> {};

TEST_P(SetupPlateChoice, FollowsTheFirstBlocker)
{
    const SetupCase &c = GetParam();
    PipelineJob job(QStringLiteral("link"), roadSteps());
    // Blockers are shown for a waiting job, so the state is set along with them. The table above
    // has the counterpart: waiting without blockers gives no plate at all.
    job.setState(PipelineJob::State::WaitingForSetup);
    job.setBlockers(c.blockers);
    PlateInputs inputs;
    // Calling an empty std::function throws std::bad_function_call, hence the check.
    if (c.inputs)
        c.inputs(inputs);
    const PlateContent plate = Plates::forJob(job, inputs);
    EXPECT_EQ(plate.kind, c.kind) << c.what;
    EXPECT_EQ(plate.title, QString::fromUtf8(c.title)) << c.what;
    EXPECT_EQ(plate.detail, QString::fromUtf8(c.detail)) << c.what;
    EXPECT_EQ(buttonTitles(plate), c.buttons) << c.what;
    EXPECT_EQ(plate.showsProgress, c.showsProgress) << c.what;
    // Compares optionals exactly, which tells an indeterminate bar (no value) from an empty one
    // (0.0). The numbers in the rows are chosen so that no tolerance is needed.
    EXPECT_EQ(plate.progress, c.progress) << c.what;
    EXPECT_FALSE(plate.offersFeedback) << c.what;
}

const QString turbo = QStringLiteral("large-v3-turbo-q5_0");
const auto ytDlp = SetupRequirement::forTool(ExternalTool::YtDlp);

// The first blocker picks the plate's family. With a tool first, the title lists all blockers, a
// model included; with a model first, only the model is shown even if yt-dlp is missing too.
// Within the tools the order is installing, then failed, then missing. A model download whose
// total is 0 shows an empty bar, so the total is not used as a divisor there.
INSTANTIATE_TEST_SUITE_P(Plates, SetupPlateChoice, ::testing::Values(
    SetupCase{"a tool first lists every blocker", {ytDlp, SetupRequirement::whisperModel(turbo)}, {}, Kind::ToolsMissing,
              "下载需要 yt-dlp、语音模型 Large v3 Turbo（压缩版）", "约 100 MB · 装在 Pelko 自己的文件夹", {"安装*"}, false, {}},
    SetupCase{"installing shows yt-dlp's progress and message", {ytDlp, SetupRequirement::subtitleCapableFFmpeg()},
              [](PlateInputs &in) {
                  in.isInstallingSetup = true;
                  // Both tools are working here, yet the plate takes the 0.4 and the message of
                  // yt-dlp: it goes before FFmpeg, whose 0.9 is ignored. The two are not averaged.
                  in.ytDlp = ToolStatus::working(0.4, QStringLiteral("正在下载 yt-dlp"));
                  in.ffmpeg = ToolStatus::working(0.9, QStringLiteral("正在下载 FFmpeg"));
              },
              Kind::ToolsInstalling, "正在安装 yt-dlp、FFmpeg", "正在下载 yt-dlp", {}, true, 0.4},
    SetupCase{"installing FFmpeg alone", {SetupRequirement::forTool(ExternalTool::FFmpeg)},
              [](PlateInputs &in) {
                  in.isInstallingSetup = true;
                  in.ytDlp = ToolStatus::installed({});
                  // A working tool without a known fraction still supplies its message, while the
                  // bar becomes indeterminate. yt-dlp is already installed and so does not take
                  // the plate.
                  in.ffmpeg = ToolStatus::working(std::nullopt, QStringLiteral("准备中…"));
              },
              Kind::ToolsInstalling, "正在安装 FFmpeg", "准备中…", {}, true, std::nullopt},
    SetupCase{"installing while neither yt-dlp nor FFmpeg works: no detail, indeterminate", {ytDlp},
              [](PlateInputs &in) { in.isInstallingSetup = true; }, Kind::ToolsInstalling, "正在安装 yt-dlp", "", {}, true,
              std::nullopt},
    SetupCase{"a failed install says so with its first line and offers it again",
              {ytDlp, SetupRequirement::forTool(ExternalTool::FFmpeg)},
              [](PlateInputs &in) {
                  // Only the first line of the message reaches the detail. The title still names
                  // both blockers, although FFmpeg is merely missing, because the retry is for the
                  // whole set.
                  in.ytDlp = ToolStatus::failed(QStringLiteral("无法连接到服务器\nConnection refused"));
                  in.ffmpeg = ToolStatus::missing();
              },
              Kind::ToolsFailed, "yt-dlp、FFmpeg 安装失败", "无法连接到服务器", {"重试*"}, false, {}},
    SetupCase{"a failed FFmpeg counts for the subtitle FFmpeg", {SetupRequirement::subtitleCapableFFmpeg()},
              [](PlateInputs &in) { in.ffmpeg = ToolStatus::failed(QStringLiteral("校验失败")); },
              Kind::ToolsFailed, "FFmpeg 安装失败", "校验失败", {"重试*"}, false, {}},
    SetupCase{"a failure of a tool the job does not wait for is not its plate", {ytDlp},
              [](PlateInputs &in) { in.ffmpeg = ToolStatus::failed(QStringLiteral("校验失败")); },
              Kind::ToolsMissing, "下载需要 yt-dlp", "约 100 MB · 装在 Pelko 自己的文件夹", {"安装*"}, false, {}},
    SetupCase{"installing again after a failure shows the installing plate", {ytDlp},
              [](PlateInputs &in) {
                  // The running install outranks the failed status left from the attempt before.
                  // That old message must not appear either, so the detail is empty and the bar
                  // has no value.
                  in.isInstallingSetup = true;
                  in.ytDlp = ToolStatus::failed(QStringLiteral("无法连接到服务器"));
              },
              Kind::ToolsInstalling, "正在安装 yt-dlp", "", {}, true, std::nullopt},
    SetupCase{"a whisper model in a build without the whisper engine offers no download",
              {SetupRequirement::whisperModel(turbo), ytDlp}, [](PlateInputs &in) { in.whisperEngineAvailable = false; },
              Kind::EngineMissing, "这个版本不能用 Whisper 识别语音",
              "需要装上 libwhisper 后重新构建",
              {}, false, {}},
    SetupCase{"a model first shows only the model", {SetupRequirement::whisperModel(turbo), ytDlp}, {}, Kind::ModelMissing,
              "语音识别需要语音模型", "Large v3 Turbo（压缩版） · 574 MB · 只需一次", {"下载*"}, false, {}},
    SetupCase{"a partly downloaded model continues", {SetupRequirement::whisperModel(turbo)},
              [](PlateInputs &in) { in.modelPartialBytes.insert(QStringLiteral("large-v3-turbo-q5_0"), 100'000'000); },
              Kind::ModelMissing, "语音识别需要语音模型", "Large v3 Turbo（压缩版） · 574 MB · 已下载 100 MB，只需一次",
              {"继续*"}, false, {}},
    SetupCase{"a running model download without a known size shows an empty bar",
              {SetupRequirement::whisperModel(turbo)},
              [](PlateInputs &in) { in.modelDownloads.insert(QStringLiteral("large-v3-turbo-q5_0"), {50'000'000, 0}); },
              Kind::ModelDownloading, "正在下载语音模型", "50 MB / 0 字节", {"暂停"}, true, 0.0},
    SetupCase{"a running model download", {SetupRequirement::whisperModel(turbo)},
              [](PlateInputs &in) {
                  // 287'020'597 is exactly half of 574'041'194, so the progress is exactly 0.5.
                  // Sizes are printed in decimal megabytes, giving 287 MB / 574 MB.
                  in.modelDownloads.insert(QStringLiteral("large-v3-turbo-q5_0"), {287'020'597, 574'041'194});
              },
              Kind::ModelDownloading, "正在下载语音模型", "287 MB / 574 MB", {"暂停"}, true, 0.5},
    SetupCase{"an unknown model falls back to the default model",
              {SetupRequirement::whisperModel(QStringLiteral("gone-model"))}, {}, Kind::ModelMissing, "语音识别需要语音模型",
              "Large v3 Turbo（压缩版） · 574 MB · 只需一次", {"下载*"}, false, {}},
    SetupCase{"no translation service", {SetupRequirement::translation()}, {}, Kind::TranslationService, "翻译还没有接口",
              "填好后这张会自动继续", {"去设置填写*"}, false, {}},
    SetupCase{"a chosen yt-dlp that is gone offers the one found on the system", {ytDlp, SetupRequirement::forTool(ExternalTool::FFmpeg)},
              [](PlateInputs &in) {
                  in.ytDlp = ToolStatus::failed(QStringLiteral("设置 › 组件 里选的路径已不存在：/opt/old/yt-dlp"));
                  // The two paths are the chosen one that is gone and the copy found instead.
                  // Because a copy exists, its button replaces the retry altogether; a retry would
                  // go back to the path that is gone.
                  in.ytDlpCustom = MissingCustomPath{QStringLiteral("/opt/old/yt-dlp"), QStringLiteral("/usr/bin/yt-dlp")};
              },
              Kind::ToolsFailed, "yt-dlp、FFmpeg 安装失败", "设置 › 组件 里选的路径已不存在：/opt/old/yt-dlp",
              {"使用系统中的 yt-dlp*"}, false, {}},
    SetupCase{"before an install was tried, the plate offers the install as ever", {ytDlp},
              [](PlateInputs &in) {
                  // A gone path by itself changes nothing: while the status is missing and not
                  // failed, the ordinary install plate stands.
                  in.ytDlp = ToolStatus::missing();
                  in.ytDlpCustom = MissingCustomPath{QStringLiteral("/opt/old/yt-dlp"), QStringLiteral("/usr/bin/yt-dlp")};
              },
              Kind::ToolsMissing, "下载需要 yt-dlp", "约 100 MB · 装在 Pelko 自己的文件夹", {"安装*"}, false, {}},
    SetupCase{"with no other copy it goes back to automatic detection", {SetupRequirement::subtitleCapableFFmpeg()},
              [](PlateInputs &in) {
                  in.ffmpeg = ToolStatus::failed(QStringLiteral("设置 › 组件 里选的路径已不存在：/mnt/usb/ffmpeg"));
                  // No second path means that no other copy was found. The plate then offers
                  // returning to automatic detection as the primary button and keeps a plain retry
                  // beside it.
                  in.ffmpegCustom = MissingCustomPath{QStringLiteral("/mnt/usb/ffmpeg"), std::nullopt};
              },
              Kind::ToolsFailed, "FFmpeg 安装失败", "设置 › 组件 里选的路径已不存在：/mnt/usb/ffmpeg",
              {"重试", "恢复自动检测*"}, false, {}},
    SetupCase{"a gone FFmpeg changes nothing on the plate of a failed yt-dlp", {ytDlp},
              [](PlateInputs &in) {
                  in.ytDlp = ToolStatus::failed(QStringLiteral("无法连接到服务器"));
                  in.ffmpeg = ToolStatus::failed(QStringLiteral("设置 › 组件 里选的路径已不存在：/mnt/usb/ffmpeg"));
                  // The job waits for yt-dlp alone, so neither the failed FFmpeg status nor its
                  // gone path may affect the title, the detail or the buttons.
                  in.ffmpegCustom = MissingCustomPath{QStringLiteral("/mnt/usb/ffmpeg"), std::nullopt};
              },
              Kind::ToolsFailed, "yt-dlp 安装失败", "无法连接到服务器", {"重试*"}, false, {}}));

// A download that could not start the chosen yt-dlp, removed while the program ran: its failed
// card offers what the setup plate of a gone path offers, not a retry of the same path.
TEST(FailedPlate, AToolThatCouldNotStartFromAGonePathOffersTheCopyFound)
{
    struct Case {
        const char *what;
        const char *failure;
        std::optional<MissingCustomPath> gone;
        QStringList buttons;
    };
    // Two things have to come together: a failure text saying that the tool could not be started,
    // and a custom path known to be gone. The last two rows each lack one of them and keep the
    // usual 移除 and 重试. In the second row the text names yt-dlp_linux, the file name of the chosen
    // path, so the match cannot rest on the name yt-dlp standing alone.
    for (const Case &c : {Case{"with a copy on the system", "无法启动 yt-dlp：execve: 此文件或目录不存在",
                               MissingCustomPath{"/home/u/bin/yt-dlp", QString("/usr/bin/yt-dlp")},
                               {"移除", "使用系统中的 yt-dlp*"}},
                          Case{"a copy under another name", "无法启动 yt-dlp_linux：execve: 此文件或目录不存在",
                               MissingCustomPath{"/opt/yt/yt-dlp_linux", QString("/usr/bin/yt-dlp")},
                               {"移除", "使用系统中的 yt-dlp*"}},
                          Case{"with no copy anywhere", "无法启动 yt-dlp：execve: 此文件或目录不存在",
                               MissingCustomPath{"/home/u/bin/yt-dlp", std::nullopt}, {"重试", "恢复自动检测*"}},
                          Case{"a path that is still there", "无法启动 yt-dlp：execve: 权限不够", std::nullopt, {"移除", "重试*"}},
                          Case{"another failure", "网络连接中断", MissingCustomPath{"/home/u/bin/yt-dlp", QString("/usr/bin/yt-dlp")},
                               {"移除", "重试*"}}}) {
        PipelineJob job(QStringLiteral("link"), roadSteps(QStringLiteral("https://www.youtube.com/watch?v=abc")));
        job.setFailed(QStringLiteral("下载失败"), QString::fromUtf8(c.failure));
        PlateInputs inputs;
        // The tool's status is only missing, not failed, which on a setup plate would lead to the
        // install button. On a failed job the failure text decides instead.
        inputs.ytDlp = ToolStatus::missing();
        inputs.ytDlpCustom = c.gone;
        const PlateContent plate = Plates::forJob(job, inputs);
        EXPECT_EQ(plate.kind, Kind::Failure) << c.what;
        EXPECT_EQ(buttonTitles(plate), c.buttons) << c.what;
        // Ties the query to the plate: goneToolOfFailure must have a value in just those rows
        // whose buttons offer the system copy or automatic detection. If the two came apart, a
        // button could be shown with no tool for it to act on.
        EXPECT_EQ(Plates::goneToolOfFailure(job, inputs).has_value(), c.buttons.contains("恢复自动检测*") ||
                                                                          c.buttons.contains("使用系统中的 yt-dlp*"))
            << c.what;
    }
}

TEST(SetupPlate, BlockerNamesOfUnknownModelsAreTheirIds)
{
    // The raw id is kept in a list of names, whereas the setup plate for the same unknown id falls
    // back to the default model. Names are joined with 、 in the order of the blockers.
    EXPECT_EQ(Plates::blockerNames({SetupRequirement::whisperModel(QStringLiteral("gone-model")), SetupRequirement::translation()}),
              QStringLiteral("语音模型 gone-model、翻译接口"));
}

TEST(MissingOriginalPlate, NamesTheFileThatWentAway)
{
    const PlateContent plate = Plates::missingOriginal(QStringLiteral("/media/usb/旅行/海边.mov"));
    EXPECT_EQ(plate.title, QStringLiteral("原文件已丢失"));
    // Only the last part of the path is shown, so /media/usb/旅行 does not appear.
    EXPECT_EQ(plate.detail, QStringLiteral("海边.mov · 已被移动或删除"));
    EXPECT_EQ(buttonTitles(plate), QStringList{QStringLiteral("重新定位*")});
    // Without a known path there is no name to show, and the detail stays empty instead of
    // starting with the separator.
    EXPECT_TRUE(Plates::missingOriginal(std::nullopt).detail.isEmpty());
}

TEST(MissingVideoPlate, NamesTheFileAndOffersNothingToRelocate)
{
    const PlateContent plate = Plates::missingVideo(QStringLiteral("video.mp4"));
    EXPECT_EQ(plate.kind, PlateContent::Kind::MissingVideo);
    EXPECT_EQ(plate.title, QStringLiteral("视频文件不存在"));
    EXPECT_EQ(plate.detail, QStringLiteral("video.mp4 · 不在影片的文件夹里"));
    // Unlike a missing original, which can be located again, a video missing from the film's own
    // folder comes without a button.
    EXPECT_TRUE(plate.buttons.isEmpty());
}

} // namespace

// A failed translation reads on the card as on the player's row: how far it got and why,
// whole; a failure without a count still says why.
TEST(FailurePlate, AFailedTranslationSaysHowFarItGotAndWhyAsTheRowDoes)
{
    // reached is the count of lines done when the job failed; empty means that it failed before
    // any count was known. detail is what the card has to show.
    const struct {
        const char *what;
        const char *title;
        const char *failure;
        const char *reached;
        const char *detail;
    } cases[] = {
        {"part way", "服务暂时出错（HTTP 500）：scripted failure", "接口返回 HTTP 500：scripted failure", "已译 58/60 行",
         "已译 58/60 行 · 服务暂时出错（HTTP 500）：scripted failure"},
        {"at once", "API Key 无效或没有权限（HTTP 401）", "接口返回 HTTP 401：bad key", "", "API Key 无效或没有权限（HTTP 401）"},
        {"a bare title takes the error's line", "失败", "\n模型把第 3 行翻译了不止一次，这次回复不可信", "已译 2/6 行",
         "已译 2/6 行 · 模型把第 3 行翻译了不止一次，这次回复不可信"},
    };
    for (const auto &c : cases) {
        PipelineJob job(QStringLiteral("link"), roadSteps());
        // Index 2 is the translation step, which is what gives the plate the fixed title 翻译失败 and
        // moves the job's own title into the detail.
        job.setCurrentStepIndex(2);
        // Set to show that it is left out: no expected detail contains 稍后重试. A failed download, by
        // contrast, puts this text first.
        job.setDetailText(QStringLiteral("稍后重试"));
        job.setFailed(QString::fromUtf8(c.title), QString::fromUtf8(c.failure));
        job.setFailureReached(QString::fromUtf8(c.reached));
        const PlateContent plate = Plates::forJob(job, {});
        EXPECT_EQ(plate.kind, Kind::Failure) << c.what;
        EXPECT_EQ(plate.title, QStringLiteral("翻译失败")) << c.what;
        // Built from the count, then " · ", then the reason; with no count the reason stands
        // alone. The reason is the job's title, except for the bare 失败, which says nothing: there
        // the first non-empty line of the error is used, so the leading line break in the third
        // row is skipped.
        EXPECT_EQ(plate.detail, QString::fromUtf8(c.detail)) << c.what;
        EXPECT_EQ(buttonTitles(plate), (QStringList{"移除", "重试*"})) << c.what;
    }
}
