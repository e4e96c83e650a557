/*
 * Feeds filter lines to convert and checks which bucket of Converted they land in, often down to
 * the exact JSON, then checks how cutIntoLists spreads those buckets over lists of limited size.
 * An exception may follow the selector it lifts, so hiding rules depend on all lines together; the
 * cases on runs confirm that dividing the lines among several assemblies still gives an equal
 * result. Order matters in the cut lists, since an ignore-previous-rules action affects just the
 * rules before it.
 */
#include "blocker/FilterListConverter.h"
#include "blocker/RuleCompiler.h"
#include "blocker/RuleJson.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::FilterListConverter;

namespace {

// Comparing whole JSON also catches keys that should be absent, such as a resource-type on a
// pop-up rule.
QByteArray json(const QList<Rule> &rules) { return RuleJson::encodeRules(rules); }

// Sums the buckets, so that zero proves the lines left nothing anywhere. A bucket added to
// Converted has to be added here too, or rules in it would go unnoticed.
qsizetype totalRules(const Converted &c)
{
    return c.genericHiding.size() + c.liftGenericHiding.size() + c.siteHiding.size() + c.liftHiding.size() +
           c.blocking.size() + c.allow.size() + c.allowPage.size() + c.popupBlocks.size() + c.popupAllows.size();
}

TEST(RuleAssembly, PopupRulesAreSetApartWithoutResourceTypes)
{
    // One line can fill two buckets. The first gives a pop-up block only; the exception names
    // popup and script, so it gives a pop-up exception and an allow rule limited to script;
    // "$~script" rules out script alone, so it blocks other requests and pop-ups as well.
    const Converted c = convert(QStringList{"||a.example^$popup", "@@||a.example^$popup,script",
                                            "||tracker.example^$~script"});
    EXPECT_EQ(json(c.popupBlocks),
              R"([{"trigger":{"url-filter":"^[^:]+://([^/]+\\.)?a\\.example[/:?&=]"},"action":{"type":"block"}},)"
              R"({"trigger":{"url-filter":"^[^:]+://([^/]+\\.)?tracker\\.example[/:?&=]"},"action":{"type":"block"}}])");
    EXPECT_EQ(json(c.popupAllows),
              R"([{"trigger":{"url-filter":"^[^:]+://([^/]+\\.)?a\\.example[/:?&=]"},"action":{"type":"ignore-previous-rules"}}])");
    EXPECT_EQ(json(c.allow),
              R"([{"trigger":{"url-filter":"^[^:]+://([^/]+\\.)?a\\.example[/:?&=]","resource-type":["script"]},"action":{"type":"ignore-previous-rules"}}])");
    ASSERT_EQ(c.blocking.size(), 1);
    EXPECT_EQ(c.blocking[0].trigger.resourceType,
              (QStringList{"document", "font", "image", "media", "other", "ping", "raw", "style-sheet", "websocket"}));
    // Two pop-up blocks, one pop-up exception, one allow and one blocking rule; a rule copied into
    // a further bucket would raise the sum.
    EXPECT_EQ(totalRules(c), 5);
}

TEST(RuleAssembly, LinesThatCannotBecomeRulesProduceNothing)
{
    // Converted together because a single stray rule already makes the total nonzero. In
    // "a.example,*.b##.x" one unusable domain rejects the whole line, rather than leaving a rule
    // for a.example alone.
    const QStringList lines{
        "||ads.example^$rewrite=x",      // rejected network filter
        "example.com#$#abort-on-property-read x",
        "a.example##+js(set-constant, x, 1)",
        "##div:has-text(ad)",
        "##.a:has(.b)",
        "a.example#?#.x",
        "||a.example^$$script",
        "##.广告",
        "! a comment ##.x",
        "[Adblock Plus 2.0]",
        "   ",
        "~##.x",                          // unusable domain list
        "a.example,*.b##.x",
        "*.a.example#@#.y",
        "#@#.lifted-nowhere",             // an exception without sites lifts nothing
        "~a.example#@#.z",
        "##",
    };
    EXPECT_EQ(totalRules(convert(lines)), 0);
}

TEST(RuleAssembly, SelectorsThatWouldEscapeTheStyleSheetAreRefused)
{
    struct Case {
        const char *selector;
        bool safe;
    };
    // The same characters are accepted inside a quoted string or after a backslash and refused in
    // the open. ".a}body{display:none" shows why: put into a style sheet, it would close its own
    // rule and hide the body of the page. A quote left open is refused since it would swallow the
    // text that follows.
    const Case cases[] = {
        {".ad-box", true},
        {R"(a[href*="{x};@y</z"])", true},
        {R"(a[title='a"b'])", true},
        {R"(.a\{b)", true},
        {".a{color:red}", false},
        {".a}body{display:none", false},
        {".a;b", false},
        {"@import url(x)", false},
        {".a</style><script>", false},
        {R"(a[title="open)", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isSafeSelector(QString::fromUtf8(c.selector)), c.safe) << c.selector;
        // A "##" line without domains yields one generic rule if its selector is accepted and none
        // if it is refused, which shows that convert obeys the predicate.
        const Converted converted = convert(QStringList{QStringLiteral("##") + QString::fromUtf8(c.selector)});
        EXPECT_EQ(converted.genericHiding.size(), c.safe ? 1 : 0) << c.selector;
    }
}

TEST(RuleAssembly, GenericSelectorsArePackedTwoHundredFiftyToARule)
{
    QStringList lines;
    for (int i = 0; i < 251; ++i)
        lines << QStringLiteral("##.ad-%1").arg(i);
    // Both repeat selectors already gathered, the second with blanks around the line. Counted
    // again, they would join .ad-250 in the second rule; the exact JSON below shows it alone.
    lines << QStringLiteral("##.ad-0") << QStringLiteral("  ##.ad-7\t");
    const Converted c = convert(lines);
    ASSERT_EQ(c.genericHiding.size(), 2);
    EXPECT_EQ(c.genericHiding[0].action.selector->split(QStringLiteral(", ")).size(), 250);
    EXPECT_TRUE(c.genericHiding[0].action.selector->startsWith(QStringLiteral(".ad-0, .ad-1, .ad-2")));
    EXPECT_EQ(json({c.genericHiding[1]}),
              R"([{"trigger":{"url-filter":".*"},"action":{"type":"css-display-none","selector":".ad-250"}}])");
}

TEST(RuleAssembly, SiteExceptionsLiftGenericAndSiteHiding)
{
    // A generic selector with exceptions leaves the packed rule for one of its own, whose
    // unless-domain lists the excepted sites sorted: other, news, b become b, news, other. A site
    // selector loses the excepted site instead, and .x, left without a site, disappears. In the
    // first line the named site decides alone; "~m.news.example" leaves no trace in the rule.
    const Converted c = convert(QStringList{
        "news.example,~m.news.example##.sidebar-ad",
        "##.ad-box",
        "##.banner",
        "other.example#@#.ad-box",
        "news.example#@#.ad-box",
        "b.example#@#.ad-box",
        "a.example##.x",
        "a.example#@#.x",
    });
    EXPECT_EQ(json(c.genericHiding),
              R"([{"trigger":{"url-filter":".*"},"action":{"type":"css-display-none","selector":".banner"}},)"
              R"({"trigger":{"url-filter":".*","unless-domain":["*b.example","*news.example","*other.example"]},)"
              R"("action":{"type":"css-display-none","selector":".ad-box"}}])");
    EXPECT_EQ(json(c.siteHiding),
              R"([{"trigger":{"url-filter":".*","if-domain":["*news.example"]},)"
              R"("action":{"type":"css-display-none","selector":".sidebar-ad"}}])");
}

TEST(RuleAssembly, SiteSelectorsAreGroupedBySortedDomainsInOrderOfFirstAppearance)
{
    // Groups are keyed by the sorted, lower-cased domains, so the lines for b,a and a,b and B,A
    // meet in one group, where the repeated .one is dropped. "~" domains become unless-domain only
    // when no plain domain stands beside them, so .five joins .three under c.example. The group
    // follows what is left after lifting: .lifted loses a.example and lands under b and c.
    const Converted c = convert(QStringList{
        "b.example,a.example##.one",
        "~d.example,~c.example##.four",
        "a.example,b.example##.two",
        "c.example##.three",
        "B.example,A.example##.one",
        "c.example,~x.c.example##.five",
        "a.example,b.example,c.example##.lifted",
        "a.example#@#.lifted",
    });
    EXPECT_EQ(json(c.siteHiding),
              R"([{"trigger":{"url-filter":".*","if-domain":["*a.example","*b.example"]},"action":{"type":"css-display-none","selector":".one, .two"}},)"
              R"({"trigger":{"url-filter":".*","unless-domain":["*c.example","*d.example"]},"action":{"type":"css-display-none","selector":".four"}},)"
              R"({"trigger":{"url-filter":".*","if-domain":["*c.example"]},"action":{"type":"css-display-none","selector":".three, .five"}},)"
              R"({"trigger":{"url-filter":".*","if-domain":["*b.example","*c.example"]},"action":{"type":"css-display-none","selector":".lifted"}}])");
}

// A line for one site with an exception for a subdomain: lifting the site must not leave the
// "~" domain alone, which would hide the element on every other site.
TEST(RuleAssembly, LiftingEverySiteOfALineLeavesNoRuleForOtherSites)
{
    const Converted c = convert(QStringList{"a.example,~b.a.example##.x", "a.example#@#.x"});
    EXPECT_TRUE(c.siteHiding.isEmpty());
    // A line stripped of its sites could also slip out as a generic rule, so both buckets must be
    // empty.
    EXPECT_TRUE(c.genericHiding.isEmpty());
}

TEST(RuleAssembly, NetworkRulesGoToTheirBuckets)
{
    // What an exception lifts picks its bucket: requests, the whole page, all hiding, or generic
    // hiding alone.
    const Converted c = convert(QStringList{"||a.example^", "@@||b.example^", "@@||c.example^$document",
                                            "@@||d.example^$elemhide", "@@||e.example^$generichide"});
    EXPECT_EQ(c.blocking.size(), 1);
    EXPECT_EQ(c.allow.size(), 1);
    EXPECT_EQ(c.allowPage.size(), 1);
    EXPECT_EQ(c.liftHiding.size(), 1);
    EXPECT_EQ(c.liftGenericHiding.size(), 1);
    // A $document exception is about the page being shown, so its site must appear in if-domain,
    // where the page is matched rather than the requested address.
    EXPECT_EQ(c.allowPage[0].trigger.ifDomain, QStringList{"*c.example"});
}

// The url-filter serves as a name tag, so cut lists can be compared by labels alone; it is never
// matched against an address.
Rule labelled(const QString &label)
{
    Rule rule;
    rule.trigger.urlFilter = label;
    rule.action.type = QStringLiteral("block");
    return rule;
}

QList<Rule> labelledRules(const QString &prefix, int count)
{
    QList<Rule> rules;
    for (int i = 1; i <= count; ++i)
        rules << labelled(prefix + QString::number(i));
    return rules;
}

QStringList labels(const QList<Rule> &rules)
{
    QStringList out;
    for (const Rule &rule : rules)
        out << rule.trigger.urlFilter;
    return out;
}

TEST(RuleListCutting, EveryListCarriesAllExceptionsAfterItsPartOfTheMainRules)
{
    // The four exceptions are repeated in each list because they reach only rules of their own
    // list, which leaves 8 - 4 = 4 places: g1 to g3 and s1, then s2, s3, b1, b2. Position limits
    // what each lifts: LG1 stands before the site rules and so spares them, LH1 stands before the
    // blocking rules, and A1 and AP1 come last. P1 shows up in neither list, as pop-up rules are
    // kept apart.
    Converted c;
    c.genericHiding = labelledRules("g", 3);
    c.siteHiding = labelledRules("s", 3);
    c.blocking = labelledRules("b", 2);
    c.liftGenericHiding = labelledRules("LG", 1);
    c.liftHiding = labelledRules("LH", 1);
    c.allow = labelledRules("A", 1);
    c.allowPage = labelledRules("AP", 1);
    c.popupBlocks = labelledRules("P", 1);
    const QList<QList<Rule>> lists = cutIntoLists(c, 8);
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(labels(lists[0]), (QStringList{"g1", "g2", "g3", "LG1", "s1", "LH1", "A1", "AP1"}));
    EXPECT_EQ(labels(lists[1]), (QStringList{"LG1", "s2", "s3", "LH1", "b1", "b2", "A1", "AP1"}));

    EXPECT_TRUE(cutIntoLists(c, 4).isEmpty());  // the exceptions alone fill a list
    // Exceptions with nothing to lift give no list, however large the budget.
    Converted onlyExceptions = c;
    onlyExceptions.genericHiding.clear();
    onlyExceptions.siteHiding.clear();
    onlyExceptions.blocking.clear();
    EXPECT_TRUE(cutIntoLists(onlyExceptions, 150000).isEmpty());
    EXPECT_TRUE(cutIntoLists(Converted{}, 150000).isEmpty());
}

TEST(RuleListCutting, KeepsEachListWithinTheRuleBudget)
{
    Converted c;
    // Ten exceptions leave 150000 - 10 = 149990 places, so 300000 blocks need three lists: twice
    // 149990, then the remaining 20.
    c.blocking = QList<Rule>(300000, labelled(QStringLiteral("b")));
    c.allow = labelledRules("A", 6);
    c.liftHiding = labelledRules("LH", 4);
    const QList<QList<Rule>> lists = cutIntoLists(c, 150000);
    ASSERT_EQ(lists.size(), 3);
    const qsizetype mainCounts[] = {149990, 149990, 20};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lists[i].size(), mainCounts[i] + 10);
        EXPECT_EQ(labels(lists[i].first(4)), (QStringList{"LH1", "LH2", "LH3", "LH4"}));
        EXPECT_EQ(labels(lists[i].last(6)), (QStringList{"A1", "A2", "A3", "A4", "A5", "A6"}));
    }
}

// Lines converted in runs side by side give exactly one assembly's rules, also where what a run
// gathers for the hiding rules meets another run's: an exception in a later run lifting an
// earlier run's selectors, site selectors of one domain list spread over runs.
TEST(RuleAssemblyInRuns, EqualsOneAssemblyFedEveryLine)
{
    QStringList lines;
    for (int i = 0; i < minimumLinesPerRun * 3; ++i) {
        switch (i % 6) {
        case 0: lines << QStringLiteral("||ads%1.example^$third-party").arg(i); break;
        case 1: lines << QStringLiteral("##.banner-%1").arg(i); break;
        // i % 900 makes the selectors come round again, so equal ones can land in different runs
        // and must still be kept once.
        case 2: lines << QStringLiteral("news.example,shop.example##.promo-%1").arg(i % 900); break;
        case 3: lines << QStringLiteral("@@||cdn%1.example^$script").arg(i); break;
        case 4: lines << QStringLiteral("||pop%1.example^$popup,script").arg(i); break;
        default: lines << QStringLiteral("@@||site%1.example^$elemhide").arg(i); break;
        }
    }
    // Near the end, in the last run: exceptions for selectors the first run gathered.
    lines << QStringLiteral("news.example#@#.promo-2") << QStringLiteral("blog.example#@#.banner-1");
    // The views own no characters, so lines has to stay unchanged from here until the last
    // conversion.
    QList<QStringView> views;
    for (const QString &line : lines)
        views << QStringView(line);
    const Converted whole = convert(views);
    // Guards against a hollow comparison: .promo-2 should be left with shop.example alone and
    // .banner-1 should get an unless-domain, so each bucket needs more than one rule.
    ASSERT_GT(whole.siteHiding.size(), 1);
    ASSERT_GT(whole.genericHiding.size(), 1);
    for (const int runs : {2, 3, 7})
        EXPECT_TRUE(convertInRuns(views, runs) == whole) << runs << " runs";
}

// The real lists the browser starts with, EasyList and EasyPrivacy, in runs and in one.
TEST(RuleAssemblyInRuns, EqualsOneAssemblyOnEasyListAndEasyPrivacy)
{
    const QString folder = QStringLiteral("/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist/");
    QStringList texts;
    for (const char *name : {"easylist.txt", "easyprivacy.txt"}) {
        QFile file(folder + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "scripts/setup installs webext-ublock-origin-chromium";
        texts << QString::fromUtf8(file.readAll());
    }
    const QList<QStringView> lines = RuleCompiler::preparedLines(texts);
    const Converted whole = convert(lines);
    EXPECT_TRUE(convertInRuns(lines, 8) == whole);
    // Moved into the lists or copied, the same lists.
    EXPECT_EQ(cutIntoLists(Converted(whole), 150000), cutIntoLists(whole, 150000));
    // Converted(whole) is a temporary that may be emptied, while whole itself stays intact for the
    // copying call. The smaller budget moves the cuts, so both ways are compared at other borders
    // as well.
    EXPECT_EQ(cutIntoLists(Converted(whole), 20000), cutIntoLists(whole, 20000));
}

TEST(Uniqued, KeepsFirstOccurrencesInOrder)
{
    EXPECT_EQ(uniqued({"b", "a", "b", "c", "a"}), (QStringList{"b", "a", "c"}));
}

} // namespace
