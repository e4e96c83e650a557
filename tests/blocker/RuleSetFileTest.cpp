#include "blocker/RuleCompiler.h"
#include "blocker/RuleEngine.h"
#include "blocker/RuleSetFile.h"
#include "blocker/RuleStore.h"
#include "NotAFile.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstring>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace pelko;

namespace {

const QString easyListFolder = QStringLiteral("/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist");

// Addresses and pages the lists themselves name: each network filter turned into an address
// it is about, each hiding rule's site into a page.
struct Probes {
    QList<QUrl> addresses;
    QList<QUrl> pages;
};

Probes probesFrom(const QStringList &files, int every)
{
    Probes probes;
    int line = 0;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &raw : file.readAll().split('\n')) {
            if (++line % every != 0 || raw.startsWith('!') || raw.startsWith('['))
                continue;
            QString text = QString::fromUtf8(raw).trimmed();
            if (const qsizetype hiding = text.indexOf(QLatin1String("##")); hiding > 0) {
                // Every page hides the generic selectors too: a few hundred pages say enough.
                if (line % (every * 20) == 0)
                    probes.pages << QUrl(QStringLiteral("https://") + text.left(hiding).section(QLatin1Char(','), 0, 0) + QStringLiteral("/a"));
                continue;
            }
            if (text.contains(QLatin1Char('#')))
                continue;
            if (text.startsWith(QLatin1String("@@")))
                text = text.mid(2);
            text = text.section(QLatin1Char('$'), 0, 0);
            const bool host = text.startsWith(QLatin1String("||"));
            text.remove(QRegularExpression(QStringLiteral("^\\|+|\\|$")));
            text.replace(QLatin1Char('^'), QLatin1Char('/')).replace(QLatin1Char('*'), QLatin1Char('x'));
            probes.addresses << QUrl(host ? QStringLiteral("https://") + text : QStringLiteral("https://cdn.example.net/") + text);
        }
    }
    return probes;
}

// EasyList and EasyPrivacy, as the blocker compiles them: the stored form decides every load
// and hides every selector as the list built from the JSON does.
TEST(RuleSetFile, DecidesAsTheListFromItsJson)
{
    const QStringList files{easyListFolder + QStringLiteral("/easylist.txt"), easyListFolder + QStringLiteral("/easyprivacy.txt")};
    ASSERT_TRUE(QFile::exists(files.first())) << "scripts/setup installs webext-ublock-origin-chromium";
    const CompiledRules compiled = RuleCompiler::compileFilterFiles(files);
    QList<std::shared_ptr<const RuleSet>> fromJson;
    QList<std::shared_ptr<const RuleSet>> fromFile;
    for (const QByteArray &json : compiled.lists) {
        fromJson << RuleStore::parse(json);
        ASSERT_NE(fromJson.last(), nullptr);
        fromFile << RuleSetFile::decode(RuleSetFile::encode(*fromJson.last(), json), json);
        ASSERT_NE(fromFile.last(), nullptr);
        EXPECT_EQ(fromFile.last()->stats().rules, fromJson.last()->stats().rules);
        EXPECT_EQ(fromFile.last()->stats().regexes, fromJson.last()->stats().regexes);
    }
    const RuleEngine json(fromJson);
    const RuleEngine stored(fromFile);

    const Probes probes = probesFrom(files, 7);
    ASSERT_GT(probes.addresses.size(), 1000);
    ASSERT_GT(probes.pages.size(), 50);
    int blocked = 0;
    for (const QUrl &address : probes.addresses) {
        for (const QUrl &top : {QUrl(QStringLiteral("https://news.example/")), address}) {
            for (const ResourceType type : {ResourceType::Image, ResourceType::Script, ResourceType::Document}) {
                const RuleRequest request = RuleRequest::make(address, top, type);
                const bool decision = json.blocks(request);
                blocked += decision;
                ASSERT_EQ(stored.blocks(request), decision) << address.toString().toStdString() << " in " << top.toString().toStdString();
            }
        }
    }
    EXPECT_GT(blocked, probes.addresses.size()); // the probes reach the rules
    for (const QUrl &page : probes.pages)
        ASSERT_EQ(stored.hiddenSelectors(page), json.hiddenSelectors(page)) << page.toString().toStdString();
}

