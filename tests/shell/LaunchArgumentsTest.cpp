/*
 * Checks how the command line becomes either a list of URLs to open or a single answer: usage,
 * version or a refusal with its reason. Toolkit options are removed first by
 * withoutToolkitOptions(), and parse() then judges what is left against a given working folder.
 * Both work on plain string lists, so no application object is needed here.
 */
#include "shell/LaunchArguments.h"

#include <gtest/gtest.h>

using namespace pelko;
using Action = LaunchArguments::Action;

namespace {

struct ArgumentsCase {
    const char *name;
    QStringList arguments;
    Action action;
    QStringList requests;
    // Empty by default, so cases that are not refused can leave it out and still assert that no
    // refusal text was set.
    const char *refusal = "";
};

class LaunchArgumentsParse : public ::testing::TestWithParam<ArgumentsCase> {};

} // namespace

TEST_P(LaunchArgumentsParse, GivesTheRequestsOrTheAnswer)
{
    const ArgumentsCase &c = GetParam();
    // The fixed working folder makes relative paths predictable: "../a b/片.mkv" climbs from
    // /home/u/Videos to /home/u and is then percent-encoded as a file URL.
    const LaunchArguments launch = LaunchArguments::parse(c.arguments, "/home/u/Videos");
    EXPECT_EQ(launch.action, c.action) << c.name;
    EXPECT_EQ(launch.requests, c.requests) << c.name;
    EXPECT_EQ(launch.refusal, QString::fromUtf8(c.refusal)) << c.name;
}

// Web and pelko links pass through unchanged, even with an upper-case scheme or a path that does
// not exist. Help wins over a file before it and an unknown option after it, and a refusal drops
// the requests that were already valid, as with a.mp4 before --fullscreen. After "--" a leading
// dash belongs to a file name.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, LaunchArgumentsParse,
    ::testing::Values(
        ArgumentsCase{"nothing", {}, Action::Start, {}},
        ArgumentsCase{"links as given", {"pelko://open?path=/missing.mp4", "https://example.com/v?a=1", "HTTP://e.com"},
                      Action::Start, {"pelko://open?path=/missing.mp4", "https://example.com/v?a=1", "HTTP://e.com"}},
        // The running instance has another working folder: paths reach it absolute.
        ArgumentsCase{"files", {"Talk.mp4", "../a b/片.mkv", "/tmp/x.mp4"}, Action::Start,
                      {"file:///home/u/Videos/Talk.mp4", "file:///home/u/a%20b/%E7%89%87.mkv", "file:///tmp/x.mp4"}},
        ArgumentsCase{"file URL from the desktop", {"file:///home/u/My%20Film.mp4"}, Action::Start,
                      {"file:///home/u/My%20Film.mp4"}},
        ArgumentsCase{"after --", {"--", "-odd.mp4"}, Action::Start, {"file:///home/u/Videos/-odd.mp4"}},
        ArgumentsCase{"help wins", {"a.mp4", "--help", "--bogus"}, Action::ShowUsage, {}},
        ArgumentsCase{"short help", {"-h"}, Action::ShowUsage, {}},
        ArgumentsCase{"version", {"--version"}, Action::ShowVersion, {}},
        ArgumentsCase{"unknown option", {"a.mp4", "--fullscreen"}, Action::Refuse, {}, "无法识别的选项“--fullscreen”。"},
        ArgumentsCase{"other scheme", {"ftp://example.com/v.mp4"}, Action::Refuse, {},
                      "不支持的链接“ftp://example.com/v.mp4”：只能打开 http、https 和 pelko 链接。"},
        ArgumentsCase{"remote file URL", {"file://server/share/v.mp4"}, Action::Refuse, {},
                      "无法打开“file://server/share/v.mp4”：只能打开本机上的文件。"}),
    [](const auto &info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "after --"
        // becomes "after___". Two case names that differ only in punctuation would collide.
        std::string name = info.param.name;
        // The cast is needed because isalnum() is undefined for negative values, which a plain
        // char may hold.
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

// What the toolkit takes off the command line once its application object exists: removed first,
// a refusal is answered before the program needs a display.
TEST(LaunchArguments, TheToolkitsOwnOptionsAreLeftToIt)
{
    struct Case {
        QStringList raw;
        QStringList left;
    };
    // An option with a separate value takes that value with it: "-platform xcb" loses both words,
    // and a lone "-platform" at the end goes by itself. The "=" form is removed for -style but
    // left in place for -platform. Nothing after "--" is touched, so a file may be called
    // -platform.
    for (const Case &c : {Case{{"-platform", "xcb", "--bogus"}, {"--bogus"}},
                          Case{{"--platform", "offscreen", "a.mp4"}, {"a.mp4"}},
                          Case{{"-style", "Basic", "-reverse", "-qmljsdebugger=port:1", "--bogus"}, {"--bogus"}},
                          Case{{"-style=Basic", "-display", ":1", "-name", "p", "-title", "t"}, {}},
                          Case{{"-qwindowgeometry", "10x10", "-geometry", "1x1", "-nograb", "x.mp4"}, {"x.mp4"}},
                          Case{{"-platform=xcb", "--fullscreen"}, {"-platform=xcb", "--fullscreen"}},
                          Case{{"--", "-platform", "x"}, {"--", "-platform", "x"}},
                          Case{{"-platform"}, {}}}) {
        EXPECT_EQ(LaunchArguments::withoutToolkitOptions(c.raw), c.left) << c.raw.join(' ').toStdString();
    }
    // Runs both steps in their real order: the refusal names --bogus, not -platform, which parse()
    // never sees.
    EXPECT_EQ(LaunchArguments::parse(LaunchArguments::withoutToolkitOptions({"-platform", "xcb", "--bogus"}), "/").refusal,
              QString::fromUtf8("无法识别的选项“--bogus”。"));
}

TEST(LaunchArguments, UsageNamesEveryKindOfArgumentAndVersionNamesTheProgram)
{
    const QString usage = LaunchArguments::usage();
    // Only fragments are checked, so the usage text can be reworded as long as each kind of
    // argument is still mentioned.
    for (const char *part : {"用法：pelko", "--help", "--version", "http", "pelko://open?path=", "pelko://open?id="})
        EXPECT_TRUE(usage.contains(QString::fromUtf8(part))) << part;
    EXPECT_TRUE(LaunchArguments::versionLine().startsWith("Pelko "));
}
