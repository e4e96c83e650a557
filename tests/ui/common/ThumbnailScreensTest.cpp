/*
 * Checks cover pictures in two ways. The screen test draws thumbnails and a video frame from QML
 * and reads pixels back, with a real image file as the local cover. The loader test drives
 * `ThumbnailLoader` without a view, over hash tables that play the caches, the disk and the
 * server, and follows which layer it settles on. Loads finish through the event loop, so the tests
 * wait for a signal or a visible item before they check the result.
 */
#include "RisoArt.h"
#include "ThumbnailLoader.h"
#include "common/Darkroom.h"
#include "support/ScreenshotHarness.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// 320 x 180 has the same 16:9 shape as the 160 x 90 view. JPEG is lossy, so a pixel read back can
// differ a little from `colour`, hence the tolerance at the check.
QString writeCover(const QString &name, const QColor &colour)
{
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = TestEnvironment::makeFolder(name) + QStringLiteral("/cover.jpg");
    image.save(path);
    return path;
}

TEST(ThumbnailScreens, PlaceholderAudioCoverAndLocalCover)
{
    const QString cover = writeCover(QStringLiteral("cover"), QColor(40, 120, 200));
    ScreenshotHarness screen;
    QQuickItem *root = screen.showQml(R"(
        Row {
            spacing: 16
            required property url cover
            ThumbnailView { objectName: "placeholder"; width: 160; height: 90; seed: "" }
            ThumbnailView { objectName: "audio"; width: 160; height: 90; seed: "夜航电台"; isAudio: true }
            ThumbnailView { objectName: "local"; width: 160; height: 90; seed: "x"; localURL: parent.cover
                            remoteURL: "file:///etc/hostname" }
            Rectangle {
                width: 268; height: 151; color: "transparent"
                RisoVideoFrame { objectName: "frame"; subtitle: "我们下一站去哪里？"; source: "Where do we go next?"; time: 3661.5 }
            }
        })", {{QStringLiteral("cover"), QUrl::fromLocalFile(cover)}}, QSize(1000, 200));
    ASSERT_TRUE(root);
    QQuickItem *local = screen.find(QStringLiteral("local"));
    // The cover is loaded asynchronously; a grab taken at once could still show the view without
    // it.
    ASSERT_TRUE(screen.waitUntil([&] {
        return ScreenshotHarness::find(QStringLiteral("localCover"), local)->isVisible();
    }));
    screen.grab();

    const QRectF placeholder = screen.sceneRect(QStringLiteral("placeholder"));
    EXPECT_TRUE(screen.pixelNear(placeholder.center(), ThumbnailLoader::placeholderColor(QString()), 2));
    const QRectF audio = screen.sceneRect(QStringLiteral("audio"));
    // The ground of the audio cover at a corner, a paper bar in the middle of the picture.
    EXPECT_TRUE(screen.pixelNear(audio.topLeft() + QPointF(3, 3), colorFromHex(RisoArt::Ink::ground), 14));
    EXPECT_GT(screen.countPixels(audio, colorFromHex(RisoArt::Ink::paper), 30), 60);
    EXPECT_TRUE(screen.pixelNear(screen.sceneRect(local).center(), QColor(40, 120, 200), 8));

    const QRectF frame = screen.sceneRect(QStringLiteral("frame"));
    EXPECT_EQ(frame.size(), QSizeF(268, 151));
    // The strip leaves 20 free at each side (268 - 2 x 20 = 228) and ends 4 above the bottom edge;
    // the white in it is subtitle text.
    EXPECT_GT(screen.countPixels(QRectF(frame.left() + 20, frame.bottom() - 40, 228, 36), Qt::white, 40), 30);
    EXPECT_TRUE(screen.pixelNear(frame.topLeft() + QPointF(1, 1), Darkroom::base(), 10)); // rounded corner
    // 3661.5 s is 3600 + 60 + 1.5, so 01:01:01, and the half second reads 12 in the last field.
    EXPECT_EQ(screen.find(QStringLiteral("timecode"))->property("text").toString(), QStringLiteral("01:01:01:12"));
}

