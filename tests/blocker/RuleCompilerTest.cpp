/*
 * Follows filter files through RuleCompiler: reading bytes, splitting into lines, resolving
 * conditional blocks, dropping repeats, converting, and encoding to JSON rule lists plus the
 * pop-up rules. Several stages are checked alone, and then the whole path is run on small written
 * files and, in the background, on the installed lists. Conditions are resolved before repeats are
 * dropped, and a bad input file costs its own rules without stopping the others. The last parts
 * fix the JSON form and the identifiers under which lists are numbered.
 */
#include "blocker/FilterConditions.h"
#include "blocker/RuleCompiler.h"
#include "blocker/RuleJson.h"
#include "blocker/RuleListIdentifiers.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::FilterListConverter;

namespace {

const QString easyListFolder = QStringLiteral("/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist");

struct ConditionCase {
    const char *condition;
    bool holds;
};
// Quotes make leading and trailing blanks visible in a failing row, where they are the point of
// the case.
void PrintTo(const ConditionCase &c, std::ostream *os) { *os << '"' << c.condition << '"'; }
class Conditions : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(Conditions, HoldAsTheTokensSay)
{
    EXPECT_EQ(conditionHolds(QString::fromUtf8(GetParam().condition)), GetParam().holds);
}

// "&&" binds tighter than "||", so "x || env_safari && !y" reads as x or (env_safari and not y)
// and holds. An unknown token is false, hence its negation true; an empty token counts as unknown,
// which explains "" and "!". Parentheses have no meaning and stay part of the token, so
// "(env_safari)" is unknown. Letter case counts.
INSTANTIATE_TEST_SUITE_P(Tokens, Conditions, ::testing::Values(
    ConditionCase{"env_safari", true},
    ConditionCase{"env_mv3", true},
    ConditionCase{"ext_ubol", true},
    ConditionCase{"env_firefox", false},
    ConditionCase{"ENV_SAFARI", false},
    ConditionCase{"!env_mv3", false},
    ConditionCase{"!env_chromium", true},
    ConditionCase{"x || env_safari && !y", true},
    ConditionCase{"env_safari && x", false},
    ConditionCase{"x || y", false},
    ConditionCase{" env_safari", true},           // two spaces after "!#if"
    ConditionCase{"\tenv_mv3\u3000", true},         // tab and ideographic space trimmed
    ConditionCase{"! env_safari", true},          // the token keeps its space and is unknown
    ConditionCase{"!!env_safari", true},          // one "!" removed, "!env_safari" is unknown
    ConditionCase{"(env_safari)", false},
    ConditionCase{"", false},
    ConditionCase{"!", true},
    ConditionCase{"env_safari ||", true},
    ConditionCase{"x &&", false}));

QStringList resolved(const QStringList &lines)
{
    QList<QStringView> views;
    for (const QString &line : lines)
        views << line;
    QStringList out;
    for (const QStringView line : resolveConditionalBlocks(views))
        out << line.toString();
    return out;
}

TEST(ConditionalBlocks, KeepOnlyTheLinesOfTrueBranches)
{
    struct Case {
        QStringList lines;
        QStringList kept;
    };
    // A branch is kept just when the blocks around it hold too: under a false outer block, "b" is
    // lost although its own condition is true. A stray "!#endif" vanishes, while a stray "!#else"
    // and an "!#if" without a condition stay as ordinary lines. "!#elseif" and "!#endifx" act as
    // else and endif, since the beginning of the line is enough. A false block that never closes
    // takes the rest of the text.
    const Case cases[] = {
        {{"a", "!#if env_safari", "b", "!#endif", "c"}, {"a", "b", "c"}},
        {{"!#if env_chromium", "b", "!#else", "c", "!#endif", "d"}, {"c", "d"}},
        {{"!#if !env_mv3", "b", "!#endif", "c"}, {"c"}},
        {{"!#if x", "!#if env_safari", "b", "!#endif", "c", "!#endif", "d"}, {"d"}},
        {{"!#if env_safari", "!#if x", "b", "!#else", "c", "!#endif", "d", "!#endif"}, {"c", "d"}},
        {{"!#endif", "a", "!#else", "b"}, {"a", "!#else", "b"}},
        {{"  !#if x\t", "b", "\t!#endif  ", "c"}, {"c"}},
        {{"!#if", "a"}, {"!#if", "a"}},
        {{"!#if x", "a", "!#elseif", "b", "!#endifx", "c"}, {"b", "c"}},
        {{"!#if x", "a"}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resolved(c.lines), c.kept) << c.lines.join(QLatin1Char('|')).toStdString();
}

TEST(LineSplitting, CutsAtEveryLineBreakAndDropsEmptyLines)
{
    // The literal is broken after \x0B and \x0C because the letters behind them are hex digits and
    // would be read into the escape. 0x85, 0x2028 and 0x2029 are the Unicode line breaks beyond
    // ASCII.
    const QString text = QStringLiteral("a\r\nb\rc\nd\x0B" "e\x0C" "f") + QChar(0x85) + QStringLiteral("g") +
                         QChar(0x2028) + QStringLiteral("h") + QChar(0x2029) + QStringLiteral("\n\n i \n");
    QStringList lines;
    for (const QStringView line : RuleCompiler::splitLines(text))
        lines << line.toString();
    // Splitting does not trim: " i " keeps its spaces.
    EXPECT_EQ(lines, (QStringList{"a", "b", "c", "d", "e", "f", "g", "h", " i "}));
}

// A fatal ASSERT cannot be used in a function that returns a value, so a failed open is reported
// by EXPECT and the path comes back all the same. The file is flushed and closed when it goes out
// of scope, so callers can read it at once.
QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(RuleCompile, RepeatedLinesAcrossFilesConvertOnceAndUnreadableFilesArePassedOver)
{
    const QString folder = test::TestEnvironment::makeFolder(QStringLiteral("compile"));
    // In broken.txt, C3 starts a two-byte UTF-8 sequence that 28 cannot continue, so the whole
    // file is passed over, its well-formed first line included. Repeats are found across files:
    // privacy.txt adds only the variant with a leading space and the pop-up rule.
    const QStringList files{
        writeFile(folder, "ads.txt", "[Adblock Plus 2.0]\n! Title: ads\n||a.example^\n##.ad\n"),
        writeFile(folder, "broken.txt", "||broken.example^\n\xC3\x28\n"),
        QDir(folder).filePath(QStringLiteral("missing.txt")),
        writeFile(folder, "privacy.txt", "||a.example^\n ||a.example^\n##.ad\n||b.example^$popup\n"
                                         "!#if env_chromium\n||c.example^\n!#endif\n"),
    };
    const CompiledRules compiled = RuleCompiler::compileFilterFiles(files);
    ASSERT_EQ(compiled.lists.size(), 1);
    const std::optional<QList<Rule>> rules = RuleJson::decodeRules(compiled.lists[0]);
    ASSERT_TRUE(rules.has_value());
    // Hiding rules stand before blocking rules in a list, so the ".*" of the .ad rule comes first.
    QStringList filters;
    for (const Rule &rule : *rules)
        filters << rule.trigger.urlFilter;
    // ".ad" once, "||a.example^" and " ||a.example^" both (they differ by a space), nothing of
    // the broken file or of the false block.
    EXPECT_EQ(filters, (QStringList{".*", R"(^[^:]+://([^/]+\.)?a\.example[/:?&=])", R"(^[^:]+://([^/]+\.)?a\.example[/:?&=])"}));
    // b.example carries $popup and so appears here and not among the filters above; "||a.example^"
    // has no such option and gives no pop-up rule.
    EXPECT_EQ(compiled.popupRules,
              R"({"blocks":[{"trigger":{"url-filter":"^[^:]+://([^/]+\\.)?b\\.example[/:?&=]"},"action":{"type":"block"}}],"allows":[]})");
}

// A list that is no regular file would block the compile until it is killed (a FIFO without a
// writer) or never end (a device): it is refused at once, and the other lists still count.
TEST(RuleCompile, AListThatIsNoRegularFileIsRefusedAtOnce)
{
    const QString folder = test::TestEnvironment::makeFolder(QStringLiteral("special"));
    const QString fifo = QDir(folder).filePath(QStringLiteral("fifo.txt"));
    // Mode 0600 lets the owner read, so the refusal cannot come from a missing permission.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString ads = writeFile(folder, "ads.txt", "||a.example^\n");
    // /dev/zero opens and reads without error, so waiting for a failed open or read would not stop
    // it; the kind of file has to be checked.
    for (const QString &special : {fifo, folder, QStringLiteral("/dev/zero")}) {
        const RuleCompiler::ListFileBytes read = RuleCompiler::readListFile(special);
        EXPECT_TRUE(read.bytes.isEmpty()) << special.toStdString();
        EXPECT_EQ(read.error, QStringLiteral("过滤列表不是普通文件，没有读取：%1").arg(special));
        const CompiledRules compiled = RuleCompiler::compileFilterFiles({special, ads});
        // One list with one rule, the one from ads.txt, shows that the refused file neither ends
        // the compile nor adds anything.
        ASSERT_EQ(compiled.ruleCounts, QList<qsizetype>{1}) << special.toStdString();
    }
    EXPECT_EQ(RuleCompiler::readListFile(ads).bytes, "||a.example^\n");
    EXPECT_EQ(RuleCompiler::readListFile(ads).error, QString());
    const QString missing = QDir(folder).filePath(QStringLiteral("missing.txt"));
    // A file that is not there gets another message than one of the wrong kind.
    EXPECT_EQ(RuleCompiler::readListFile(missing).error, QStringLiteral("无法读取过滤列表：%1").arg(missing));
}

TEST(RuleCompile, EveryBlockClosesAndALineOfAFalseBlockStaysLaterOn)
{
    // "||a.example^" inside the false block must not count as seen, so it stays when the second
    // text brings it; "||d.example^" really came before and is dropped. If repeats went first, the
    // second "!#endif" would be lost as a repeat and block y would swallow what follows. The views
    // remain valid after the temporary list is gone because QStringLiteral keeps its characters in
    // static storage.
    const QList<QStringView> lines = RuleCompiler::preparedLines(
        {QStringLiteral("!#if x\n||a.example^\n!#endif\n||b.example^\n!#if y\n||c.example^\n!#endif\n||d.example^\n"),
         QStringLiteral("||a.example^\n!#if x\n||e.example^\n!#endif\n||d.example^\n||f.example^\n")});
    QStringList texts;
    for (const QStringView line : lines)
        texts << line.toString();
    EXPECT_EQ(texts, (QStringList{"||b.example^", "||d.example^", "||a.example^", "||f.example^"}));
}

TEST(RuleCompile, OnlyCommentsGiveNoListAndEmptyPopupRules)
{
    const QString folder = test::TestEnvironment::makeFolder(QStringLiteral("comments"));
    const CompiledRules none = RuleCompiler::compileFilterFiles({});
    EXPECT_TRUE(none.lists.isEmpty());
    // Both keys are written even when empty, because PopupFilter::fromData refuses a document that
    // lacks one.
    EXPECT_EQ(none.popupRules, R"({"blocks":[],"allows":[]})");
    const CompiledRules comments = RuleCompiler::compileFilterFiles({writeFile(folder, "c.txt", "! only\n[Adblock]\n")});
    EXPECT_TRUE(comments.lists.isEmpty());
}

TEST(RuleCompile, OverlongLinesAreSkipped)
{
    // The "##." on top of the maximum puts the line three characters over the limit. The short
    // line after it must survive, so only the long line is skipped and not the text.
    const QString longSelector = QStringLiteral("##.") + QString(RuleCompiler::maximumLineLength, QLatin1Char('a'));
    const FilterListConverter::Converted converted =
        RuleCompiler::convertTexts({longSelector + QStringLiteral("\n##.short\n")});
    ASSERT_EQ(converted.genericHiding.size(), 1);
    EXPECT_EQ(converted.genericHiding[0].action.selector, QStringLiteral(".short"));
}

TEST(RuleCompile, PopupFileIsNamedAfterTheIdentifierBase)
{
    const QString folder = QStringLiteral("/f");
    // The name is the first non-empty part between "#" signs of an identifier: blocker-abc#0 gives
    // blocker-abc, ##x#1 gives x. With no identifier, or nothing but "#", it falls back to none.
    EXPECT_EQ(RuleCompiler::popupFilePath(folder, {}), QStringLiteral("/f/none.popups.json"));
    EXPECT_EQ(RuleCompiler::popupFilePath(folder, {"blocker-abc#0", "blocker-abc#1"}), QStringLiteral("/f/blocker-abc.popups.json"));
    EXPECT_EQ(RuleCompiler::popupFilePath(folder, {"#"}), QStringLiteral("/f/none.popups.json"));
    EXPECT_EQ(RuleCompiler::popupFilePath(folder, {"##x#1"}), QStringLiteral("/f/x.popups.json"));
}

// EasyList compiles on a worker: the main thread keeps serving its timers meanwhile, and the
// pop-up rules land in their file.
TEST(RuleCompile, EasyListCompilesOffTheMainThread)
{
    const QString easyList = easyListFolder + QStringLiteral("/easylist.txt");
    const QString easyPrivacy = easyListFolder + QStringLiteral("/easyprivacy.txt");
    ASSERT_TRUE(QFile::exists(easyList)) << "scripts/setup installs webext-ublock-origin-chromium";
    const QString popupFile = QDir(test::TestEnvironment::makeFolder(QStringLiteral("easylist"))).filePath("b.popups.json");
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // The timer can fire only while the main thread runs its event loop, so a compile that held
    // that thread would leave ticks at zero.
    timer.start(1);
    const CompiledRules compiled = test::await(RuleCompiler::compileInBackground({easyList, easyPrivacy}, popupFile));
    EXPECT_GT(ticks, 0);
    ASSERT_FALSE(compiled.lists.isEmpty());
    qsizetype rules = 0;
    for (const QByteArray &list : compiled.lists) {
        const std::optional<QList<Rule>> decoded = RuleJson::decodeRules(list);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_LE(decoded->size(), RuleCompiler::maximumRulesPerList);
        rules += decoded->size();
    }
    // A floor rather than an exact count, since the installed lists can differ; it catches a
    // compile that loses most rules.
    EXPECT_GT(rules, 10000);
    // The pop-up file must be complete by the time the task delivers its result, and hold the same
    // bytes.
    QFile written(popupFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), compiled.popupRules);
    EXPECT_TRUE(compiled.popupRules.startsWith(R"({"blocks":[{"trigger")"));
}

TEST(RuleJsonForm, WritesKeysInOrderEscapesTextsAndReadsBack)
{
    Rule rule;
    rule.trigger.urlFilter = QStringLiteral("a\"b\\c\n\x01/é");
    rule.trigger.isCaseSensitive = true;
    rule.trigger.resourceType = QStringList{"script"};
    rule.trigger.loadType = QStringList{"third-party"};
    rule.trigger.ifDomain = QStringList{"*a.example"};
    rule.trigger.unlessDomain = QStringList{"*b.example"};
    rule.action.type = QStringLiteral("css-display-none");
    rule.action.selector = QStringLiteral(".x");
    const QByteArray json = RuleJson::encodeRule(rule);
    // Joined from pieces because a raw string takes "\xC3" literally instead of as a byte.
    EXPECT_EQ(json, QByteArray(R"({"trigger":{"url-filter":"a\"b\\c\n\u0001/)") + "\xC3\xA9" +
                        R"(","url-filter-is-case-sensitive":true,"resource-type":["script"],"load-type":["third-party"],)"
                        R"("if-domain":["*a.example"],"unless-domain":["*b.example"]},"action":{"type":"css-display-none","selector":".x"}})");
    EXPECT_EQ(RuleJson::decodeRules("[" + json + "]"), QList<Rule>{rule});
    // A missing url-filter, or a string where a list of domains belongs, refuses the whole array:
    // the result is nullopt, not a list without that rule.
    EXPECT_EQ(RuleJson::decodeRules(R"([{"trigger":{},"action":{"type":"block"}}])"), std::nullopt);
    EXPECT_EQ(RuleJson::decodeRules(R"([{"trigger":{"url-filter":".*","if-domain":"x"},"action":{"type":"block"}}])"), std::nullopt);
    // Unknown keys are passed over in the trigger and in the rule alike, and leave the other
    // trigger fields at their defaults.
    const std::optional<QList<Rule>> lenient =
        RuleJson::decodeRules(R"([{"trigger":{"url-filter":".*","other":1},"action":{"type":"block"},"x":2}])");
    ASSERT_TRUE(lenient.has_value());
    EXPECT_EQ(lenient->value(0).trigger, Rule::Trigger{QStringLiteral(".*")});
}

} // namespace

namespace {

TEST(RuleListIdentifiersTest, BaseFollowsTheReadyListsAndTheirDates)
{
    // The exact text is fixed because the base is derived from the names and dates: a change in
    // the derivation would give the same lists another identifier.
    EXPECT_EQ(RuleListIdentifiers::base({{"ads", 12.5}, {"privacy", 0.0}}), QStringLiteral("blocker-87de1acddee8d4e6"));
    EXPECT_EQ(RuleListIdentifiers::formatSeconds(0), QStringLiteral("0.0"));
    // Whole seconds keep ".0" and do not switch to exponent form; a fraction is written no longer
    // than needed, as in .123.
    EXPECT_EQ(RuleListIdentifiers::formatSeconds(1767225600), QStringLiteral("1767225600.0"));
    EXPECT_EQ(RuleListIdentifiers::formatSeconds(1767225600.123), QStringLiteral("1767225600.123"));
    // Numbering starts at 0. popupFilePath takes the "#" and the number off again to get back to
    // the base.
    EXPECT_EQ(RuleListIdentifiers::numbered("b", 2), (QStringList{"b#0", "b#1"}));
}

} // namespace
