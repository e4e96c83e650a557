/*
 * Checks how translations are keyed and cached, in memory and in an LMDB-backed store on disk. The
 * key tests build configurations that differ in a single respect from a base and compare the
 * resulting keys. The cache tests write entries and read them back, with each on-disk test that
 * needs a folder using one of its own name so that entry counts stay exact. Some tests go below
 * the cache to the store itself, because only there can they choose a small map size and see
 * whether a write succeeded.
 */
#include "translation/StoredTranslationCache.h"
#include "translation/TranslationCache.h"
#include "translation/TranslationStore.h"

#include "platform/AppDirectories.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace pelko;

namespace {

// Endpoint fields not passed here keep their defaults, so two results differ only in the arguments
// given.
TranslationConfiguration configuration(QString model, QString language, QString prompt, LLMProviderID provider = LLMProviderID::OpenAI)
{
    TranslationConfiguration c;
    c.endpoint.provider = provider;
    c.endpoint.model = std::move(model);
    c.targetLanguage = std::move(language);
    c.prompt = std::move(prompt);
    return c;
}

TEST(TranslationCacheKey, DependsOnModelLanguagePromptAndLineOnly)
{
    const auto base = configuration(QStringLiteral("gpt"), QStringLiteral("Simplified Chinese"), QString());
    // The last argument is the optional context; std::nullopt means the line is translated without
    // any.
    const QString key = translationCacheKey(QStringLiteral("Hello"), base, std::nullopt);
    EXPECT_EQ(key.size(), 64);
    EXPECT_EQ(key, key.toLower());

    // The provider, base URL and reasoning level all differ from the base, and model, prompt and
    // line carry extra whitespace. The key must still match: " gpt\n" counts as "gpt", and a
    // prompt of only whitespace counts as an empty one.
    auto otherProvider = configuration(QStringLiteral(" gpt\n"), QStringLiteral("Simplified Chinese"), QStringLiteral("  \n"),
                                       LLMProviderID::OpenRouter);
    otherProvider.endpoint.baseURL = QStringLiteral("http://elsewhere/v1");
    otherProvider.endpoint.reasoning = ReasoningLevel::High;
    EXPECT_EQ(translationCacheKey(QStringLiteral(" Hello\n"), otherProvider, std::nullopt), key);

    EXPECT_NE(translationCacheKey(QStringLiteral("Hello"), configuration(QStringLiteral("gpt"), QStringLiteral("Japanese"), {}), std::nullopt), key);
    // The language is not trimmed, unlike the model: one trailing space gives another key.
    EXPECT_NE(translationCacheKey(QStringLiteral("Hello"), configuration(QStringLiteral("gpt"), QStringLiteral("Simplified Chinese "), {}), std::nullopt), key);
    EXPECT_NE(translationCacheKey(QStringLiteral("Hello"), configuration(QStringLiteral("gpt-2"), QStringLiteral("Simplified Chinese"), {}), std::nullopt), key);
    EXPECT_NE(translationCacheKey(QStringLiteral("Hello"), configuration(QStringLiteral("gpt"), QStringLiteral("Simplified Chinese"), QStringLiteral("Be terse")), std::nullopt), key);
    // An empty context is not the same as no context, so the two must not share an entry.
    EXPECT_NE(translationCacheKey(QStringLiteral("Hello"), base, QString()), key);
}

TEST(TranslationCacheKey, ContextKeyFollowsTitleAndEveryCueText)
{
    const QList<SubtitleCue> cues = {{1, 0, 1, QStringLiteral("a")}, {2, 1, 2, QStringLiteral("b")}};
    const QString key = translationContextKey(QStringLiteral("Title"), cues);
    EXPECT_EQ(translationContextKey(QStringLiteral("Title"), cues), key);
    QList<SubtitleCue> retimed = cues;
    // Moving the second cue's start from 1 to 5 leaves the key alone, so retiming subtitles does
    // not invalidate their context.
    retimed[1].start = 5;
    EXPECT_EQ(translationContextKey(QStringLiteral("Title"), retimed), key);
    QList<SubtitleCue> edited = cues;
    // Cue text counts exactly as written; even a trailing space changes the context key.
    edited[1].text = QStringLiteral("b ");
    EXPECT_NE(translationContextKey(QStringLiteral("Title"), edited), key);
    EXPECT_NE(translationContextKey(QStringLiteral("Other"), cues), key);
    // Here a missing title and an empty one are equal, unlike the context argument of
    // translationCacheKey.
    EXPECT_EQ(translationContextKey(std::nullopt, cues), translationContextKey(QString(), cues));
}

TEST(InMemoryTranslationCache, StoresAndReplaces)
{
    InMemoryTranslationCache cache;
    EXPECT_FALSE(cache.cachedText(QStringLiteral("k")).has_value());
    // store takes the text first and the key second, the reverse of the pairs given to storeAll
    // and setStrings. Both are strings, so the compiler won't catch a swap.
    cache.store(QStringLiteral("一"), QStringLiteral("k"));
    cache.store(QStringLiteral("二"), QStringLiteral("k"));
    EXPECT_EQ(cache.cachedText(QStringLiteral("k")), QStringLiteral("二"));
}

TEST(StoredTranslationCache, KeepsEntriesAcrossOpeningsUntilEmptied)
{
    const QString folder = test::TestEnvironment::makeFolder(QStringLiteral("kv"));
    {
        // The inner scope destroys this cache before the folder is opened again, so the reads
        // below can't be answered from this object's memory.
        StoredTranslationCache cache(folder);
        ASSERT_TRUE(cache.hasStore());
        cache.store(QStringLiteral("你好"), QStringLiteral("a"));
        cache.store(QStringLiteral("再见"), QStringLiteral("b"));
        cache.store(QStringLiteral("再见了"), QStringLiteral("b"));
    }
    StoredTranslationCache cache(folder);
    EXPECT_EQ(cache.cachedText(QStringLiteral("a")), QStringLiteral("你好"));
    EXPECT_EQ(cache.cachedText(QStringLiteral("b")), QStringLiteral("再见了"));
    // Three writes leave two entries, because the second write to "b" replaced the first.
    EXPECT_EQ(cache.entryCount(), 2);
    EXPECT_GT(cache.sizeInBytes(), 0);

    EXPECT_TRUE(cache.removeAll());
    EXPECT_EQ(cache.entryCount(), 0);
    EXPECT_FALSE(cache.cachedText(QStringLiteral("a")).has_value());
}

// Keys past LMDB's limit (a long subtitle line) are kept under their SHA-256, like the
// thumbnails' keys.
TEST(StoredTranslationCache, StoresABatchAtOnceWithLongKeysHashed)
{
    const QString folder = test::TestEnvironment::makeFolder(QStringLiteral("batch"));
    StoredTranslationCache cache(folder);
    ASSERT_TRUE(cache.hasStore());
    cache.store(QStringLiteral("旧"), QStringLiteral("a"));
    const QString tooLong(600, QLatin1Char('k')); // LMDB keys end at 511 bytes
    cache.storeAll({{QStringLiteral("a"), QStringLiteral("新")}, {tooLong, QStringLiteral("x")},
                    {QStringLiteral("b"), QStringLiteral("乙")}});
    EXPECT_EQ(cache.cachedText(QStringLiteral("a")), QStringLiteral("新"));
    EXPECT_EQ(cache.cachedText(QStringLiteral("b")), QStringLiteral("乙"));
    EXPECT_EQ(cache.cachedText(tooLong), QStringLiteral("x"));
    // This key has 601 characters and shares its first 511 bytes with tooLong. It would be found
    // if long keys were merely cut at the limit instead of hashed.
    EXPECT_FALSE(cache.cachedText(tooLong + QStringLiteral("k")).has_value());
    // "a" was replaced by the batch, so the entries are "a", "b" and the long key.
    EXPECT_EQ(cache.entryCount(), 3);

    // The last argument is the initial map size, 1 MiB.
    auto store = TranslationStore::open(test::TestEnvironment::makeFolder(QStringLiteral("pairs")), QStringLiteral("t.mdb"),
                                        size_t(1) << 20);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->setStrings({{tooLong, QStringLiteral("x")}, {QStringLiteral("c"), QStringLiteral("丙")}}));
    EXPECT_EQ(store->string(QStringLiteral("c")), QStringLiteral("丙"));
    EXPECT_EQ(store->string(tooLong), QStringLiteral("x"));
    // A batch larger than the map grows it like single writes do.
    const QString big(1 << 16, QLatin1Char('x'));
    QList<std::pair<QString, QString>> many;
    for (int i = 0; i < 40; ++i)
        many.append({QString::number(i), big});
    // 40 values of 65,536 characters come to 2,621,440, against a map of 1,048,576 bytes.
    EXPECT_TRUE(store->setStrings(many));
    // The 40 numbered keys join the long key and "c" from the earlier batch.
    EXPECT_EQ(store->entryCount(), 42);
}

