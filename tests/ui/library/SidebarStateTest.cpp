/*
 * Checks the values behind the library's sidebar without drawing it. The films' addresses give the
 * sources present; those, the selection and a film count give a flat list of headings and rows,
 * and the arrow keys look up their target in that same list. A separate part sums pipeline jobs
 * into the activity footer. The last test ties the rows to the icon set, so a row cannot name an
 * icon that has no drawing.
 */
#include "library/LibraryIcons.h"
#include "library/SidebarState.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace pelko;

namespace {

// A null address gives an item without a source URL, which is different from an address that
// cannot be parsed. Both end up as local films.
MediaItem::Ptr film(const char *sourceURL)
{
    return MediaItem::create(QUuid::createUuid(), "Film",
                             sourceURL ? std::optional<QString>(QString::fromUtf8(sourceURL)) : std::nullopt,
                             QUrl::fromLocalFile("/tmp/film"), QDateTime::currentDateTime());
}

// The job has no steps and is not started here. Its state and speed are set by hand, so the footer
// is tested on those two values alone.
std::shared_ptr<PipelineJob> job(PipelineJob::State state, std::optional<double> speed = {})
{
    auto made = std::make_shared<PipelineJob>("Job", QList<PipelineStep>{});
    made->setState(state);
    made->setSpeed(speed);
    return made;
}

// Marks headings with "# ", so one list comparison checks the order, the texts and which entries
// are headings.
QStringList titles(const QList<SidebarEntry> &entries)
{
    QStringList list;
    for (const SidebarEntry &entry : entries)
        list.append(entry.kind == SidebarEntry::Kind::Heading ? "# " + entry.title : entry.title);
    return list;
}

} // namespace

struct SourcesCase {
    std::vector<const char *> urls;
    QList<MediaSource> expected;
};
class PresentSources : public ::testing::TestWithParam<SourcesCase> {};

TEST_P(PresentSources, KeepSourceOrderAndListEachOnce)
{
    QList<MediaItem::Ptr> items;
    for (const char *url : GetParam().urls)
        items.append(film(url));
    EXPECT_EQ(presentSources(items), GetParam().expected);
}

// Both Bilibili hosts fold into one entry. An unknown host counts as Web, and text that is no web
// address counts as Local.
INSTANTIATE_TEST_SUITE_P(Films, PresentSources, ::testing::Values(
    SourcesCase{{}, {}},
    // Film order does not matter; a missing address is a local film.
    SourcesCase{{nullptr, "https://www.bilibili.com/video/BV1", "https://b23.tv/x"},
                {MediaSource::Bilibili, MediaSource::Local}},
    SourcesCase{{"https://example.org/v", "https://youtu.be/a", "https://x.com/s/1", "not a url"},
                {MediaSource::YouTube, MediaSource::X, MediaSource::Web, MediaSource::Local}}));

TEST(SidebarEntries, EmptyLibraryHasNoSourcesAndNoCount)
{
    const QList<SidebarEntry> entries = sidebarEntries(std::nullopt, 0, {});
    // Comparing the whole list also proves that the sources heading is gone, not merely left
    // without rows.
    EXPECT_EQ(titles(entries), (QStringList{"# 影片", "全部影片", "浏览", "# 设置", "通用", "语音识别", "AI 服务", "翻译"}));
    // No selection shows all films selected.
    EXPECT_TRUE(entries[1].isSelected);
    EXPECT_EQ(entries[1].count, 0);
    // Just the top heading carries the flag; entry 3 is the settings heading.
    EXPECT_TRUE(entries[0].isFirstHeading);
    EXPECT_FALSE(entries[3].isFirstHeading);
}

TEST(SidebarEntries, SourceRowsSitBetweenBrowseAndSettingsAndFollowTheSelection)
{
    const QList<SidebarEntry> entries = sidebarEntries(SidebarItem::library(LibraryScope::from(MediaSource::Local)), 3,
                                                       {MediaSource::Bilibili, MediaSource::Local});
    EXPECT_EQ(titles(entries).mid(0, 6), (QStringList{"# 影片", "全部影片", "浏览", "# 来源", "Bilibili", "本地导入"}));
    EXPECT_EQ(entries[1].count, 3);
    EXPECT_EQ(entries[5].icon, "internaldrive");
    EXPECT_EQ(entries[4].icon, "source-bilibili");
    QList<bool> selected;
    for (const SidebarEntry &entry : entries)
        selected.append(entry.isSelected);
    // Choosing one source must take the selection off the all-films row, so exactly one entry may
    // be selected.
    EXPECT_EQ(selected.count(true), 1);
    EXPECT_TRUE(entries[5].isSelected);
    EXPECT_EQ(entries[5].item, SidebarItem::library(LibraryScope::from(MediaSource::Local)));
    // Only the all-films row counts.
    EXPECT_EQ(entries[4].count, 0);
}

TEST(SidebarEntries, SettingsPaneIsSelectedByItsPane)
{
    // The loop checks the headings and unselected rows too, so a second selected entry would fail
    // as well.
    const QList<SidebarEntry> entries = sidebarEntries(SidebarItem::settings(SettingsPane::AiProviders), 1, {});
    for (const SidebarEntry &entry : entries)
        EXPECT_EQ(entry.isSelected, entry.title == "AI 服务") << entry.title.toStdString();
}

