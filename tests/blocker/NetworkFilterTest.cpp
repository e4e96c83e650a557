/*
 * Converts single filter lines to content-blocking rules and compares the bucket and the exact
 * JSON with tables of expected results. One parameterized test body serves four tables, for
 * general examples, pattern edges, options and exceptions; a row without a bucket means that the
 * line must be rejected. The remaining tests call the helpers for patterns, domain lists and page
 * hosts directly, where results are easier to see without the JSON around them. The last test pins
 * the sizes and order of the fixed tables.
 */
#include "blocker/FilterListConverter.h"
#include "blocker/RuleJson.h"

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::FilterListConverter;

namespace {

// Names let a failure print a readable bucket and let a table row use a null pointer for
// rejection. The switch has no default, so a compiler can warn when a new enumerator lacks a name.
const char *bucketName(Bucket bucket)
{
    switch (bucket) {
    case Bucket::Block: return "block";
    case Bucket::Allow: return "allow";
    case Bucket::AllowPage: return "allowPage";
    case Bucket::LiftHiding: return "liftHiding";
    case Bucket::LiftGenericHiding: return "liftGenericHiding";
    }
    return "?";
}

// The rule as its JSON, so one string shows every field and the key order.
struct NetworkCase {
    const char *line;
    const char *bucket; // nullptr: the line is rejected
    // Read only when a bucket is given; rejected rows leave it null.
    const char *json;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it, a failing case would be shown as raw bytes instead of its filter line.
void PrintTo(const NetworkCase &c, std::ostream *os) { *os << c.line; }

class NetworkRuleConversion : public ::testing::TestWithParam<NetworkCase> {};

TEST_P(NetworkRuleConversion, GivesTheRuleOrNothing)
{
    const NetworkCase &c = GetParam();
    const auto converted = networkRule(QString::fromUtf8(c.line));
    if (!c.bucket) {
        // The message reads the converted rule, which is fine because it is evaluated only when
        // the expectation fails, and then a rule exists.
        EXPECT_FALSE(converted.has_value()) << RuleJson::encodeRule(converted->second).toStdString();
        return;
    }
    // Must be an ASSERT: the lines below dereference the optional.
    ASSERT_TRUE(converted.has_value());
    EXPECT_STREQ(bucketName(converted->first), c.bucket);
    EXPECT_EQ(RuleJson::encodeRule(converted->second), QByteArray(c.json));
}

// These pieces are JSON text, so each regex backslash is doubled. The host piece matches any
// scheme and optional subdomains. The two action pieces begin with the brace that closes the
// trigger, so rows leave the trigger open.
#define HOST R"(^[^:]+://([^/]+\\.)?)"
#define BLOCK R"(},"action":{"type":"block"}})"
#define IGNORE R"(},"action":{"type":"ignore-previous-rules"}})"

// The first row has an included and an excluded domain; only if-domain is written and the
// exclusion is dropped. Excluding script lists the ten other types, since the format has no
// negation. The options important and all change nothing, negated or in capitals, while the
// unknown rewrite rejects the line.
INSTANTIATE_TEST_SUITE_P(Examples, NetworkRuleConversion, ::testing::Values(
    NetworkCase{"/banner/*.gif$image,third-party,domain=news.example|~m.news.example", "block",
                R"({"trigger":{"url-filter":"/banner/.*\\.gif","resource-type":["image"],"load-type":["third-party"],"if-domain":["*news.example"])" BLOCK},
    NetworkCase{"||tracker.example^$~script", "block",
                R"({"trigger":{"url-filter":")" HOST R"(tracker\\.example[/:?&=]","resource-type":["document","font","image","media","other","ping","popup","raw","style-sheet","websocket"])" BLOCK},
    NetworkCase{"@@||video.example^$generichide", "liftGenericHiding",
                R"({"trigger":{"url-filter":".*","if-domain":["*video.example"])" IGNORE},
    NetworkCase{"||ads.example^$important", "block", R"({"trigger":{"url-filter":")" HOST R"(ads\\.example[/:?&=]")" BLOCK},
    NetworkCase{"||ads.example^$~important,ALL", "block", R"({"trigger":{"url-filter":")" HOST R"(ads\\.example[/:?&=]")" BLOCK},
    NetworkCase{"||ads.example^$rewrite=x", nullptr, nullptr},
    NetworkCase{"|cdn.example/x.js|", "block", R"({"trigger":{"url-filter":"^cdn\\.example/x\\.js$")" BLOCK},
    NetworkCase{"*/track?", "block", R"({"trigger":{"url-filter":"/track\\?")" BLOCK},
    NetworkCase{"||example", "block", R"({"trigger":{"url-filter":")" HOST R"(example")" BLOCK},
    NetworkCase{"a+b(c)[d]{e}|f\\g", "block", R"({"trigger":{"url-filter":"a\\+b\\(c\\)\\[d\\]\\{e\\}\\|f\\\\g")" BLOCK}));

// Options start at the last dollar sign, so the earlier $x stays in the pattern, escaped. Very
// short patterns are refused, as are ** and empty ones, but a single * is accepted as match-all. A
// pattern with a slash at both ends and one with non-ASCII characters are refused too.
INSTANTIATE_TEST_SUITE_P(PatternEdges, NetworkRuleConversion, ::testing::Values(
    NetworkCase{"||a.example/$x$script", "block",
                R"({"trigger":{"url-filter":")" HOST R"(a\\.example/\\$x","resource-type":["script"])" BLOCK},
    NetworkCase{"ab", nullptr, nullptr},
    NetworkCase{"a*", nullptr, nullptr},
    NetworkCase{"*", "block", R"({"trigger":{"url-filter":".*")" BLOCK},
    NetworkCase{"**", nullptr, nullptr},
    NetworkCase{"*$image", "block", R"({"trigger":{"url-filter":".*","resource-type":["image"])" BLOCK},
    NetworkCase{"||广告.example^", nullptr, nullptr},
    NetworkCase{"/ads/", nullptr, nullptr},
    NetworkCase{"$popup", nullptr, nullptr},
    NetworkCase{"@@", nullptr, nullptr}));

// When options conflict the later one wins: first-party replaces third-party, and from= replaces
// domain=. An empty domain= sets no limit, but one wildcard domain rejects the whole line. With a
// positive type present, negated types have no effect. Names are trimmed and lower-cased, and the
// types come out sorted without duplicates, so xhr and xmlhttprequest give one raw. Negating
// important is accepted; negating domain or match-case is not.
INSTANTIATE_TEST_SUITE_P(Options, NetworkRuleConversion, ::testing::Values(
    NetworkCase{"||a.example^$third-party,first-party", "block",
                R"({"trigger":{"url-filter":")" HOST R"(a\\.example[/:?&=]","load-type":["first-party"])" BLOCK},
    NetworkCase{"||a.example^$~3p", "block",
                R"({"trigger":{"url-filter":")" HOST R"(a\\.example[/:?&=]","load-type":["first-party"])" BLOCK},
    NetworkCase{"||a.example^$~1p", "block",
                R"({"trigger":{"url-filter":")" HOST R"(a\\.example[/:?&=]","load-type":["third-party"])" BLOCK},
    NetworkCase{"||a.example^$domain=", "block", R"({"trigger":{"url-filter":")" HOST R"(a\\.example[/:?&=]")" BLOCK},
    NetworkCase{"||a.example^$domain=a.example|*.b.example", nullptr, nullptr},
    NetworkCase{"||a.example^$domain=a.example,from=B.example", "block",
                R"({"trigger":{"url-filter":")" HOST R"(a\\.example[/:?&=]","if-domain":["*b.example"])" BLOCK},
    NetworkCase{"||a.example^$domain=~b.example|~c.example", "block",
                R"({"trigger":{"url-filter":")" HOST R"(a\\.example[/:?&=]","unless-domain":["*b.example","*c.example"])" BLOCK},
    NetworkCase{"||a.example^$~image", "block",
                R"({"trigger":{"url-filter":")" HOST R"(a\\.example[/:?&=]","resource-type":["document","font","media","other","ping","popup","raw","script","style-sheet","websocket"])" BLOCK},
    NetworkCase{"||a.example^$image,~script", "block",
                R"({"trigger":{"url-filter":")" HOST R"(a\\.example[/:?&=]","resource-type":["image"])" BLOCK},
    NetworkCase{"||a.example^$ SCRIPT ,xhr,xmlhttprequest,css", "block",
                R"({"trigger":{"url-filter":")" HOST R"(a\\.example[/:?&=]","resource-type":["raw","script","style-sheet"])" BLOCK},
    NetworkCase{"||a.example^$doc", "block",
                R"({"trigger":{"url-filter":")" HOST R"(a\\.example[/:?&=]","resource-type":["document"])" BLOCK},
    NetworkCase{"/Ads/Banner.$match-case", "block",
                R"({"trigger":{"url-filter":"/Ads/Banner\\.","url-filter-is-case-sensitive":true})" R"(,"action":{"type":"block"}})"},
    NetworkCase{"||a.example^$elemhide", nullptr, nullptr},
    NetworkCase{"||a.example^$~domain=b.example", nullptr, nullptr},
    NetworkCase{"||a.example^$~match-case", nullptr, nullptr},
    NetworkCase{"||a.example^$~~important", nullptr, nullptr}));

// Page-wide options move the host into if-domain and let the URL filter match everything, so they
// need a plain host: a path, a wildcard or a single leading bar rejects the line. The strongest
// option decides whatever the order, document before elemhide before generichide, and other
// options such as script or domain are dropped. Without a page-wide option the exception keeps its
// normal URL filter and may have a path.
INSTANTIATE_TEST_SUITE_P(Exceptions, NetworkRuleConversion, ::testing::Values(
    NetworkCase{"@@||shop.example^$document", "allowPage", R"({"trigger":{"url-filter":".*","if-domain":["*shop.example"])" IGNORE},
    NetworkCase{"@@||Shop.Example$doc,script,domain=x.example", "allowPage",
                R"({"trigger":{"url-filter":".*","if-domain":["*shop.example"])" IGNORE},
    NetworkCase{"@@|shop.example^$document", nullptr, nullptr},
    NetworkCase{"@@||shop.example/cart$document", nullptr, nullptr},
    NetworkCase{"@@||*.shop.example^$document", nullptr, nullptr},
    NetworkCase{"@@||a.example^$document,elemhide", "allowPage", R"({"trigger":{"url-filter":".*","if-domain":["*a.example"])" IGNORE},
    NetworkCase{"@@||a.example^$generichide,elemhide", "liftHiding", R"({"trigger":{"url-filter":".*","if-domain":["*a.example"])" IGNORE},
    NetworkCase{"@@||a.example^$elemhide,generichide", "liftHiding", R"({"trigger":{"url-filter":".*","if-domain":["*a.example"])" IGNORE},
    NetworkCase{"@@||a.example^$ehide", "liftHiding", R"({"trigger":{"url-filter":".*","if-domain":["*a.example"])" IGNORE},
    NetworkCase{"@@||a.example/path^$document", nullptr, nullptr},
    NetworkCase{"@@||a.example/path^", "allow", R"({"trigger":{"url-filter":")" HOST R"(a\\.example/path[/:?&=]")" IGNORE},
    NetworkCase{"@@||a.example^$script,domain=b.example", "allow",
                R"({"trigger":{"url-filter":")" HOST R"(a\\.example[/:?&=]","resource-type":["script"],"if-domain":["*b.example"])" IGNORE}));

TEST(PatternRegex, TranslatesAnchorsWildcardsAndSeparators)
{
    // These are plain regexes, so backslashes are single here. Leading stars are dropped, and a
    // pattern with nothing left becomes .* instead of an empty regex. A lone bar is read as the
    // start anchor, not the end. The empty pattern is translated here although a whole line with
    // one is rejected earlier.
    const std::pair<const char *, const char *> cases[] = {
        {"||ads.example^", R"(^[^:]+://([^/]+\.)?ads\.example[/:?&=])"},
        {"|cdn.example/x.js|", R"(^cdn\.example/x\.js$)"},
        {"/banner/*.gif", R"(/banner/.*\.gif)"},
        {"*", ".*"},
        {"*/track?", R"(/track\?)"},
        {"***x", "x"},
        {"|", "^"},
        {"||", R"(^[^:]+://([^/]+\.)?)"},
        {"*|", ".*"},
        {"", ".*"},
    };
    for (const auto &[pattern, expected] : cases)
        EXPECT_EQ(regex(QString::fromUtf8(pattern)), QString::fromUtf8(expected)) << pattern;
}

TEST(DomainLists, ParsesIfAndUnlessDomainsOrRefusesTheList)
{
    struct Case {
        const char *text;
        QChar separator;
        std::optional<DomainLists> expected;
    };
    // Expected values hold the included domains first, then the excluded ones, each with a star in
    // front. Blank entries are skipped, but a tilde with no name after it refuses the whole list,
    // as do a wildcard, a path and non-ASCII letters. Empty text gives two empty lists, which is
    // not a refusal.
    const Case cases[] = {
        {"a.example|~b.example| C.Example ", QLatin1Char('|'),
         DomainLists{{"*a.example", "*c.example"}, {"*b.example"}}},
        {"~~x.example,,  ,y.example", QLatin1Char(','), DomainLists{{"*y.example"}, {"*x.example"}}},
        {"", QLatin1Char(','), DomainLists{}},
        {"a.example,~", QLatin1Char(','), std::nullopt},
        {"*.a.example", QLatin1Char(','), std::nullopt},
        {"a.example/path", QLatin1Char(','), std::nullopt},
        {"例子.example", QLatin1Char(','), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseDomains(QString::fromUtf8(c.text), c.separator), c.expected) << c.text;
}

// The host must follow two bars and may end in one separator at most. Hyphens are allowed;
// underscores and an empty host are not.
TEST(PageExceptionHost, AcceptsOnlyAPlainHost)
{
    EXPECT_EQ(hostOnly(u"||shop.example^"), QStringLiteral("shop.example"));
    EXPECT_EQ(hostOnly(u"||a-1.example"), QStringLiteral("a-1.example"));
    EXPECT_EQ(hostOnly(u"|shop.example^"), std::nullopt);
    EXPECT_EQ(hostOnly(u"||^"), std::nullopt);
    EXPECT_EQ(hostOnly(u"||shop.example^^"), std::nullopt);
    EXPECT_EQ(hostOnly(u"||shop_x.example"), std::nullopt);
}

TEST(ConverterTables, HoldTheFixedRows)
{
    // There are more rows than the eleven types because several option names can lead to one type.
    // The alphabetical order checked next is the order in which the expected JSON above lists
    // types.
    EXPECT_EQ(resourceTypes().size(), 16);
    EXPECT_EQ(allResourceTypes(), (QStringList{"document", "font", "image", "media", "other", "ping", "popup", "raw",
                                               "script", "style-sheet", "websocket"}));
    EXPECT_EQ(unsupportedSelectorParts().size(), 18u);
    EXPECT_EQ(unsupportedMarkers().size(), 6u);
}

} // namespace
