/*
 * Checks the model behind the export sheet against a real imported video: which content and kind
 * it opens on, how ticked clips reach the footer, and how the option controls reach the settings.
 * The fixture holds one pipeline, the actions built on it and one film. Each test first puts clips
 * or a primary track on that film and then calls open(), because the opening choice depends on
 * them. No test here starts an export, so the sheets get no file panels.
 */
#include "ExportSheetModel.h"

#include "async/BlockingWait.h"
#include "pipeline/RealPipeline.h"
#include "support/ClipFixtures.h"
#include "settings/AppSettings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// A real imported film; each case gives it its clips and, or not, a primary transcript track.
struct ExportSheetModelTest : ::testing::Test {
    // Declared before the actions, which are constructed from its coordinator, settings and
    // library; members are initialised in declaration order.
    RealPipeline pipeline;
    ExportActions actions{pipeline.coordinator, pipeline.settings, pipeline.library};
    ExportFilm film;

    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test reaches film.item
        // while it is still null.
        if (!pipeline.tools.status(ExternalTool::FFmpeg).isInstalled())
            GTEST_SKIP() << "FFmpeg is needed";
        // The import gets its own copy in a fresh folder, away from the shared fixture video.
        const QString source = TestEnvironment::makeFolder(QStringLiteral("source")) + QStringLiteral("/Talk.mp4");
        QFile::copy(MediaFixtures::path(MediaFixtures::Kind::LongVideo), source);
        // Blocks until the import has finished, so the test bodies can use film.item straight
        // away.
        film.item = blockingWait(pipeline.library.importVideo(source, VideoImportMode::Copy));
    }

    // Set the film's clips and primary track before calling this: the fallback of the opening
    // choice is decided from them.
    std::unique_ptr<ExportSheetModel> open(ExportChoice::Content content, ExportChoice::Kind kind)
    {
        return std::make_unique<ExportSheetModel>(actions, pipeline.settings, nullptr, film, content, kind);
    }
};

} // namespace

// The opening choice falls back where the film lacks clips or subtitles, and the refused
// segments stay refused when picked.
TEST_F(ExportSheetModelTest, OpensOnWhatTheFilmHas)
{
    struct Case {
        int clips;
        bool subtitles;
        const char *content;
        const char *kind;
        QStringList disabledContents;
        QStringList disabledKinds;
    };
    // Each case asks for clips as subtitles and lists what the sheet should open on instead. With
    // 2 clips and no track, for example, the content stays "clips", the kind falls back to "video"
    // and just the subtitle segment is disabled.
    const QList<Case> cases = {
        {0, false, "film", "video", {QStringLiteral("clips")}, {QStringLiteral("subtitles")}},
        {2, false, "clips", "video", {}, {QStringLiteral("subtitles")}},
        {0, true, "film", "subtitles", {QStringLiteral("clips")}, {}},
        {2, true, "clips", "subtitles", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.clips << " clips, subtitles " << c.subtitles);
        QList<Clip> clips;
        // Clip i runs from 2i to 2i + 1.5 seconds, so two clips cover 0 to 1.5 and 2 to 3.5
        // without touching.
        for (int i = 0; i < c.clips; ++i)
            clips << clip("片段", i * 2, i * 2 + 1.5);
        film.item->setClips(clips);
        // The four cases share one film, so a case without subtitles has to clear the track the
        // previous one may have set.
        film.selection.primary = c.subtitles ? std::optional<QString>(QStringLiteral("zh")) : std::nullopt;
        const auto sheet = open(ExportChoice::Content::Clips, ExportChoice::Kind::Subtitles);
        EXPECT_EQ(sheet->content(), QString::fromUtf8(c.content));
        EXPECT_EQ(sheet->kind(), QString::fromUtf8(c.kind));
        EXPECT_EQ(sheet->disabledContents(), c.disabledContents);
        EXPECT_EQ(sheet->disabledKinds(), c.disabledKinds);
        // Both segments are picked whether or not they are disabled. A refused pick must leave the
        // fallback in place, not an empty or half-changed choice.
        sheet->setContent(QStringLiteral("clips"));
        sheet->setKind(QStringLiteral("subtitles"));
        EXPECT_EQ(sheet->content(), c.clips > 0 ? QStringLiteral("clips") : QStringLiteral("film"));
        EXPECT_EQ(sheet->kind(), c.subtitles ? QStringLiteral("subtitles") : QStringLiteral("video"));
    }
}

