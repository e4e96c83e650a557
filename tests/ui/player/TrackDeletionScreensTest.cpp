#include "AlertPresenter.h"
#include "FilmDeletion.h"
#include "library/LibraryTestSupport.h"
#include "support/MediaFixtures.h"
#include "support/ScreenshotHarness.h"
#include "support/TestTask.h"

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

TEST(TrackDeletion, AsksFirstAndDeletesOnlyWhenTheUserAgrees)
{
    ScreenshotHarness host;
    ASSERT_TRUE(host.showQml("Item { width: 10; height: 10 }", {}, QSize(600, 400)));
    AlertPresenter alerts{host.engine()};
    OpenLibrary library;
    const MediaItem::Ptr film = await(library.service->importVideo(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound),
                                                                   VideoImportMode::Copy));
    const SubtitleTrack original{"en", std::nullopt, true, "en.srt", 10, SubtitleOrigin::Recognized};
    const SubtitleTrack translation{"zh", std::nullopt, false, "zh.srt", 10, SubtitleOrigin::Translated};
    const SubtitleTrack platform{"ja", std::nullopt, false, "ja.srt", 10, SubtitleOrigin::Platform};
    film->editSubtitleTracks([&](QList<SubtitleTrack> &tracks) { tracks = {original, translation, platform}; });

    struct Case {
        const char *answer;
        bool gone;
        QStringList left;
    };
    for (const Case &c : {Case{"cancel", false, {"original", "zh", "ja"}}, Case{"delete", true, {"ja"}}}) {
        SCOPED_TRACE(c.answer);
        Task<bool> asked = FilmDeletion::askToDeleteTracks(alerts, *library.service, film, original, host.window());
        ASSERT_TRUE(alerts.showing());
        EXPECT_EQ(alerts.message(), QString::fromUtf8("将删除：English、中文。删除后无法恢复。"));
        alerts.answer(QString::fromLatin1(c.answer));
        EXPECT_EQ(await(std::move(asked)), c.gone);
        QStringList left;
        for (const SubtitleTrack &track : film->subtitleTracks())
            left << (track.isOriginal ? QStringLiteral("original") : track.id());
        EXPECT_EQ(left, c.left);
    }
}
