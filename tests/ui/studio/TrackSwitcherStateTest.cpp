/*
 * Turns combinations of tracks and running subtitle work into the switcher's display state and
 * compares its texts and progress line. The function under test takes a first track, a second
 * track and a list of work and returns plain values, so no window or event loop is needed.
 */
#include "TrackSwitcherState.h"

#include "model/SubtitleLanguage.h"

#include <gtest/gtest.h>

#include <limits>

namespace pelko {
namespace {

SubtitleTrack track(const QString &code, bool original = false)
{
    SubtitleTrack t;
    t.languageCode = code;
    t.isOriginal = original;
    t.fileName = code + QStringLiteral(".srt");
    return t;
}

// Work without a language stands for recognition of the original and is labelled 原文; with a
// language it is a translation, labelled with that language's name.
SubtitleWork work(SubtitleWork::Phase phase, std::optional<double> progress = std::nullopt,
                  std::optional<QString> language = std::nullopt)
{
    SubtitleWork w;
    w.phase = phase;
    w.progress = progress;
    w.languageCode = std::move(language);
    return w;
}

TEST(TrackSwitcherState, NamesTheTranscriptsTracks)
{
    // With neither tracks nor work, the badge and the name fall back to placeholders and the
    // second name stays empty.
    const TrackSwitcher::State none = TrackSwitcher::state({});
    EXPECT_EQ(none.badge, QStringLiteral("–"));
    EXPECT_EQ(none.name, QStringLiteral("选择字幕"));
    EXPECT_EQ(none.secondName, QString());
    EXPECT_FALSE(none.showsProgress);

    const TrackSwitcher::State both = TrackSwitcher::state({track(QStringLiteral("en"), true), track(QStringLiteral("zh")), {}});
    EXPECT_EQ(both.badge, SubtitleLanguage::forCode(QStringLiteral("en")).badge);
    // The first track shows its own display name, while the second shows just the name of its
    // language.
    EXPECT_EQ(both.name, track(QStringLiteral("en"), true).displayName());
    EXPECT_EQ(both.secondName, SubtitleLanguage::forCode(QStringLiteral("zh")).name);
}

TEST(TrackSwitcherState, WorkUnderWayAndItsProgressLine)
{
    using Phase = SubtitleWork::Phase;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QString english = SubtitleLanguage::forCode(QStringLiteral("en")).name;
    struct Case {
        const char *name;
        QList<SubtitleWork> work;
        QString status;
        double width, opacity;
        bool shows;
    };
    // The width is the fraction held between 0 and 1, and the percentage is cut to a whole number:
    // 0.999 fills 0.999 of the line but reads 99%. NaN needs its own handling, since comparisons
    // with it are false and an ordinary clamp would let it through; it counts as 0. Work with no
    // fraction shows no percentage, only a stub of width 0.15 at half opacity. Failed, cancelled
    // and unstarted work is passed over, so a later entry in the list can supply the status.
    const QList<Case> cases = {
        {"recognition at a half", {work(Phase::Running, 0.5)}, QStringLiteral("原文 50%"), 0.5, 1, true},
        {"truncated, not rounded", {work(Phase::Running, 0.999)}, QStringLiteral("原文 99%"), 0.999, 1, true},
        {"past the end", {work(Phase::Running, 1.3)}, QStringLiteral("原文 100%"), 1, 1, true},
        {"below zero", {work(Phase::Running, -0.2)}, QStringLiteral("原文 0%"), 0, 1, true},
        {"not a number", {work(Phase::Running, nan)}, QStringLiteral("原文 0%"), 0, 1, true},
        {"waiting: a dim stub", {work(Phase::Waiting)}, QStringLiteral("原文"), 0.15, 0.5, true},
        {"running without a fraction", {work(Phase::Running)}, QStringLiteral("原文"), 0.15, 0.5, true},
        {"a failed recognition gives way to a translation",
         {work(Phase::Failed), work(Phase::Running, 0.25, QStringLiteral("en"))}, english + QStringLiteral(" 25%"), 0.25, 1, true},
        {"nothing under way", {work(Phase::Failed), work(Phase::NotStarted), work(Phase::Cancelled)}, {}, 0, 0, false},
    };
    for (const Case &c : cases) {
        // Both tracks are absent, so the status can come only from the work list.
        const TrackSwitcher::State s = TrackSwitcher::state({std::nullopt, std::nullopt, c.work});
        EXPECT_EQ(s.status, c.status) << c.name;
        EXPECT_DOUBLE_EQ(s.progressWidth, c.width) << c.name;
        EXPECT_DOUBLE_EQ(s.progressOpacity, c.opacity) << c.name;
        EXPECT_EQ(s.showsProgress, c.shows) << c.name;
    }
}

} // namespace
} // namespace pelko