constexpr const char *listJson =
    R"([{"trigger":{"url-filter":"/ads/","resource-type":["image"]},"action":{"type":"block"}},)"
    R"({"trigger":{"url-filter":"^https?://[^/]*tracker\\.(com|net)/","unless-domain":["*tracker.com"]},"action":{"type":"block"}},)"
    R"({"trigger":{"url-filter":".*","if-domain":["*news.example"]},"action":{"type":"css-display-none","selector":".promo, #ad"}},)"
    R"({"trigger":{"url-filter":"/ads/ok","load-type":["third-party"]},"action":{"type":"ignore-previous-rules"}}])";

struct Decisions {
    bool ads, lifted, tracker, trackerOnItsSite;
    QStringList hidden;
    bool operator==(const Decisions &) const = default;
};

Decisions decisionsOf(const RuleSet &set)
{
    const auto blocks = [&](const char *url, const char *top, ResourceType type) {
        return set.blocks(RuleRequest::make(QUrl(QString::fromLatin1(url)), QUrl(QString::fromLatin1(top)), type));
    };
    return {blocks("https://a.example/ads/1.png", "https://b.example/", ResourceType::Image),
            blocks("https://a.example/ads/ok.png", "https://b.example/", ResourceType::Image),
            blocks("https://x.tracker.net/p", "https://b.example/", ResourceType::Script),
            blocks("https://x.tracker.net/p", "https://www.tracker.com/", ResourceType::Script),
            set.hiddenSelectors(RuleRequest::make(QUrl(QStringLiteral("https://m.news.example/")),
                                                  QUrl(QStringLiteral("https://m.news.example/")), ResourceType::Document))};
}

// Whatever happened to the stored form, a look-up decides as the JSON says and leaves a good
// stored form behind; the decoder meets every cut and every changed byte without reading
// outside the file.
TEST(RuleSetFile, DamagedFilesFallBackToTheJson)
{
    const std::shared_ptr<const RuleSet> reference = RuleStore::parse(listJson);
    ASSERT_NE(reference, nullptr);
    const Decisions expected = decisionsOf(*reference);
    ASSERT_EQ(expected, (Decisions{true, false, true, false, {QStringLiteral(".promo, #ad")}}));

    const QByteArray good = RuleSetFile::encode(*reference, listJson);
    const std::shared_ptr<const RuleSet> decoded = RuleSetFile::decode(good, listJson);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decisionsOf(*decoded), expected);
    EXPECT_EQ(RuleSetFile::decode(good, QByteArray(listJson).replace("/ads/", "/adx/")), nullptr);

    const RuleStore store(test::TestEnvironment::makeFolder(QStringLiteral("compiled")));
    const QString id = QStringLiteral("blocker-x#0");
    ASSERT_NE(test::await(store.compile(id, listJson)), nullptr);
    const QString builtPath = QDir(store.folder()).filePath(id + QStringLiteral(".rules"));
    ASSERT_EQ(QFile(builtPath).size(), good.size());

    QByteArray garbled = good;
    garbled[garbled.size() / 2] = static_cast<char>(garbled[garbled.size() / 2] ^ 0x5a);
    const QByteArray otherList = RuleSetFile::encode(*RuleStore::parse(R"([{"trigger":{"url-filter":"x"},"action":{"type":"block"}}])"),
                                                     R"([{"trigger":{"url-filter":"x"},"action":{"type":"block"}}])");
    for (const QByteArray &damaged : {QByteArray(), good.left(7), good.left(good.size() / 2), good.chopped(1),
                                      good + QByteArray(8, '\0'), garbled, otherList}) {
        QFile file(builtPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();
        const std::shared_ptr<const RuleSet> found = test::await(store.lookUp(id));
        ASSERT_NE(found, nullptr) << damaged.size();
        EXPECT_EQ(decisionsOf(*found), expected) << damaged.size();
        QFile rewritten(builtPath);
        ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
        EXPECT_EQ(rewritten.readAll(), good) << damaged.size();
    }
    EXPECT_TRUE(store.remove(id));
    EXPECT_FALSE(QFile::exists(builtPath));

    // The payload hash sits at byte 40 of the header, before the counts of nine sections;
    // recomputed, a changed byte reaches the checks of the header's counts and of the records
    // themselves.
    constexpr qsizetype header = 40 + 8 + 9 * 8;
    for (qsizetype cut = 0; cut < good.size(); ++cut)
        EXPECT_EQ(RuleSetFile::decode(good.left(cut), listJson), nullptr) << cut;
    for (qsizetype at = 0; at < good.size(); ++at) {
        for (const char flip : {char(0x01), char(0x80), char(0xff)}) {
            QByteArray changed = good;
            changed[at] = static_cast<char>(changed[at] ^ flip);
            const quint64 hash = RuleSetFile::hash(QByteArrayView(changed).sliced(header));
            std::memcpy(changed.data() + 40, &hash, sizeof hash);
            if (const std::shared_ptr<const RuleSet> odd = RuleSetFile::decode(changed, listJson))
                decisionsOf(*odd); // any answer, but an answer
        }
    }
    const quint64 huge = ~quint64(0);
    for (qsizetype count = 0; count < 9; ++count) {
        QByteArray changed = good;
        std::memcpy(changed.data() + 48 + count * 8, &huge, sizeof huge);
        EXPECT_EQ(RuleSetFile::decode(changed, listJson), nullptr) << count;
    }
}