// Every clip starts ticked; unticking follows into the rows, the summary and the button.
TEST_F(ExportSheetModelTest, TickingClipsDrivesTheFooter)
{
    // The third clip ends before it starts. It still counts as a clip, but its length counts as 0,
    // so the total is 1 + 3 + 0 = 4 seconds, shown as 0:04.
    const QList<Clip> clips = {clip("开场", 0, 1), clip("结尾", 5, 8), clip("空", 3, 2)};
    film.item->setClips(clips);
    const auto sheet = open(ExportChoice::Content::Clips, ExportChoice::Kind::Video);
    EXPECT_EQ(sheet->contentTitles().first(), QStringLiteral("3 个片段"));
    EXPECT_EQ(sheet->exportTitle(), QStringLiteral("导出 3 个片段…"));
    EXPECT_EQ(sheet->summary(), QStringLiteral("3 个片段 · 共 0:04"));
    ASSERT_EQ(sheet->clipRows().size(), 3);
    EXPECT_EQ(sheet->clipRows()[2].toMap()[QStringLiteral("length")], QStringLiteral("0:00"));

    QSignalSpy changes(sheet.get(), &ExportSheetModel::changed);
    // Clips are addressed by their id as a string, not by row index.
    sheet->setClipChosen(clips[0].id.toString(), false);
    EXPECT_EQ(changes.count(), 1);
    // Repeating a state the clip already has must not emit changed again, so the count stays at 1.
    sheet->setClipChosen(clips[0].id.toString(), false);  // already off
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(sheet->clipRows()[0].toMap()[QStringLiteral("chosen")].toBool());
    // The remaining clips keep the film's order, and the clip of no length stays among them.
    EXPECT_EQ(sheet->chosenClips(), (QList<Clip>{clips[1], clips[2]}));
    EXPECT_EQ(sheet->exportTitle(), QStringLiteral("导出 2 个片段…"));

    sheet->setClipChosen(clips[1].id.toString(), false);
    sheet->setClipChosen(clips[2].id.toString(), false);
    // With nothing ticked the footer still shows a count and a total, both zero, and the button is
    // off.
    EXPECT_EQ(sheet->summary(), QStringLiteral("0 个片段 · 共 0:00"));
    EXPECT_FALSE(sheet->canExport());

    // The ticks don't matter for the whole film: all three clips are still off, yet the export
    // becomes possible again.
    sheet->setContent(QStringLiteral("film"));
    EXPECT_TRUE(sheet->canExport());
    EXPECT_EQ(sheet->exportTitle(), QStringLiteral("导出影片…"));
    EXPECT_FALSE(sheet->showsTimeline());
}

// The option controls write their settings at once, in the sheet's option names; the format is
// the sheet's own and every sheet starts on SRT.
TEST_F(ExportSheetModelTest, ControlsWriteTheSettingsAtOnce)
{
    film.selection.primary = QStringLiteral("zh");
    auto sheet = open(ExportChoice::Content::Film, ExportChoice::Kind::Video);
    const struct {
        const char *quality;
        ExportQuality stored;
    } qualities[] = {{"p720", ExportQuality::P720}, {"p1080", ExportQuality::P1080}, {"original", ExportQuality::Original}};
    // The setting and the sheet's own getter are both read back, which proves the name maps to the
    // stored value and back again.
    for (const auto &q : qualities) {
        sheet->setQuality(QString::fromUtf8(q.quality));
        EXPECT_EQ(pipeline.settings.studioExportQuality(), q.stored);
        EXPECT_EQ(sheet->quality(), QString::fromUtf8(q.quality));
    }
    const struct {
        const char *delivery;
        SubtitleDelivery stored;
    } deliveries[] = {{"sidecar", SubtitleDelivery::Sidecar}, {"none", SubtitleDelivery::None}, {"burnIn", SubtitleDelivery::BurnIn}};
    for (const auto &d : deliveries) {
        sheet->setDelivery(QString::fromUtf8(d.delivery));
        EXPECT_EQ(pipeline.settings.studioSubtitleDelivery(), d.stored);
        EXPECT_EQ(sheet->delivery(), QString::fromUtf8(d.delivery));
    }
    // Created after the loops above, so the spy counts nothing but the change made on the next
    // line.
    QSignalSpy changes(sheet.get(), &ExportSheetModel::changed);
    // Changes the setting behind the sheet's back. Inverting the current value makes it a real
    // change whatever the default is, and the sheet must announce it once.
    pipeline.settings.setStudioWatermark(!pipeline.settings.studioWatermark());
    EXPECT_EQ(changes.count(), 1);
    sheet->setWatermark(true);
    sheet->setExportsTimeline(true);
    EXPECT_TRUE(pipeline.settings.studioWatermark());
    EXPECT_TRUE(pipeline.settings.studioExportsFCPXML());

    sheet->setKind(QStringLiteral("subtitles"));
    sheet->setFormat(QStringLiteral("ass"));
    EXPECT_EQ(sheet->format(), QStringLiteral("ass"));
    EXPECT_TRUE(sheet->showsFormat());
    EXPECT_FALSE(sheet->showsQuality());
    // The new sheet is built before the old one is released. The "ass" picked on the old one must
    // not carry over.
    sheet = open(ExportChoice::Content::Film, ExportChoice::Kind::Subtitles);
    EXPECT_EQ(sheet->format(), QStringLiteral("srt"));
}
