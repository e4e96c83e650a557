/*
 * Tests an in-memory cache for local image files, a persistent store of bytes under string keys,
 * an image cache for web addresses that outlives a restart, and the derivation of YouTube
 * thumbnail addresses. Local files are written with chosen modification times, because a re-read
 * depends on the date and not on the content. The web tests serve generated PNGs from a loopback
 * server and count its requests to tell a cache hit from a download. A restart is played by
 * destroying one cache or store and opening another on the same folder.
 */
#include "library/LocalImageCache.h"
#include "library/RemoteImageCache.h"
#include "library/ThumbnailStore.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <utime.h>

using namespace pelko;
using namespace pelko::test;

namespace {

QByteArray png(int width, int height, QColor color = Qt::red)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void writeWithTime(const QString &path, const QByteArray &bytes, time_t when)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    // The file has to be closed before its time is set: buffered bytes written out later would
    // move the modification time to now.
    file.close();
    struct utimbuf times {when, when};
    utime(QFile::encodeName(path).constData(), &times);
}

} // namespace

TEST(LocalImageCache, ReadsAgainOnlyWhenTheDateChanges)
{
    LocalImageCache cache;
    const QString path = TestEnvironment::makeFolder(QStringLiteral("images")) + QStringLiteral("/cover.png");
    writeWithTime(path, png(4, 4), 1700000000);
    EXPECT_EQ(await(cache.image(path))->size(), QSize(4, 4));
    // These bytes are not an image, so still getting 4 by 4 proves that the matching date kept the
    // file from being opened again.
    writeWithTime(path, "garbage with the same date", 1700000000);
    EXPECT_EQ(await(cache.image(path))->size(), QSize(4, 4)); // not read again

    writeWithTime(path, png(8, 8), 1700000100);
    // cachedImage answers from memory without comparing dates, so it still gives the old picture;
    // only image() notices the new date.
    EXPECT_EQ(cache.cachedImage(path)->size(), QSize(4, 4)); // until it is asked for
    EXPECT_EQ(await(cache.image(path))->size(), QSize(8, 8));

    writeWithTime(path, "no image", 1700000200);
    // A newer file that cannot be decoded drops the old entry. The 8 by 8 picture is not kept as a
    // fallback, as the next check shows.
    EXPECT_FALSE(await(cache.image(path)));
    EXPECT_FALSE(cache.cachedImage(path));
    QFile::remove(path);
    EXPECT_FALSE(await(cache.image(path)));
}

TEST(LocalImageCache, EvictsFirstInByCountAndByBytes)
{
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("many"));
    LocalImageCache byCount(3);
    QStringList paths;
    for (int i = 0; i < 4; ++i) {
        paths << folder + QStringLiteral("/%1.png").arg(i);
        writeWithTime(paths.last(), png(2, 2), 1700000000 + i);
    }
    for (int i = 0; i < 3; ++i)
        await(byCount.image(paths[i]));
    await(byCount.image(paths[0])); // a look-up does not move it
    // The later date forces a real re-read of an entry that is already cached.
    writeWithTime(paths[1], png(3, 3), 1700000500);
    await(byCount.image(paths[1])); // nor does a re-read
    // The order of arrival is still 0, 1, 2, so the fourth image pushes out 0. Eviction by last
    // use would have pushed out 2 instead, since 0 and 1 were both asked for after it.
    await(byCount.image(paths[3]));
    EXPECT_FALSE(byCount.cachedImage(paths[0]));
    EXPECT_TRUE(byCount.cachedImage(paths[1]));
    EXPECT_EQ(byCount.count(), 3);

    const QString big = folder + QStringLiteral("/big.png");
    writeWithTime(big, png(100, 100), 1700000000); // 40,000 decoded bytes
    LocalImageCache byBytes(300, 50000);
    // A 2 by 2 picture takes 16 bytes at four bytes per pixel; with the 40,000 of the big one that
    // makes 40,016, which fits within 50,000.
    await(byBytes.image(paths[2]));
    await(byBytes.image(big));
    EXPECT_TRUE(byBytes.cachedImage(paths[2]));
    const QString big2 = folder + QStringLiteral("/big2.png");
    writeWithTime(big2, png(100, 100), 1700000000);
    // The total would reach 80,016. Dropping the oldest entry leaves 80,000, still too much, so
    // the first big image goes as well and 40,000 remain.
    await(byBytes.image(big2));
    EXPECT_FALSE(byBytes.cachedImage(paths[2]));
    EXPECT_FALSE(byBytes.cachedImage(big));
    EXPECT_LE(byBytes.byteCount(), 50000);
}

TEST(ThumbnailStore, HashesLongKeysAndGrowsWhenFull)
{
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("kv")) + QStringLiteral("/thumbnails");
    auto store = ThumbnailStore::open(folder);
    ASSERT_TRUE(store);
    const QString longKey = QStringLiteral("https://example.com/") + QString(2000, QLatin1Char('a'));
    // A key this long is replaced by a prefixed hash inside the store; callers go on using the
    // full key for both writing and reading.
    EXPECT_TRUE(store->storedKey(longKey).startsWith("sha256:"));
    ASSERT_TRUE(store->setValue(longKey, "long"));
    EXPECT_EQ(store->value(longKey), QByteArray("long"));
    const QByteArray chunk(4 * 1024 * 1024, 'x');
    // Each write must succeed on its own, so the growth has to happen inside setValue without the
    // caller retrying.
    for (int i = 0; i < 20; ++i) // 80 MiB: past the first map size
        ASSERT_TRUE(store->setValue(QStringLiteral("k%1").arg(i), chunk)) << i;
    // The store is closed before the folder is opened again, so the value read next comes from
    // disk.
    store.reset();
    store = ThumbnailStore::open(folder);
    EXPECT_EQ(store->value(QStringLiteral("k19"))->size(), chunk.size());
    EXPECT_FALSE(store->value(QStringLiteral("absent")));
}