TEST(StoredTranslationCache, GrowsItsMapInsteadOfRefusingWrites)
{
    const QString folder = test::TestEnvironment::makeFolder(QStringLiteral("grow"));
    // 100 values of 64 KiB overflow a 1 MiB map several times over.
    const QString big(1 << 16, QLatin1Char('x'));
    auto store = TranslationStore::open(folder, QStringLiteral("t.mdb"), size_t(1) << 20);
    ASSERT_TRUE(store);
    // Each value ends in its own number, so reading back "99" also shows that the right value sits
    // under the key. The assertion stops at the first refused write and prints its index.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(store->setString(QString::number(i), big + QString::number(i))) << i;
    EXPECT_EQ(store->entryCount(), 100);
    EXPECT_EQ(store->string(QStringLiteral("99")), big + QStringLiteral("99"));
}

TEST(StoredTranslationCache, WithoutAStoreFindsAndKeepsNothing)
{
    // A regular file takes the path where the cache expects a folder, so no store can be opened
    // there.
    const QString blocker = QDir(test::TestEnvironment::root()).filePath(QStringLiteral("not-a-folder"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    StoredTranslationCache cache(blocker);
    EXPECT_FALSE(cache.hasStore());
    // Without a store this call must simply drop the text; callers need not test hasStore first.
    cache.store(QStringLiteral("x"), QStringLiteral("k"));
    EXPECT_FALSE(cache.cachedText(QStringLiteral("k")).has_value());
    EXPECT_EQ(cache.entryCount(), 0);
}

TEST(StoredTranslationCache, SharedCacheLivesInTheKeyValueFolder)
{
    auto shared = StoredTranslationCache::shared();
    ASSERT_TRUE(shared->hasStore());
    // Both calls must return the same instance, not two caches over one file.
    EXPECT_EQ(shared, StoredTranslationCache::shared());
    EXPECT_TRUE(QFile::exists(QDir(AppDirectories::keyValueStoreFolder()).filePath(QStringLiteral("translations.mdb"))));
}

} // namespace