// A loader over scripted caches: what each asks and answers.
struct FakeSources {
    QHash<QString, QImage> localCache;
    QHash<QString, QImage> localFiles;
    QHash<QUrl, QImage> remoteCache;
    QHash<QUrl, QImage> remoteServer;
    // The downloads asked for, in order, whether the server holds them or not.
    QList<QUrl> fetched;
    ThumbnailLoader::Sources sources()
    {
        // The closures read the tables through `this` at call time: entries added later count for
        // loaders already made, and the struct must outlive those loaders. The two coroutines take
        // their argument by value, so it lives in their frame and not in the caller's.
        return {
            [this](const QString &p) { return localCache.contains(p) ? std::optional(localCache[p]) : std::nullopt; },
            [this](QString p) -> Task<std::optional<QImage>> {
                co_return localFiles.contains(p) ? std::optional(localFiles[p]) : std::nullopt;
            },
            [this](const QUrl &u) { return remoteCache.contains(u) ? std::optional(remoteCache[u]) : std::nullopt; },
            [this](QUrl u) -> Task<std::optional<QImage>> {
                fetched.append(u);
                co_return remoteServer.contains(u) ? std::optional(remoteServer[u]) : std::nullopt;
            },
        };
    }
};

QImage filled(QColor colour)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

bool settle(ThumbnailLoader &loader)
{
    // The spy hears only what is emitted from here on, so this must follow the setters with no
    // event loop run in between.
    QSignalSpy finished(&loader, &ThumbnailLoader::loadFinished);
    return finished.wait(10000);
}

TEST(ThumbnailLoader, LocalFirstThenRemoteOverHttpOnlyAndCachesShowAtOnce)
{
    FakeSources fake;
    const QUrl remote(QStringLiteral("https://i.example.com/a.jpg"));
    fake.remoteServer[remote] = filled(Qt::red);
    ThumbnailLoader loader(fake.sources());
    loader.setSeed(QStringLiteral("夜航"));
    loader.setLocalURL(QUrl::fromLocalFile(QStringLiteral("/missing/cover.jpg")));
    loader.setRemoteURL(remote);
    ASSERT_TRUE(settle(loader));
    EXPECT_EQ(loader.layer(), ThumbnailLoader::Layer::Remote); // the missing local file falls through
    EXPECT_TRUE(loader.remoteFades());
    EXPECT_EQ(fake.fetched, QList<QUrl>{remote}); // one download for both URLs set together

    // A remote address that is not http(s) is never asked for; the earlier picture stays.
    loader.setRemoteURL(QUrl(QStringLiteral("file:///etc/passwd")));
    // A refused address still ends in `loadFinished`; otherwise this would time out.
    ASSERT_TRUE(settle(loader));
    EXPECT_EQ(fake.fetched.size(), 1);
    EXPECT_EQ(loader.layer(), ThumbnailLoader::Layer::Remote);

    // A local cover the cache holds shows before any read.
    const QString path = QStringLiteral("/library/film/cover.jpg");
    fake.localCache[path] = filled(Qt::green);
    fake.localFiles[path] = filled(Qt::green);
    ThumbnailLoader second(fake.sources());
    second.setLocalURL(QUrl::fromLocalFile(path));
    // Handles the pending events and waits for no finished load: a cached cover must be there by
    // then.
    QCoreApplication::processEvents();
    EXPECT_EQ(second.layer(), ThumbnailLoader::Layer::Local);

    // A cached remote cover shows without a fade.
    fake.remoteCache[remote] = filled(Qt::red);
    ThumbnailLoader third(fake.sources());
    third.setRemoteURL(remote);
    ASSERT_TRUE(settle(third));
    EXPECT_EQ(third.layer(), ThumbnailLoader::Layer::Remote);
    EXPECT_FALSE(third.remoteFades());

    ThumbnailLoader audio(fake.sources());
    audio.setIsAudio(true);
    // Read with no URL set and no event loop run: the audio cover needs no load.
    EXPECT_EQ(audio.layer(), ThumbnailLoader::Layer::AudioCover);
}

} // namespace
} // namespace pelko::test
