/*
 * Checks what a blocking rule list decides, from its JSON form up to the answer of a whole engine.
 * A table of small lists runs through RuleStore::parse, an engine and a prepared request, and
 * compares one boolean per load. Further tests turn filter-list lines into rules with
 * FilterListConverter, build a RuleSet from them and ask it for blocks or hidden selectors. The
 * last test takes a list through a RuleStore on disk, where the order of the calls matters: a
 * look-up finds a list after its compile and before its removal.
 */
#include "blocker/FilterListConverter.h"
#include "blocker/RuleCompiler.h"
#include "blocker/RuleEngine.h"
#include "blocker/RuleJson.h"
#include "blocker/RuleStore.h"
#include "support/TestTask.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include <gtest/gtest.h>

using namespace pelko;

namespace {

// Parses each JSON text into a rule set of its own, in the order given, so that rules of different
// lists stay apart: an exception in the second list cannot lift a block of the first.
RuleEngine engineOf(const std::vector<const char *> &lists)
{
    QList<std::shared_ptr<const RuleSet>> sets;
    for (const char *json : lists) {
        std::shared_ptr<const RuleSet> set = RuleStore::parse(QByteArray(json));
        EXPECT_NE(set, nullptr) << json;
        // EXPECT_NE records a failure but does not leave the function, so a list that failed to
        // parse has to be kept out of the engine here.
        if (set)
            sets << set;
    }
    return RuleEngine(sets);
}

bool blocks(const RuleEngine &engine, const char *url, const char *top, ResourceType type)
{
    return engine.blocks(RuleRequest::make(QUrl(QString::fromUtf8(url)), QUrl(QString::fromUtf8(top)), type));
}

// One row of the table. The rows fill it by position, so a new or moved field has to be followed
// in each of them.
struct SemanticsCase {
    const char *what;
    // One JSON text per rule list, not per rule: two entries make two lists that decide
    // independently.
    std::vector<const char *> lists;
    const char *url;
    // The page being shown, which if-domain, unless-domain and load-type are judged against.
    const char *top;
    ResourceType type;
    bool blocked;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SemanticsCase; without it a failing row would be printed as raw bytes instead of its sentence.
void PrintTo(const SemanticsCase &c, std::ostream *os) { *os << c.what; }
class Semantics : public ::testing::TestWithParam<SemanticsCase> {};

TEST_P(Semantics, DecideTheLoad)
{
    const SemanticsCase &c = GetParam();
    EXPECT_EQ(blocks(engineOf(c.lists), c.url, c.top, c.type), c.blocked);
}

constexpr const char *blockAds = R"([{"trigger":{"url-filter":"/ads/"},"action":{"type":"block"}}])";
constexpr const char *blockThenLift =
    R"([{"trigger":{"url-filter":"/ads/"},"action":{"type":"block"}},)"
    R"({"trigger":{"url-filter":"/ads/ok"},"action":{"type":"ignore-previous-rules"}}])";
// The same two rules the other way round. For /ads/ok.png the exception comes first and has
// nothing to lift, so the block after it stands.
constexpr const char *liftThenBlock =
    R"([{"trigger":{"url-filter":"/ads/ok"},"action":{"type":"ignore-previous-rules"}},)"
    R"({"trigger":{"url-filter":"/ads/"},"action":{"type":"block"}}])";
// An exception alone in its list. Paired with blockAds as a second list it has no earlier rule to
// lift, and the load stays blocked.
constexpr const char *liftOnly = R"([{"trigger":{"url-filter":"/ads/ok"},"action":{"type":"ignore-previous-rules"}}])";
constexpr const char *onShop =
    R"([{"trigger":{"url-filter":"track","if-domain":["*shop.example"]},"action":{"type":"block"}}])";
constexpr const char *exactShop =
    R"([{"trigger":{"url-filter":"track","if-domain":["shop.example"]},"action":{"type":"block"}}])";
constexpr const char *notOnShop =
    R"([{"trigger":{"url-filter":"track","unless-domain":["*shop.example"]},"action":{"type":"block"}}])";
constexpr const char *pageAllowed =
    R"([{"trigger":{"url-filter":"track"},"action":{"type":"block"}},)"
    R"({"trigger":{"url-filter":".*","if-domain":["*news.example"]},"action":{"type":"ignore-previous-rules"}}])";
// The raw string keeps both backslashes and the JSON parser removes one, so the pattern sees an
// escaped dot. The optional group takes in subdomains, here the "img." of img.cdn.example.
constexpr const char *thirdParty =
    R"([{"trigger":{"url-filter":"^[^:]+://([^/]+\\.)?cdn\\.example[/:?&=]","load-type":["third-party"]},"action":{"type":"block"}}])";
constexpr const char *firstParty =
    R"([{"trigger":{"url-filter":"pixel","load-type":["first-party"]},"action":{"type":"block"}}])";
constexpr const char *scripts =
    R"([{"trigger":{"url-filter":"widget","resource-type":["script","raw"]},"action":{"type":"block"}}])";
constexpr const char *documents =
    R"([{"trigger":{"url-filter":"widget","resource-type":["document"]},"action":{"type":"block"}}])";
// Asks for equal case: Banner.png is blocked, banner.png is not. The next list leaves the flag
// out, and there even BANNER.png matches.
constexpr const char *matchCase =
    R"([{"trigger":{"url-filter":"Banner","url-filter-is-case-sensitive":true},"action":{"type":"block"}}])";
constexpr const char *anyCase = R"([{"trigger":{"url-filter":"Banner"},"action":{"type":"block"}}])";
// The end anchor means the end of the whole address, query included: AD12.gif matches regardless
// of case, ad12.gif?x does not.
constexpr const char *regexRule =
    R"([{"trigger":{"url-filter":"ad[0-9]+\\.gif$"},"action":{"type":"block"}}])";
// The group before the name cannot cross a slash and has to end in a dot, which rules out
// s.example/ads.example/x and badads.example. The closing class accepts a colon, so
// a.b.ads.example:8080 matches.
constexpr const char *hostAnchored =
    R"([{"trigger":{"url-filter":"^[^:]+://([^/]+\\.)?ads\\.example[/:?&=]"},"action":{"type":"block"}}])";
// The gap may span slashes, but the address has to end in b: /a/c/b matches and /a/b/c does not.
constexpr const char *startAnchored = R"([{"trigger":{"url-filter":"^https://x\\.example/a.*b$"},"action":{"type":"block"}}])";

INSTANTIATE_TEST_SUITE_P(Table, Semantics, ::testing::Values(
    SemanticsCase{"a block rule blocks", {blockAds}, "https://x.example/ads/1.png", "https://x.example/", ResourceType::Image, true},
    SemanticsCase{"nothing matches", {blockAds}, "https://x.example/img/1.png", "https://x.example/", ResourceType::Image, false},
    SemanticsCase{"a later exception lifts the block", {blockThenLift}, "https://x.example/ads/ok.png", "https://x.example/", ResourceType::Image, false},
    SemanticsCase{"the exception lifts only what it matches", {blockThenLift}, "https://x.example/ads/no.png", "https://x.example/", ResourceType::Image, true},
    SemanticsCase{"an earlier exception lifts nothing later", {liftThenBlock}, "https://x.example/ads/ok.png", "https://x.example/", ResourceType::Image, true},
    SemanticsCase{"an exception lifts only its own list", {blockAds, liftOnly}, "https://x.example/ads/ok.png", "https://x.example/", ResourceType::Image, true},
    SemanticsCase{"if-domain holds on the top document", {onShop}, "https://cdn.other/track.js", "https://shop.example/", ResourceType::Script, true},
    SemanticsCase{"if-domain with * holds on subdomains", {onShop}, "https://cdn.other/track.js", "https://www.shop.example/", ResourceType::Script, true},
    SemanticsCase{"if-domain needs a dot before the name", {onShop}, "https://cdn.other/track.js", "https://myshop.example/", ResourceType::Script, false},
    SemanticsCase{"if-domain is about the top document, not the request", {onShop}, "https://shop.example/track.js", "https://other.example/", ResourceType::Script, false},
    SemanticsCase{"if-domain without * is that host only", {exactShop}, "https://cdn.other/track.js", "https://www.shop.example/", ResourceType::Script, false},
    SemanticsCase{"unless-domain spares the site", {notOnShop}, "https://cdn.other/track.js", "https://a.shop.example/", ResourceType::Script, false},
    SemanticsCase{"unless-domain blocks elsewhere", {notOnShop}, "https://cdn.other/track.js", "https://news.example/", ResourceType::Script, true},
    SemanticsCase{"a page exception lifts every earlier block there", {pageAllowed}, "https://cdn.other/track.js", "https://m.news.example/", ResourceType::Script, false},
    SemanticsCase{"a page exception does not reach other sites", {pageAllowed}, "https://cdn.other/track.js", "https://shop.example/", ResourceType::Script, true},
    SemanticsCase{"third party across sites", {thirdParty}, "https://img.cdn.example/a.js", "https://site.example/", ResourceType::Script, true},
    SemanticsCase{"same registrable domain is first party", {thirdParty}, "https://img.cdn.example/a.js", "https://www.cdn.example/", ResourceType::Script, false},
    SemanticsCase{"public suffixes: a.co.uk and b.co.uk are different sites", {firstParty}, "https://a.co.uk/pixel", "https://b.co.uk/", ResourceType::Image, false},
    SemanticsCase{"first party within one co.uk site", {firstParty}, "https://img.a.co.uk/pixel", "https://www.a.co.uk/", ResourceType::Image, true},
    SemanticsCase{"listed type blocks", {scripts}, "https://x.example/widget.js", "https://x.example/", ResourceType::Script, true},
    SemanticsCase{"xhr is raw", {scripts}, "https://x.example/widget.json", "https://x.example/", ResourceType::Raw, true},
    SemanticsCase{"unlisted type passes", {scripts}, "https://x.example/widget.png", "https://x.example/", ResourceType::Image, false},
    SemanticsCase{"frames are documents", {documents}, "https://x.example/widget.html", "https://y.example/", ResourceType::Document, true},
    SemanticsCase{"case-insensitive by default", {anyCase}, "https://x.example/BANNER.png", "https://x.example/", ResourceType::Image, true},
    SemanticsCase{"match-case keeps case: equal", {matchCase}, "https://x.example/Banner.png", "https://x.example/", ResourceType::Image, true},
    SemanticsCase{"match-case keeps case: different", {matchCase}, "https://x.example/banner.png", "https://x.example/", ResourceType::Image, false},
    SemanticsCase{"regular expression", {regexRule}, "https://x.example/AD12.gif", "https://x.example/", ResourceType::Image, true},
    SemanticsCase{"regular expression, end anchor", {regexRule}, "https://x.example/ad12.gif?x", "https://x.example/", ResourceType::Image, false},
    SemanticsCase{"host anchor: the host", {hostAnchored}, "https://ads.example/x", "https://s.example/", ResourceType::Image, true},
    SemanticsCase{"host anchor: a subdomain", {hostAnchored}, "https://a.b.ads.example:8080/x", "https://s.example/", ResourceType::Image, true},
    SemanticsCase{"host anchor: not a longer label", {hostAnchored}, "https://badads.example/x", "https://s.example/", ResourceType::Image, false},
    SemanticsCase{"host anchor: not in the path", {hostAnchored}, "https://s.example/ads.example/x", "https://s.example/", ResourceType::Image, false},
    SemanticsCase{"start anchor and gap with end", {startAnchored}, "https://x.example/a/c/b", "https://x.example/", ResourceType::Image, true},
    SemanticsCase{"start anchor and gap, not at the end", {startAnchored}, "https://x.example/a/b/c", "https://x.example/", ResourceType::Image, false}
));

TEST(RuleSet, RejectsAListWithAnInvalidPatternWhole)
{
    // The first rule is valid, so a null result shows that one broken pattern discards the good
    // rules beside it too.
    const QByteArray json = R"([{"trigger":{"url-filter":"fine"},"action":{"type":"block"}},)"
                            R"({"trigger":{"url-filter":"broken(["},"action":{"type":"block"}}])";
    EXPECT_EQ(RuleStore::parse(json), nullptr);
    // Unknown resource types and actions also fail the list instead of being skipped.
    EXPECT_EQ(RuleStore::parse(R"([{"trigger":{"url-filter":"a","resource-type":["nope"]},"action":{"type":"block"}}])"), nullptr);
    EXPECT_EQ(RuleStore::parse(R"([{"trigger":{"url-filter":"a"},"action":{"type":"explode"}}])"), nullptr);
    // An empty list is a valid one: null stands for a failed parse, not for having no rules.
    EXPECT_NE(RuleStore::parse("[]"), nullptr);
}

// Every rule the conversion writes is found through the index: filing a rule under a key its
// requests never produce would make it silently inert.
TEST(RuleSet, ConvertedRulesAreFoundByTheirRequests)
{
    struct Case {
        const char *filter;
        const char *url;
        bool blocked;
    };
    // The pairs sit on both sides of a boundary. In filter syntax ^ stands for a separator or the
    // end of the address: it accepts the ? after img but not the s of imgs, nor the dot in
    // doubleclick.net.evil.
    const Case cases[] = {
        {"||doubleclick.net^", "https://ad.doubleclick.net/x", true},
        {"||doubleclick.net^", "https://doubleclick.net.evil/x", false},
        {"/banner/*/img^", "https://x.example/banner/a/b/img?x=1", true},
        {"/banner/*/img^", "https://x.example/banner/a/b/imgs", false},
        {"-advert-", "https://x.example/top-advert-box.png", true},
        {"swf|", "https://x.example/movie.swf", true},
        {"swf|", "https://x.example/movie.swf?x", false},
        {"|https://tracker.", "https://tracker.example/", true},
        {"&ad_type=", "https://x.example/?a=1&ad_type=2", true},
        {"adsystem", "https://x.adsystem.example/", true},
        {"*/pagead/", "https://x.example/a/pagead/b", true},
    };
    for (const Case &c : cases) {
        const auto rule = FilterListConverter::networkRule(QString::fromUtf8(c.filter));
        ASSERT_TRUE(rule.has_value()) << c.filter;
        // The set holds this one rule, so no other rule can hide that the index missed it.
        const RuleEngine engine({RuleSet::build({rule->second})});
        EXPECT_EQ(blocks(engine, c.url, "https://page.example/", ResourceType::Image), c.blocked) << c.filter << " " << c.url;
    }
}

// A long address that repeats one token many times tries each rule of that token once, so a
// decision stays linear in the address; the decision itself is unchanged.
TEST(RuleSet, RepeatedTokensTryTheirRulesOnce)
{
    // Rules found only through the token "pixel", and rules with a rarer token of their own.
    QStringList filters;
    // Seven shapes with three option endings give 21 filters; the 20 numbered ones and the two
    // added last make 43.
    for (const char *shape : {"/pixel/", "/pixel^", "-pixel/", "_pixel/", ".pixel/", "=pixel&", "/pixel?"}) {
        for (const char *options : {"", "$script", "$third-party"})
            filters << QString::fromLatin1(shape) + QString::fromLatin1(options);
    }
    for (int i = 0; i < 20; ++i)
        filters << QStringLiteral("/pixel/track%1^").arg(i);
    // The first names a host the requests below never use. The second lifts blocks of
    // /pixel/track3 for images alone.
    filters << QStringLiteral("||ads.example^*/pixel/end") << QStringLiteral("@@/pixel/track3^$image");
    const QList<QList<FilterListConverter::Rule>> lists =
        FilterListConverter::cutIntoLists(FilterListConverter::convert(filters), 1000);
    // All filters have to land in one list, since an exception does not reach the blocks of
    // another.
    ASSERT_EQ(lists.size(), 1);
    const std::shared_ptr<const RuleSet> set = RuleSet::build(lists.first());
    ASSERT_NE(set, nullptr);
    const qsizetype rules = set->stats().rules;

    std::string repeated;
    // 20000 times six characters: an address of some 120000 characters that repeats a single
    // token.
    for (int i = 0; i < 20000; ++i)
        repeated += "pixel/";
    const auto request = [&](const std::string &tail, ResourceType type) {
        return RuleRequest::make("https://x.example/" + repeated + tail, "https://x.example/", type);
    };
    // Trying the rules again at each repetition would count even a single rule under "pixel" 20000
    // times, far beyond the size of the set.
    EXPECT_LE(set->candidateCount(request("", ResourceType::Image)), rules);
    EXPECT_TRUE(set->blocks(request("", ResourceType::Image)));
    // The image request meets the exception for track3 and loads; as a script, in the next check,
    // it falls outside $image and stays blocked.
    EXPECT_FALSE(set->blocks(request("track3/", ResourceType::Image)));
    EXPECT_TRUE(set->blocks(request("track3/", ResourceType::Script)));
}

TEST(RuleEngine, HidesGenericAndSiteSelectorsUnlessLifted)
{
    // A line with nothing before ## is generic, one with a host belongs to that site. $elemhide
    // lifts all hiding on its site, $generichide just the generic selectors.
    const QStringList lines{QStringLiteral("##.sidebar-ad"), QStringLiteral("##.banner, .x"),
                            QStringLiteral("news.example##.promo"), QStringLiteral("@@||quiet.example^$elemhide"),
                            QStringLiteral("@@||plain.example^$generichide"), QStringLiteral("plain.example##.own")};
    const QList<QList<FilterListConverter::Rule>> lists =
        FilterListConverter::cutIntoLists(FilterListConverter::convert(lines), 1000);
    ASSERT_EQ(lists.size(), 1);
    const RuleEngine engine({RuleSet::build(lists.first())});

    const auto hidden = [&](const char *url) { return engine.hiddenSelectors(QUrl(QString::fromUtf8(url))); };
    EXPECT_TRUE(hidden("https://other.example/").contains(QStringLiteral(".sidebar-ad")));
    EXPECT_FALSE(hidden("https://other.example/").contains(QStringLiteral(".promo")));
    EXPECT_TRUE(hidden("https://www.news.example/a").contains(QStringLiteral(".promo")));
    EXPECT_TRUE(hidden("https://quiet.example/").isEmpty());
    // Compares the whole list, so a generic selector that slipped through would fail it: the
    // site's own selector is all that remains.
    EXPECT_EQ(hidden("https://plain.example/"), QStringList{QStringLiteral(".own")});
}

TEST(RuleEngine, StyleSheetHasOneRulePerTopLevelSelector)
{
    // Commas inside parentheses or quotes do not split, and the spaces around a selector are
    // dropped. Browsers discard a whole CSS rule when its selector list has an invalid member, so
    // separate rules confine that loss to one selector.
    EXPECT_EQ(RuleEngine::splitSelectorList(u"a, div:is(.b, .c), [title=\"x,y\"],.d"),
              (QStringList{QStringLiteral("a"), QStringLiteral("div:is(.b, .c)"), QStringLiteral("[title=\"x,y\"]"),
                           QStringLiteral(".d")}));
    EXPECT_EQ(RuleEngine::styleSheet({QStringLiteral("a"), QStringLiteral(".b")}),
              QStringLiteral("a { display: none !important; }\n.b { display: none !important; }\n"));
}

TEST(RuleStore, StoresLooksUpListsAndRemoves)
{
    QTemporaryDir dir;
    const RuleStore store(dir.filePath(QStringLiteral("Compiled")));
    EXPECT_EQ(test::await(store.lookUp(QStringLiteral("blocker-x#0"))), nullptr);
    // Broken JSON yields null and stores nothing: the identifiers listed below do not include #1.
    EXPECT_EQ(test::await(store.compile(QStringLiteral("blocker-x#1"), "[{]")), nullptr);
    EXPECT_NE(test::await(store.compile(QStringLiteral("blocker-x#0"), blockAds)), nullptr);
    EXPECT_EQ(store.identifiers(), QStringList{QStringLiteral("blocker-x#0")});
    const auto found = test::await(store.lookUp(QStringLiteral("blocker-x#0")));
    ASSERT_NE(found, nullptr);
    // The page address is empty, which this list tolerates because its rule has no condition on
    // the page or the party.
    EXPECT_TRUE(found->blocks(RuleRequest::make(QUrl(QStringLiteral("https://a.example/ads/1")), QUrl(), ResourceType::Image)));
    // An identifier that points out of the store's folder finds nothing.
    EXPECT_EQ(test::await(store.lookUp(QStringLiteral("../x"))), nullptr);
    EXPECT_TRUE(store.remove(QStringLiteral("blocker-x#0")));
    EXPECT_TRUE(store.identifiers().isEmpty());
}

} // namespace
