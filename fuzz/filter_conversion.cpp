/*
 * Turns arbitrary text into filter lines, resolves their conditional blocks, converts them to
 * rules and cuts the rules into lists of limited size. Each stage works on the result of the one
 * before, and a broken check aborts the run. The checks cover single rules, their trip through
 * JSON and the totals over the cut lists.
 */
#include "FuzzSupport.h"

#include "blocker/FilterConditions.h"
#include "blocker/FilterListConverter.h"
#include "blocker/RuleJson.h"

using namespace pelko;
using namespace pelko::FilterListConverter;

QList<QByteArray> fuzz::seeds()
{
    return {QByteArrayLiteral("[Adblock Plus 2.0]\n! Title: seed\n||ads.example^$third-party,image,domain=a.example|~b.example\n"
                              "@@||shop.example^$document\n@@||video.example^$generichide\n##.ad-box\n"
                              "news.example,~m.news.example##.sidebar-ad\nnews.example#@#.ad-box\n"),
            QByteArrayLiteral("!#if env_safari || x && !y\n||a.example/$x$script\n!#else\n/banner/*.gif|\n!#endif\n"
                              "*$popup\n@@||a.example^$popup,script,match-case\n||a.example^$~image,~script\n"
                              "a.example##+js(x)\nexample.com#$#abort\n##a[title=\"{x};@\"]\n##.a{b}\n"),
            QByteArrayLiteral("|cdn.example/x.js|\n*/track?\n||example\n@@||a.example/path^\n~##.x\n##\n\r\n\t##.t\t\n")};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = fuzz::text(data, size);
    QList<QStringView> lines;
    // The views point into the input string, which must therefore outlive them. Only the line feed
    // is cut off: "a\r\nb" gives "a\r" and "b", so the converter also meets carriage returns.
    for (const QStringView line : QStringView(input).split(QLatin1Char('\n')))
        lines << line;
    const Converted converted = convert(resolveConditionalBlocks(lines));

    const QList<Rule> *groups[] = {&converted.genericHiding, &converted.liftGenericHiding, &converted.siteHiding,
                                   &converted.liftHiding, &converted.blocking, &converted.allow, &converted.allowPage,
                                   &converted.popupBlocks, &converted.popupAllows};
    for (const QList<Rule> *group : groups) {
        for (const Rule &rule : *group) {
            FUZZ_CHECK(!rule.trigger.urlFilter.isEmpty());
            // A rule may limit its domains by inclusion or by exclusion, or not at all, but not
            // both ways at once.
            FUZZ_CHECK(!(rule.trigger.ifDomain && rule.trigger.unlessDomain));
            // What goes into a style sheet cannot leave its rule.
            if (rule.action.selector)
                FUZZ_CHECK(isSafeSelector(*rule.action.selector));
        }
        // The ordered writer gives JSON that reads back as the same rules.
        FUZZ_CHECK(RuleJson::decodeRules(RuleJson::encodeRules(*group)) == *group);
    }
    for (const Rule &rule : converted.popupBlocks + converted.popupAllows)
        FUZZ_CHECK(!rule.trigger.resourceType);

    // Every list keeps within its budget and carries every exception; no main rule is lost.
    const qsizetype exceptions = converted.liftGenericHiding.size() + converted.liftHiding.size() +
                                 converted.allow.size() + converted.allowPage.size();
    const qsizetype mainRules = converted.genericHiding.size() + converted.siteHiding.size() + converted.blocking.size();
    // Leaves room for just three main rules beside the exceptions, so that small inputs already
    // need several lists. With 5 exceptions the maximum is 8, and 7 main rules need at least three
    // lists.
    const qsizetype maximum = exceptions + 3;
    qsizetype seen = 0;
    for (const QList<Rule> &list : cutIntoLists(converted, maximum)) {
        FUZZ_CHECK(list.size() <= maximum);
        // Every list repeats the exceptions, so they are taken off before adding up: lists of 8, 8
        // and 6 rules with 5 exceptions give 3 + 3 + 1 = 7. A main rule lost or repeated would
        // change the sum.
        seen += list.size() - exceptions;
    }
    FUZZ_CHECK(seen == mainRules);
    return 0;
}
