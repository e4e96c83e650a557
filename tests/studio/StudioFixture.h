/*
 * Gives the studio tests a StudioModel that runs without a real player, usage reporting or
 * storage. Tests set the fake player's fields, call the model, then read back the seeks, events
 * and save count that it caused. The player and the recorder are plain members of the fixture, so
 * a test can change or inspect them at any time between calls.
 */
#pragma once

#include "model/MediaItem.h"
#include "platform/UsageEvents.h"
#include "studio/StudioModel.h"
#include "studio/StudioPlayback.h"

#include <QDateTime>
#include <QUrl>
#include <QUuid>

#include <memory>

namespace pelko::test {

// A player that only keeps a play head, a length and a transcript, and records seeks.
class FakePlayback : public StudioPlayback {
public:
    double currentTime() const override { return time; }
    double duration() const override { return length; }
    QList<ComposedCue> transcript() const override { return lines; }
    // Moves the play head at once, with no waiting as in a real player, so a mark set right after
    // a seek lands on the new time.
    void seek(double seconds) override
    {
        seeks.append(seconds);
        time = seconds;
    }

    double time = 0;
    double length = 0;
    QList<ComposedCue> lines;
    QList<double> seeks;
};

class RecordedUsage : public UsageEvents {
public:
    void capture(const QString &event, const QVariantMap &properties) override { events.append({event, properties}); }
    // Returns copies of the matching events in the order they were captured; an empty list means
    // that the event never happened.
    QList<std::pair<QString, QVariantMap>> named(const QString &event) const
    {
        QList<std::pair<QString, QVariantMap>> found;
        for (const auto &entry : events) {
            if (entry.first == event)
                found.append(entry);
        }
        return found;
    }
    QList<std::pair<QString, QVariantMap>> events;
};

inline ComposedCue cue(double start, double end, const QString &primary,
                       std::optional<QString> secondary = std::nullopt)
{
    // Filled by position, so this line has to follow the field order of ComposedCue.
    return ComposedCue{start, end, primary, std::move(secondary), std::nullopt};
}

// A film, its player and a studio over them, counting saves.
struct Studio {
    explicit Studio(double duration = 600, const QUrl &folder = QUrl::fromLocalFile(QStringLiteral("/nonexistent/film")))
        : item(MediaItem::create(QUuid::createUuid(), QStringLiteral("一部电影"), std::nullopt, folder,
                                 QDateTime::currentDateTimeUtc()))
    {
        // Film and player get the same length before the model is built, so it sees a consistent
        // pair from the start.
        item->setDuration(duration);
        player.length = duration;
        // The save callback holds this, so a Studio must stay where it was built.
        model = std::make_unique<StudioModel>(item, player, [this] { ++saves; }, usage);
    }

    MediaItem::Ptr item;
    FakePlayback player;
    RecordedUsage usage;
    int saves = 0;
    // Declared last and so destroyed first, while the player and the recorder handed to it still
    // exist.
    std::unique_ptr<StudioModel> model;
};

} // namespace pelko::test