// The arrows walk the rows over the headings and stop at the ends.
struct NeighbourCase {
    std::optional<SidebarItem> selection;
    // Counted in rows, not list entries: positive goes down, negative goes up.
    int step;
    QString reached;
};
class SidebarArrows : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(SidebarArrows, SkipHeadingsAndStopAtTheEnds)
{
    const NeighbourCase &c = GetParam();
    const QList<SidebarEntry> entries = sidebarEntries(c.selection, 2, {MediaSource::Bilibili, MediaSource::Local});
    // The start is not passed in: it comes from the entry marked as selected in the list. The
    // check below keeps a -1 from being used as an index.
    const int row = neighbourRow(entries, c.step);
    ASSERT_GE(row, 0);
    EXPECT_EQ(entries[row].title, c.reached);
}

// From Browse, one step down passes the sources heading and lands on Bilibili; from the local
// films it passes the settings heading. Two steps from General reach the AI services. At either
// end the row stays where it is, and no selection starts from the all-films row.
INSTANTIATE_TEST_SUITE_P(Rows, SidebarArrows, ::testing::Values(
    NeighbourCase{SidebarItem::library(), 1, "浏览"},
    NeighbourCase{SidebarItem::library(), -1, "全部影片"},
    NeighbourCase{SidebarItem::browser(), 1, "Bilibili"},
    NeighbourCase{SidebarItem::library(LibraryScope::from(MediaSource::Bilibili)), -1, "浏览"},
    NeighbourCase{SidebarItem::library(LibraryScope::from(MediaSource::Local)), 1, "通用"},
    NeighbourCase{SidebarItem::settings(SettingsPane::General), 2, "AI 服务"},
    NeighbourCase{SidebarItem::settings(SettingsPane::Translation), 1, "翻译"},
    NeighbourCase{std::nullopt, 1, "浏览"}));

TEST(SidebarArrows, AListWithoutRowsReachesNothing)
{
    // -1 is the answer when there is no row to go to, so callers must test for it before indexing.
    EXPECT_EQ(neighbourRow({}, 1), -1);
}

struct FooterCase {
    // Speeds are in bytes per second; nullopt is a job that reports none.
    std::vector<std::pair<PipelineJob::State, std::optional<double>>> jobs;
    ActivityFooterState expected;
};
class ActivityFooter : public ::testing::TestWithParam<FooterCase> {};

TEST_P(ActivityFooter, CountsUnfinishedJobsAndSumsTheirSpeeds)
{
    QList<PipelineCoordinator::JobPointer> jobs;
    for (const auto &[state, speed] : GetParam().jobs)
        jobs.append(job(state, speed));
    EXPECT_EQ(activityFooter(jobs), GetParam().expected);
}

using S = PipelineJob::State;
// Units are decimal: 1,500,000 bytes read 1.5 MB/s, and the completed job's 7e6 is left out.
// Speeds are added before formatting, so 600.7 and 400.6, each under a kilobyte, together show 1
// KB/s. A sum of 0.4 shows no speed, though both jobs still count. With only finished jobs the
// footer equals its default state.
INSTANTIATE_TEST_SUITE_P(Jobs, ActivityFooter, ::testing::Values(
    FooterCase{{}, {}},
    FooterCase{{{S::Completed, 9e6}, {S::Failed, {}}, {S::Cancelled, {}}}, {}},
    FooterCase{{{S::Running, 1'500'000.0}, {S::Queued, {}}, {S::Completed, 7e6}}, {true, "↓ 1.5 MB/s", "2 个进行中"}},
    FooterCase{{{S::WaitingForSetup, {}}}, {true, "", "1 个进行中"}},
    FooterCase{{{S::Running, 0.0}, {S::Running, 0.4}}, {true, "", "2 个进行中"}},
    FooterCase{{{S::Running, 600.7}, {S::Queued, 400.6}}, {true, "↓ 1 KB/s", "2 个进行中"}}));

TEST(ActivityFooter, UnfinishedCountIgnoresFinishedJobs)
{
    // A job waiting for setup counts as unfinished, next to the queued and the running one.
    EXPECT_EQ(unfinishedJobCount({job(S::Queued), job(S::Running), job(S::WaitingForSetup), job(S::Failed),
                                  job(S::Completed), job(S::Cancelled)}),
              3);
}

TEST(SidebarEntries, EveryIconHasADrawing)
{
    QList<MediaSource> all = allCases<MediaSource>();
    for (const SidebarEntry &entry : sidebarEntries(std::nullopt, 1, all)) {
        if (entry.kind == SidebarEntry::Kind::Row)
            EXPECT_FALSE(LibraryIcons::path(entry.icon).isEmpty()) << entry.icon.toStdString();
    }
    // An unknown name gives an empty path, which is what makes the check in the loop able to fail.
    EXPECT_TRUE(LibraryIcons::path("no such icon").isEmpty());
}
