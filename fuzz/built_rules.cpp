// The stored form of a built rule list, as a start reads it back from disk: whatever the
// bytes, decoding refuses them or gives a list that answers every question without reading
// outside them. Most inputs carry a recomputed payload hash, so that mutations reach the
// checks of the counts and of the records themselves, not only the hash.
#include "FuzzSupport.h"

#include "blocker/ResourceType.h"
#include "blocker/RuleJson.h"
#include "blocker/RuleRequest.h"
#include "blocker/RuleSet.h"
#include "blocker/RuleSetFile.h"

#include <cstring>

using namespace pelko;

namespace {

const QByteArray sourceJson =
    R"([{"trigger":{"url-filter":"/ads/","resource-type":["image"]},"action":{"type":"block"}},)"
    R"({"trigger":{"url-filter":"^https?://[^/]*tracker\\.(com|net)/","unless-domain":["*tracker.com"]},"action":{"type":"block"}},)"
    R"({"trigger":{"url-filter":".*","if-domain":["*news.example"]},"action":{"type":"css-display-none","selector":".promo, #ad"}},)"
    R"({"trigger":{"url-filter":"/ads/ok","load-type":["third-party"]},"action":{"type":"ignore-previous-rules"}},)"
    R"({"trigger":{"url-filter":"^https?://cdn\\.example/x\\.js$","if-top-url":["news"],"url-filter-is-case-sensitive":true},"action":{"type":"block"}}])";

// The header: the payload hash at byte 40, then the counts of nine sections.
constexpr qsizetype hashOffset = 40;
constexpr qsizetype headerSize = hashOffset + 8 + 9 * 8;

void ask(const RuleSet &set)
{
    const QUrl pages[] = {QUrl(QStringLiteral("https://m.news.example/")), QUrl(QStringLiteral("https://www.tracker.com/a"))};
    const QUrl addresses[] = {QUrl(QStringLiteral("https://a.example/ads/1.png")), QUrl(QStringLiteral("https://x.tracker.net/p")),
                              QUrl(QStringLiteral("https://cdn.example/x.js")), QUrl(QStringLiteral("https://a.example/ads/ok.png"))};
    for (const QUrl &page : pages) {
        (void)set.hiddenSelectors(RuleRequest::make(page, page, ResourceType::Document));
        for (const QUrl &address : addresses) {
            for (const ResourceType type : {ResourceType::Image, ResourceType::Script})
                (void)set.blocks(RuleRequest::make(address, page, type));
        }
    }
    (void)set.stats();
}

std::shared_ptr<const RuleSet> sourceSet()
{
    static const std::shared_ptr<const RuleSet> set = RuleSet::build(*RuleJson::decodeRules(sourceJson));
    return set;
}

} // namespace

QList<QByteArray> fuzz::seeds()
{
    const QByteArray good = RuleSetFile::encode(*sourceSet(), sourceJson);
    QByteArray flipped = good;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x5a);
    return {'H' + good, 'H' + flipped, 'R' + good, 'H' + good.left(good.size() / 2)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // 'H': the bytes with their payload hash made right; anything else: the bytes as they are.
    const bool rehash = data[0] == 'H';
    QByteArray file = fuzz::bytes(data + 1, size - 1);
    if (rehash && file.size() >= headerSize) {
        const quint64 hash = RuleSetFile::hash(QByteArrayView(file).sliced(headerSize));
        std::memcpy(file.data() + hashOffset, &hash, sizeof hash);
    }
    if (const std::shared_ptr<const RuleSet> copied = RuleSetFile::decode(file, sourceJson))
        ask(*copied);
    // In place, over bytes the set keeps alive, at an offset that breaks their alignment.
    auto kept = std::make_shared<QByteArray>(QByteArray(1, '\0') + file);
    const QByteArrayView inPlace = QByteArrayView(*kept).sliced(1);
    if (const std::shared_ptr<const RuleSet> read = RuleSetFile::decode(inPlace, sourceJson, kept))
        ask(*read);
    return 0;
}
