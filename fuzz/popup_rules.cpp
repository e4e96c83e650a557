// The pop-up rule file as a start reads it back from disk: whatever the bytes, reading refuses
// them or gives a filter that decides every opening, and what it writes reads back as itself.
#include "FuzzSupport.h"

#include "blocker/PopupFilter.h"
#include "blocker/RuleJson.h"

#include <QUrl>

using namespace pelko;
using FilterListConverter::Rule;

QList<QByteArray> fuzz::seeds()
{
    Rule block;
    block.trigger.urlFilter = QStringLiteral("^https?://pop\\.example/");
    block.trigger.ifDomain = QStringList{QStringLiteral("*news.example")};
    block.action.type = QStringLiteral("block");
    Rule allow;
    allow.trigger.urlFilter = QStringLiteral("pop\\.example/ok");
    allow.trigger.loadType = QStringList{QStringLiteral("third-party")};
    allow.action.type = QStringLiteral("ignore-previous-rules");
    return {PopupFilter::Saved{{block}, {allow}}.encode(), PopupFilter::Saved{{}, {}}.encode(),
            QByteArrayLiteral(R"({"blocks":[{"trigger":{"url-filter":"(a|b)*$"},"action":{"type":"block"}}],"allows":[]})")};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    if (const std::optional<PopupFilter::Saved> saved = PopupFilter::Saved::decode(bytes)) {
        // What is written reads back as itself (a text that UTF-8 cannot carry, a lone
        // surrogate of a hand-edited file, is written once in its UTF-8 form).
        const QByteArray written = saved->encode();
        const std::optional<PopupFilter::Saved> again = PopupFilter::Saved::decode(written);
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(again->encode() == written);
    }
    if (const std::optional<PopupFilter> filter = PopupFilter::fromData(bytes)) {
        const QUrl opener(QStringLiteral("https://m.news.example/a"));
        for (const char *target : {"https://pop.example/", "https://pop.example/ok", "http://x.example/a?b#c", "about:blank"}) {
            (void)filter->decide(QUrl(QString::fromLatin1(target)), opener);
            (void)filter->decide(QUrl(QString::fromLatin1(target)), std::nullopt);
        }
    }
    return 0;
}