// A FIFO, a link to a device or a folder in place of a stored file is refused at once, without
// a blocking open or an endless read: the built list is built again from its JSON, and a JSON
// that is no file leaves the look-up empty, so that the blocker compiles its lists again.
TEST(RuleSetFile, AStoredFileThatIsNoFileIsRefusedAtOnceAndRebuilt)
{
    const std::shared_ptr<const RuleSet> reference = RuleStore::parse(listJson);
    ASSERT_NE(reference, nullptr);
    const Decisions expected = decisionsOf(*reference);
    const QByteArray good = RuleSetFile::encode(*reference, listJson);
    for (const test::NotAFile &kind : test::notAFileKinds) {
        const RuleStore store(test::TestEnvironment::makeFolder(QStringLiteral("compiled")));
        const QString id = QStringLiteral("blocker-x#0");
        ASSERT_NE(test::await(store.compile(id, listJson)), nullptr);
        const QString builtPath = QDir(store.folder()).filePath(id + QStringLiteral(".rules"));
        const QString jsonPath = QDir(store.folder()).filePath(id + QStringLiteral(".json"));

        ASSERT_TRUE(kind.put(builtPath)) << kind.name;
        const std::shared_ptr<const RuleSet> found = test::await(store.lookUp(id));
        ASSERT_NE(found, nullptr) << kind.name;
        EXPECT_EQ(decisionsOf(*found), expected) << kind.name;
        EXPECT_TRUE(QFileInfo(builtPath).isFile() && !QFileInfo(builtPath).isSymLink()) << kind.name;
        QFile rewritten(builtPath);
        ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly)) << kind.name;
        EXPECT_EQ(rewritten.readAll(), good) << kind.name;

        ASSERT_TRUE(kind.put(jsonPath)) << kind.name;
        EXPECT_EQ(test::await(store.lookUp(id)), nullptr) << kind.name;
        ASSERT_NE(test::await(store.compile(id, listJson)), nullptr) << kind.name;
        EXPECT_TRUE(QFileInfo(jsonPath).isFile() && !QFileInfo(jsonPath).isSymLink()) << kind.name;
        EXPECT_NE(test::await(store.lookUp(id)), nullptr) << kind.name;
    }
}

// A built file cut or rewritten in place while its list is in use (a backup copied over it,
// a sync tool, another machine on a network home) changes nothing the list decides.
TEST(RuleSetFile, ABuiltFileCutWhileInUseLeavesItsListDeciding)
{
    const RuleStore store(test::TestEnvironment::makeFolder(QStringLiteral("compiled")));
    const QString id = QStringLiteral("blocker-x#0");
    ASSERT_NE(test::await(store.compile(id, listJson)), nullptr);
    const std::shared_ptr<const RuleSet> inUse = test::await(store.lookUp(id));
    ASSERT_NE(inUse, nullptr);
    const Decisions expected = decisionsOf(*RuleStore::parse(listJson));
    const QString builtPath = QDir(store.folder()).filePath(id + QStringLiteral(".rules"));
    ASSERT_EQ(::truncate(QFile::encodeName(builtPath).constData(), 0), 0);
    EXPECT_EQ(decisionsOf(*inUse), expected);
    QFile over(builtPath);
    ASSERT_TRUE(over.open(QIODevice::ReadWrite));
    over.write(QByteArray(64 * 1024, '\xff'));
    over.close();
    EXPECT_EQ(decisionsOf(*inUse), expected);
}

} // namespace
