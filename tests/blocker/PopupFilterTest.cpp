/*
 * Pins down when PopupFilter blocks a pop-up, how its rules are saved, and how the files behind it
 * recover from damage. Small helpers build a Rule, the table feeds block and exception lists
 * through PopupFilter::build into decide, and the later cases send the same kind of rules through
 * Saved, writePopupFilter and readPopupFilter. There the rule file is the source and the built
 * file beside it can be made again from it, so damage to the built file must leave the decisions
 * as they were.
 */
#include "blocker/PopupFilter.h"
#include "blocker/RuleJson.h"

#include "NotAFile.h"

#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

#include <vector>

#include <unistd.h>

using namespace pelko;
using FilterListConverter::Rule;

namespace {

// Sets just the pattern and the action, so a rule used bare has no condition on opener, party or
// letter case. Exceptions pass "ignore-previous-rules" as the type.
Rule rule(const char *pattern, const char *type = "block")
{
    Rule r;
    r.trigger.urlFilter = QString::fromUtf8(pattern);
    r.action.type = QString::fromUtf8(type);
    return r;
}

// These modifiers take the rule by value and return it, so they nest: withUnless(withIf(r, a), b)
// carries both domain lists, since each call sets its own field and leaves the other alone.
Rule withIf(Rule r, QStringList domains) { r.trigger.ifDomain = std::move(domains); return r; }
Rule withUnless(Rule r, QStringList domains) { r.trigger.unlessDomain = std::move(domains); return r; }
Rule withLoad(Rule r, const char *load) { r.trigger.loadType = QStringList{QString::fromUtf8(load)}; return r; }
Rule caseSensitive(Rule r) { r.trigger.isCaseSensitive = true; return r; }

struct DecideCase {
    const char *what;
    std::vector<Rule> blocks;
    std::vector<Rule> allows;
    const char *url;
    const char *opener; // nullptr: no opener
    bool blocked;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DecideCase; without it a failing row would be printed as raw bytes.
void PrintTo(const DecideCase &c, std::ostream *os) { *os << c.what; }
class Decide : public ::testing::TestWithParam<DecideCase> {};

TEST_P(Decide, BlocksWhenABlockAppliesAndNoException)
{
    const DecideCase &c = GetParam();
    const PopupFilter filter = PopupFilter::build(QList<Rule>(c.blocks.begin(), c.blocks.end()),
                                                  QList<Rule>(c.allows.begin(), c.allows.end()));
    // A null opener becomes nullopt rather than an empty QUrl, so decide is really asked about a
    // pop-up without an opener.
    const std::optional<QUrl> opener = c.opener ? std::optional(QUrl(QString::fromUtf8(c.opener))) : std::nullopt;
    EXPECT_EQ(filter.decide(QUrl(QString::fromUtf8(c.url)), opener), c.blocked);
}

// The leading star covers the domain itself and what lies below it: news.example and
// m.news.example match in the table, badnews.example does not, because a dot must stand before the
// name.
const QStringList onNews{QStringLiteral("*news.example")};

// Party is judged by site: pop.a.example and a.example are one, a.co.uk and b.co.uk are two. A
// missing opener acts like an empty host, so pop.example is third party to it, yet about:pop,
// which has no host either, is first party. In the row where unless wins, m.news.example satisfies
// both *news.example and *m.news.example, and the exclusion decides. The pattern "pop([" leaves a
// group and a class open and cannot compile; the rule after it must still block.
INSTANTIATE_TEST_SUITE_P(Table, Decide, ::testing::Values(
    DecideCase{"no rules, nothing blocked", {}, {}, "https://pop.example/", "https://a.example/", false},
    DecideCase{"a matching block", {rule("pop\\.example")}, {}, "https://pop.example/x", "https://a.example/", true},
    DecideCase{"if-domain on the opener", {withIf(rule("pop"), onNews)}, {}, "https://pop.example/", "https://m.news.example/", true},
    DecideCase{"if-domain needs the dot", {withIf(rule("pop"), onNews)}, {}, "https://pop.example/", "https://badnews.example/", false},
    DecideCase{"if-domain never holds without opener", {withIf(rule("pop"), onNews)}, {}, "https://pop.example/", nullptr, false},
    DecideCase{"if-domain is about the opener, not the target", {withIf(rule("pop"), onNews)}, {}, "https://news.example/pop", "https://a.example/", false},
    DecideCase{"unless-domain excludes", {withUnless(rule("pop"), onNews)}, {}, "https://pop.example/", "https://news.example/", false},
    DecideCase{"unless-domain without opener excludes nothing", {withUnless(rule("pop"), onNews)}, {}, "https://pop.example/", nullptr, true},
    DecideCase{"unless wins over if", {withUnless(withIf(rule("pop"), onNews), {QStringLiteral("*m.news.example")})}, {}, "https://pop.example/", "https://m.news.example/", false},
    DecideCase{"third party across sites", {withLoad(rule("pop"), "third-party")}, {}, "https://pop.example/", "https://a.example/", true},
    DecideCase{"subdomain and parent are one site", {withLoad(rule("pop"), "third-party")}, {}, "https://pop.a.example/", "https://a.example/", false},
    DecideCase{"a.co.uk and b.co.uk are different sites", {withLoad(rule("pop"), "third-party")}, {}, "https://a.co.uk/pop", "https://b.co.uk/", true},
    DecideCase{"first party within a co.uk site", {withLoad(rule("pop"), "first-party")}, {}, "https://x.a.co.uk/pop", "https://www.a.co.uk/", true},
    DecideCase{"no opener is third party", {withLoad(rule("pop"), "third-party")}, {}, "https://pop.example/", nullptr, true},
    DecideCase{"no opener is not first party", {withLoad(rule("pop"), "first-party")}, {}, "https://pop.example/", nullptr, false},
    DecideCase{"no hosts at all are one site", {withLoad(rule("pop"), "first-party")}, {}, "about:pop", nullptr, true},
    DecideCase{"block and exception: allowed", {rule("pop")}, {rule("pop\\.example/ok", "ignore-previous-rules")}, "https://pop.example/ok", "https://a.example/", false},
    DecideCase{"only an exception: allowed", {rule("other")}, {rule("pop")}, "https://pop.example/", "https://a.example/", false},
    DecideCase{"case-insensitive by default", {rule("POP")}, {}, "https://pop.example/", "https://a.example/", true},
    DecideCase{"case-sensitive when asked", {caseSensitive(rule("POP"))}, {}, "https://pop.example/", "https://a.example/", false},
    DecideCase{"an invalid pattern is skipped, later rules work", {rule("pop(["), rule("pop")}, {}, "https://pop.example/", "https://a.example/", true}
));

TEST(PopupFilter, BaseDomainIsTheRegistrableDomain)
{
    EXPECT_EQ(PopupFilter::baseDomain(QStringLiteral("a.b.example.com")), QStringLiteral("example.com"));
    // co.uk is a public suffix, so one more label belongs to the registrable domain; taking the
    // last two labels would give co.uk and make unrelated sites look like one.
    EXPECT_EQ(PopupFilter::baseDomain(QStringLiteral("www.a.co.uk")), QStringLiteral("a.co.uk"));
    EXPECT_EQ(PopupFilter::baseDomain(QStringLiteral("localhost")), QStringLiteral("localhost"));
    EXPECT_EQ(PopupFilter::baseDomain(QString()), QString());
}

TEST(PopupFilter, FileNeedsBothArraysAndRoundTrips)
{
    // One missing array refuses the whole file; reading it as an empty list could lose the
    // exceptions unnoticed.
    EXPECT_FALSE(PopupFilter::fromData(R"({"blocks":[]})").has_value());
    EXPECT_FALSE(PopupFilter::fromData("").has_value());
    // Both arrays are present, but the block has neither url-filter nor action: one malformed rule
    // refuses the file instead of being skipped.
    EXPECT_FALSE(PopupFilter::fromData(R"({"blocks":[{"trigger":{}}],"allows":[]})").has_value());
    // Unknown keys are ignored, and two empty arrays make a valid filter that blocks nothing,
    // which differs from having no filter.
    const auto empty = PopupFilter::fromData(R"({"blocks":[],"allows":[],"extra":1})");
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(empty->decide(QUrl(QStringLiteral("https://pop.example/")), std::nullopt));

    const PopupFilter::Saved saved{{withIf(rule("pop"), onNews)}, {rule("ok", "ignore-previous-rules")}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.popups.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(saved.encode());
    file.close();
    EXPECT_EQ(PopupFilter::Saved::decode(saved.encode())->blocks, saved.blocks);
    // The rule file was written directly, so no built file lies beside it yet and this read has to
    // work from the rules alone.
    const auto read = readPopupFilter(path);
    ASSERT_TRUE(read.has_value());
    // The opener news.example meets the if-domain, so "pop" blocks; with /ok in the address the
    // exception matches too and lifts the block.
    EXPECT_TRUE(read->decide(QUrl(QStringLiteral("https://pop.example/")), QUrl(QStringLiteral("https://news.example/"))));
    EXPECT_FALSE(read->decide(QUrl(QStringLiteral("https://pop.example/ok")), QUrl(QStringLiteral("https://news.example/"))));
    EXPECT_FALSE(readPopupFilter(dir.filePath(QStringLiteral("missing.json"))).has_value());
}

// The filter as built lies beside its rule file and is read in place; one that is damaged, or
// belongs to other rules, is passed over and built again from the rule file.
TEST(PopupFilter, TheBuiltFilterBesideItsFileIsReadOrBuiltAgain)
{
    const PopupFilter::Saved saved{{withIf(rule("pop"), onNews), rule("^https?://ads\\.(com|net)/")},
                                   {rule("pop\\.example/ok", "ignore-previous-rules")}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.popups.json"));
    const QString built = builtPopupFilterPath(path);
    EXPECT_EQ(built, dir.filePath(QStringLiteral("b.popups.rules")));
    // Four probes, one for each thing the built form must keep: the block on news.example, the
    // exception for /ok, the if-domain that a.example fails, and the (com|net) choice, reached
    // through ads.net without an opener. Hence true, false, false, true.
    const auto decisions = [](const PopupFilter &filter) {
        const QUrl news(QStringLiteral("https://news.example/"));
        return std::vector<bool>{filter.decide(QUrl(QStringLiteral("https://pop.example/")), news),
                                 filter.decide(QUrl(QStringLiteral("https://pop.example/ok")), news),
                                 filter.decide(QUrl(QStringLiteral("https://pop.example/")), QUrl(QStringLiteral("https://a.example/"))),
                                 filter.decide(QUrl(QStringLiteral("https://ads.net/x")), std::nullopt)};
    };
    const std::vector<bool> expected{true, false, false, true};
    EXPECT_EQ(decisions(writePopupFilter(path, saved.encode())), expected);
    ASSERT_TRUE(QFile::exists(built));
    QFile file(built);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();

    // An intact built file for other rules, made in a folder of its own so that it does not
    // replace the one under test. Only what it belongs to gives it away, not damage.
    const QByteArray otherRules = PopupFilter::Saved{{rule("other")}, {}}.encode();
    QTemporaryDir otherDir;
    writePopupFilter(otherDir.filePath(QStringLiteral("o.popups.json")), otherRules);
    QFile other(builtPopupFilterPath(otherDir.filePath(QStringLiteral("o.popups.json"))));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    // XOR with a nonzero value is certain to change the byte, and the length stays the same, so
    // this damage cannot be noticed by size.
    QByteArray garbled = good;
    garbled[garbled.size() / 2] = static_cast<char>(garbled[garbled.size() / 2] ^ 0x5a);
    for (const QByteArray &stored : {good, QByteArray(), good.left(good.size() / 2), garbled, other.readAll()}) {
        QFile damaged(built);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(stored);
        damaged.close();
        const std::optional<PopupFilter> read = readPopupFilter(path);
        ASSERT_TRUE(read.has_value()) << stored.size();
        EXPECT_EQ(decisions(*read), expected) << stored.size();
        // Reading also repairs: the built file must hold the original bytes again, which requires
        // that the same rules build to identical bytes each time.
        QFile rewritten(built);
        ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
        EXPECT_EQ(rewritten.readAll(), good) << stored.size();
    }
}

// A FIFO, a link to a device or a folder in place of the pop-up files is refused at once: the
// built filter is built again from the rule file, and a rule file that is no file reads as
// none, so that the blocker writes it again. A built file cut while in use changes nothing.
TEST(PopupFilter, AStoredFileThatIsNoFileIsRefusedAtOnceAndRebuilt)
{
    const PopupFilter::Saved saved{{rule("pop")}, {rule("pop\\.example/ok", "ignore-previous-rules")}};
    const auto decisions = [](const PopupFilter &filter) {
        return std::vector<bool>{filter.decide(QUrl(QStringLiteral("https://pop.example/")), std::nullopt),
                                 filter.decide(QUrl(QStringLiteral("https://pop.example/ok")), std::nullopt)};
    };
    const std::vector<bool> expected{true, false};
    for (const test::NotAFile &kind : test::notAFileKinds) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("b.popups.json"));
        const QString built = builtPopupFilterPath(path);
        writePopupFilter(path, saved.encode());

        ASSERT_TRUE(kind.put(built)) << kind.name;
        const std::optional<PopupFilter> read = readPopupFilter(path);
        ASSERT_TRUE(read.has_value()) << kind.name;
        EXPECT_EQ(decisions(*read), expected) << kind.name;
        // isFile follows links, so a link to a regular file would pass it; the isSymLink check
        // makes sure that the link itself was replaced.
        EXPECT_TRUE(QFileInfo(built).isFile() && !QFileInfo(built).isSymLink()) << kind.name;

        ASSERT_TRUE(kind.put(path)) << kind.name;
        // The built file still lies beside it, but without a readable rule file it must not be
        // used, as it could no longer be checked against its rules.
        EXPECT_FALSE(readPopupFilter(path).has_value()) << kind.name;
        EXPECT_EQ(decisions(writePopupFilter(path, saved.encode())), expected) << kind.name;
        EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink()) << kind.name;

        const std::optional<PopupFilter> inUse = readPopupFilter(path);
        ASSERT_TRUE(inUse.has_value()) << kind.name;
        // truncate cuts the very file the filter was read from instead of putting a new one in its
        // place. Reading mapped pages past the new end would raise SIGBUS, so a filter leaning on
        // the file would end the run here.
        ASSERT_EQ(::truncate(QFile::encodeName(built).constData(), 0), 0);
        EXPECT_EQ(decisions(*inUse), expected) << kind.name << ": cut while in use";
    }
}

} // namespace