TEST(RemoteImageCache, SharesOneDownloadAndRemembersAcrossRestarts)
{
    LoopbackServer server;
    // The server asks for the image not to be stored, and the cache is expected to remember it all
    // the same.
    server.route(QStringLiteral("/thumb.png"), HttpResponse::file(png(6, 6), "image/png").withHeader("Cache-Control", "no-store"));
    server.route(QStringLiteral("/missing.png"), HttpResponse::text(404, "nope"));
    server.route(QStringLiteral("/text.png"), HttpResponse::text(200, "not an image"));
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("kv")) + QStringLiteral("/thumbnails");
    const QUrl url = server.url(QStringLiteral("/thumb.png"));
    {
        RemoteImageCache cache(folder);
        auto first = cache.image(url);
        // Asked for before the first result is awaited, so both requests overlap and must share
        // one download.
        auto second = cache.image(url);
        EXPECT_EQ(await(std::move(first))->size(), QSize(6, 6));
        EXPECT_EQ(await(std::move(second))->size(), QSize(6, 6));
        EXPECT_EQ(server.requestsTo(QStringLiteral("/thumb.png")).size(), 1);
        EXPECT_EQ(server.requestsTo(QStringLiteral("/thumb.png")).first().header("User-Agent"), RemoteImageCache::userAgent());
        // One path fails with a status of 404, the other answers 200 with a body that does not
        // decode. Two requests after two attempts show that neither outcome is cached.
        for (const QString &path : {QStringLiteral("/missing.png"), QStringLiteral("/text.png")}) {
            EXPECT_FALSE(await(cache.image(server.url(path))));
            EXPECT_FALSE(await(cache.image(server.url(path))));
            EXPECT_EQ(server.requestsTo(path).size(), 2); // failures are not remembered
        }
        EXPECT_FALSE(await(cache.image(QUrl::fromLocalFile(folder + QStringLiteral("/data.mdb")))));
    }
    RemoteImageCache restarted(folder);
    // A new cache on the same folder has nothing in memory yet, so this picture comes from the
    // stored bytes; the unchanged request count confirms it.
    EXPECT_EQ(restarted.cachedImage(url)->size(), QSize(6, 6));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/thumb.png")).size(), 1);
}

TEST(RemoteImageCache, StoresOnlyImagesUpToTwoMebibytes)
{
    LoopbackServer server;
    const QByteArray image = png(2, 2);
    // PNG readers stop at the end chunk, so padding gives an image of any size.
    const QByteArray atLimit = image + QByteArray(RemoteImageCache::largestStoredSize - image.size(), '\0');
    server.route(QStringLiteral("/limit.png"), HttpResponse::file(atLimit, "image/png"));
    server.route(QStringLiteral("/over.png"), HttpResponse::file(atLimit + '\0', "image/png"));
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("kv")) + QStringLiteral("/thumbnails");
    {
        RemoteImageCache cache(folder);
        ASSERT_TRUE(await(cache.image(server.url(QStringLiteral("/limit.png")))));
        // The limit affects storing only: an image that is too large is still downloaded and
        // handed to the caller, but is absent after the restart.
        ASSERT_TRUE(await(cache.image(server.url(QStringLiteral("/over.png")))));
    }
    RemoteImageCache restarted(folder);
    EXPECT_TRUE(restarted.cachedImage(server.url(QStringLiteral("/limit.png"))));
    EXPECT_FALSE(restarted.cachedImage(server.url(QStringLiteral("/over.png"))));
}

TEST(VideoThumbnailURL, DerivesYouTubeThumbnails)
{
    const QString expected = QStringLiteral("https://i.ytimg.com/vi/dQw4w9WgXcQ/hqdefault.jpg");
    struct Case {
        const char *link;
        bool hasThumbnail;
    };
    // The identifier may come from the path or from the "v" parameter, and extra parameters are
    // ignored. Rejected are a missing identifier, one of five characters, one with a dot in it,
    // another host, and text that is no link.
    const Case cases[] = {
        {"https://youtu.be/dQw4w9WgXcQ", true},
        {"https://www.youtube.com/shorts/dQw4w9WgXcQ", true},
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", true},
        {"https://www.youtube.com/embed?v=dQw4w9WgXcQ", true},
        {"https://m.youtube.com/live/dQw4w9WgXcQ?feature=share", true},
        {"https://youtu.be/", false},
        {"https://www.youtube.com/watch?v=abcde", false},
        {"https://www.youtube.com/watch?v=dQw4w.WgXcQ", false},
        {"https://vimeo.com/dQw4w9WgXcQ", false},
        {"not a link", false},
    };
    for (const Case &c : cases) {
        const auto url = videoThumbnailURL(QString::fromUtf8(c.link));
        EXPECT_EQ(url.has_value(), c.hasThumbnail) << c.link;
        // Guards the dereference: when a link wrongly gives no address, the expectation above has
        // already reported it and the loop goes on to the next case.
        if (url && c.hasThumbnail) {
            EXPECT_EQ(url->toString(), expected) << c.link;
        }
    }
}
