/*
 * Puts the studio on a real PlayerModel with a fake engine, for tests that need the two together.
 * The constructor writes the given cues as subtitle tracks, builds the player over them, then the
 * playback adapter over the player and the studio over that. properties() hands studio, player and
 * pipeline to a QML view.
 */
#pragma once

#include "FakePlaybackEngine.h"
#include "StudioFixture.h"

#include "model/SRTCodec.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/StandInServices.h"
#include "player/PlayerModel.h"
#include "studio/PlayerStudioPlayback.h"
#include "support/TestEnvironment.h"
#include "support/SubtitleTrackFixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace pelko::test {

// The studio over a real player model: the player's transcript comes from the film's SRT
// files, and a pipeline of stand-in services holds the film's jobs.
struct PlayerStudio {
    // An empty list leaves out that track and its place in the selection, so the default arguments
    // give a film without subtitles.
    explicit PlayerStudio(const QList<SubtitleCue> &original = {}, const QList<SubtitleCue> &translation = {})
        : folder(TestEnvironment::makeFolder(QStringLiteral("film"))),
          item(MediaItem::create(QUuid::createUuid(), QStringLiteral("一次访谈"), std::nullopt, QUrl::fromLocalFile(folder),
                                 QDateTime::currentDateTimeUtc()))
    {
        item->setDuration(60);
        if (!original.isEmpty())
            addTrack(QStringLiteral("en"), true, original);
        if (!translation.isEmpty())
            addTrack(QStringLiteral("zh"), false, translation);
        auto made = std::make_unique<FakePlaybackEngine>();
        // The player takes ownership of the engine below, so this plain pointer is kept to finish
        // the loading afterwards.
        FakePlaybackEngine *engine = made.get();
        SubtitleSelection selection;
        // The primary slot names the original track by the word "original", the secondary one by
        // its language code.
        if (!original.isEmpty())
            selection.primary = QStringLiteral("original");
        if (!translation.isEmpty())
            selection.secondary = QStringLiteral("zh");
        player = std::make_unique<PlayerModel>(item, std::move(made), PlaybackSource{QUrl(QStringLiteral("file:///f.mp4")), {}},
                                               selection, 1.0f, [] {}, nullptr);
        engine->finishLoading();
        playback = std::make_unique<PlayerStudioPlayback>(*player);
        // The callback holds this, so the object has to stay where it was built.
        studio = std::make_unique<StudioModel>(item, *playback, [this] { ++saves; }, usage);
        services.items.insert(item->id(), item);
    }
    void addTrack(const QString &code, bool original, const QList<SubtitleCue> &cues)
    {
        SubtitleTrack track{code, std::nullopt, original, SubtitleTrack::makeFileName(code, std::nullopt), cues.size(),
                            {}, {}, {}, {}, {}};
        ASSERT_TRUE(addSubtitleTrack(*item, track, cues));
    }
    QVariantMap properties(bool isStage, QSize size) const
    {
        // The view takes plain QObject pointers, hence the const_cast for the pipeline, which is a
        // direct member of a const object here. The other two come from smart pointers, which do
        // not pass the const on.
        return {{QStringLiteral("studio"), QVariant::fromValue<QObject *>(studio.get())},
                {QStringLiteral("player"), QVariant::fromValue<QObject *>(player.get())},
                {QStringLiteral("pipeline"), QVariant::fromValue<QObject *>(const_cast<PipelineCoordinator *>(&pipeline))},
                {QStringLiteral("isStage"), isStage},
                {QStringLiteral("width"), size.width()},
                {QStringLiteral("height"), size.height()}};
    }

    // Order matters. The folder must exist before the item that points to it, and destruction runs
    // backwards: the pipeline goes before its services, and the studio before the usage record,
    // the playback and the player.
    QString folder;
    MediaItem::Ptr item;
    std::unique_ptr<PlayerModel> player;
    std::unique_ptr<PlayerStudioPlayback> playback;
    RecordedUsage usage;
    int saves = 0;
    std::unique_ptr<StudioModel> studio;
    StandInServices services;
    PipelineCoordinator pipeline{services};
};

} // namespace pelko::test
