/*
 * Checks how a film's tracks and its subtitle work become popover rows, offered languages,
 * provider order and pipeline jobs. Much of it is table-driven: a struct holds input and expected
 * result, a parameterised test runs the rows, and the what text names the failing one. The tests
 * start no job; they build films, works and jobs as objects and compare what the functions return.
 */
#include "SubtitleJobRecipe.h"
#include "TranslationEntries.h"

#include "pipeline/PipelineJob.h"

#include <gtest/gtest.h>

using namespace pelko;
using Phase = SubtitleWork::Phase;

namespace {

// The file name is made from the code and variant, so those two are set first. Taking a plain
// string keeps the case tables short.
SubtitleTrack track(const char *code, bool isOriginal = false, std::optional<QString> variant = {})
{
    SubtitleTrack result;
    result.languageCode = QString::fromUtf8(code);
    result.isOriginal = isOriginal;
    result.variant = std::move(variant);
    result.fileName = SubtitleTrack::makeFileName(result.languageCode, result.variant);
    return result;
}

MediaItem::Ptr film(const QList<SubtitleTrack> &tracks)
{
    auto item = MediaItem::create(QUuid::createUuid(), QStringLiteral("海边的一天"), std::nullopt,
                                  QUrl::fromLocalFile(QStringLiteral("/films/海边的一天")),
                                  QDateTime::currentDateTimeUtc());
    item->setSubtitleTracks(tracks);
    return item;
}

// An empty code stands for a recognition, which has no target language. Each call makes its own
// job unless one is passed in, so two otherwise equal works can be told apart by their job
// pointer.
SubtitleWork work(std::optional<QString> code, std::optional<QString> variant = {},
                  std::shared_ptr<PipelineJob> job = {})
{
    SubtitleWork result;
    result.languageCode = std::move(code);
    result.variant = std::move(variant);
    result.phase = Phase::Waiting;
    result.job = job ? job : std::make_shared<PipelineJob>(QStringLiteral("片子"), QList<PipelineStep>{});
    return result;
}

QStringList codes(const QList<SubtitleLanguage> &languages)
{
    QStringList result;
    for (const SubtitleLanguage &language : languages)
        result << language.code;
    return result;
}

// offered and hidden name just the codes a case cares about. A language in neither list may be
// present or absent without failing, as long as the order holds.
struct MissingCase {
    const char *what;
    QList<SubtitleTrack> tracks;
    QList<SubtitleWork> works;
    QStringList offered;
    QStringList hidden;
};

class MissingLanguages : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingLanguages, OfferOnlyWhatTheFilmLacks)
{
    const MissingCase &c = GetParam();
    const QStringList missing = codes(missingLanguages(*film(c.tracks), c.works));
    for (const QString &code : c.offered)
        EXPECT_TRUE(missing.contains(code)) << c.what << ": " << code.toStdString();
    for (const QString &code : c.hidden)
        EXPECT_FALSE(missing.contains(code)) << c.what << ": " << code.toStdString();
    // Table order holds whatever is left out.
    QStringList inTableOrder = codes(SubtitleLanguage::all());
    // Cuts the full table down to the languages that were returned and compares the sequences. A
    // wrong order, a duplicate or a code outside the table therefore fails, even when no case
    // names it.
    inTableOrder.removeIf([&](const QString &code) { return !missing.contains(code); });
    EXPECT_EQ(missing, inTableOrder) << c.what;
}

// A region tag hides its base, so en-US removes en, but a plain zh hides neither Chinese script.
// Work hides a language when it has a code and no variant: ja alone does, ja with openai-gpt-4o
// does not, and a recognition has no code to hide.
INSTANTIATE_TEST_SUITE_P(, MissingLanguages, ::testing::Values(
    MissingCase{"no tracks", {}, {}, {"zh-Hans", "en", "ja"}, {}},
    MissingCase{"original en-US hides its base language", {track("en-US", true)}, {}, {"zh-Hans", "ja"}, {"en"}},
    MissingCase{"original zh hides no Chinese script", {track("zh", true)}, {}, {"zh-Hans", "zh-Hant", "en"}, {}},
    MissingCase{"an exact Chinese track hides itself only", {track("en", true), track("zh-Hans")}, {}, {"zh-Hant"}, {"zh-Hans", "en"}},
    MissingCase{"a queued Japanese translation", {track("en", true)}, {work(QString("ja"))}, {"ko"}, {"ja"}},
    MissingCase{"a variant work does not hide its language", {track("en", true)}, {work(QString("ja"), QString("openai-gpt-4o"))}, {"ja"}, {}},
    MissingCase{"a recognition hides nothing", {}, {work(std::nullopt)}, {"en", "ja"}, {}}));

// The three result lists run in parallel: position i in each describes row i of the group. A row
// has a track, a work or both.
struct EntryCase {
    const char *what;
    QList<SubtitleTrack> tracks;
    QList<SubtitleWork> works;
    QStringList tokens;
    QList<bool> hasTrack;
    QList<bool> hasWork;
};

class TranslationGroup : public ::testing::TestWithParam<EntryCase> {};

TEST_P(TranslationGroup, ListsTracksAndNewWorkNextToTheirLanguage)
{
    const EntryCase &c = GetParam();
    const QList<TranslationEntry> entries = translationEntries(*film(c.tracks), c.works);
    QStringList tokens;
    QList<bool> hasTrack;
    QList<bool> hasWork;
    for (const TranslationEntry &entry : entries) {
        tokens << entry.token;
        hasTrack << entry.track.has_value();
        hasWork << entry.work.has_value();
        // A row's token has to equal the ID of the work it shows, for a redo of an existing track
        // as much as for a new translation.
        if (entry.work)
            EXPECT_EQ(workTrackID(*entry.work), entry.token) << c.what;
    }
    EXPECT_EQ(tokens, c.tokens) << c.what;
    EXPECT_EQ(hasTrack, c.hasTrack) << c.what;
    EXPECT_EQ(hasWork, c.hasWork) << c.what;
}

const QString gpt = QStringLiteral("openai-gpt-4o");

// In the second case the work's token is ja and the track's is ja#deepseek-chat, so the work gets
// its own row, after the last Japanese track and before ko. In the redo case both tokens are
// ja#openai-gpt-4o, so track and work share one row.
INSTANTIATE_TEST_SUITE_P(, TranslationGroup, ::testing::Values(
    EntryCase{"tracks only, original left out", {track("en", true), track("ja"), track("ko")}, {},
              {"ja", "ko"}, {true, true}, {false, false}},
    EntryCase{"new Japanese after the last Japanese track",
              {track("en", true), track("ja", false, QString("deepseek-chat")), track("ko")}, {work(QString("ja"))},
              {"ja#deepseek-chat", "ja", "ko"}, {true, false, true}, {false, true, false}},
    EntryCase{"new language at the end", {track("en", true), track("ko")}, {work(QString("ja"))},
              {"ko", "ja"}, {true, false}, {false, true}},
    EntryCase{"a redo shows on its track's row", {track("en", true), track("ja", false, gpt)},
              {work(QString("ja"), gpt)}, {"ja#openai-gpt-4o"}, {true}, {true}},
    EntryCase{"the recognition is no translation row", {}, {work(std::nullopt), work(QString("ja"))},
              {"ja"}, {false}, {true}},
    EntryCase{"two works of one new language keep their order", {track("en", true)},
              {work(QString("ja")), work(QString("ja"), gpt)}, {"ja", "ja#openai-gpt-4o"}, {false, false}, {true, true}}));

TEST(TranslationRow, ATrackTakesTheFirstMatchingWork)
{
    const auto first = work(QString("ja"));
    const auto second = work(QString("ja"));
    const QList<TranslationEntry> entries = translationEntries(*film({track("ja")}), {first, second});
    ASSERT_EQ(entries.size(), 1);
    ASSERT_TRUE(entries[0].work);
    // Both works have the same code and no variant, so only the job pointer shows that the first
    // was taken. The second gets no row of its own, as the size of 1 above proves.
    EXPECT_EQ(entries[0].work->job, first.job);
}

TEST(InlinePanel, OnlyOneIsOpenAtATime)
{
    // One optional key holds the whole state. Passing the open key again clears it and another key
    // replaces it, so two panels cannot be open together.
    std::optional<QString> expanded;
    expanded = toggledPanel(expanded, recognizeOriginalKey());
    EXPECT_EQ(expanded, QStringLiteral("recognize-original"));
    expanded = toggledPanel(expanded, QStringLiteral("ja"));
    EXPECT_EQ(expanded, QStringLiteral("ja"));
    expanded = toggledPanel(expanded, QStringLiteral("ja"));
    EXPECT_EQ(expanded, std::nullopt);
}

TEST(TranslationRecipe, ListensFirstOnlyWithoutAnOriginalTrack)
{
    // Without an original track there is no text to translate from, so a Transcribe with automatic
    // language comes first and its other two fields stay empty.
    const QList<PipelineStep> bare = translationSteps(*film({}), QStringLiteral("zh-Hans"), LLMProviderID::DeepSeek);
    ASSERT_EQ(bare.size(), 2);
    EXPECT_EQ(bare[0], PipelineStep(steps::Transcribe{QStringLiteral("auto"), std::nullopt, std::nullopt}));
    EXPECT_EQ(bare[1], PipelineStep(steps::Translate{QStringLiteral("zh-Hans"), LLMProviderID::DeepSeek, {}}));

    TranslateOptions options;
    options.fullContext = true;
    options.model = QStringLiteral("deepseek-chat");
    // The English original is enough to leave out the listening step, and the options reach the
    // Translate step unchanged.
    const QList<PipelineStep> withOriginal =
        translationSteps(*film({track("en", true)}), QStringLiteral("ja"), LLMProviderID::OpenAI, options);
    ASSERT_EQ(withOriginal.size(), 1);
    EXPECT_EQ(withOriginal[0], PipelineStep(steps::Translate{QStringLiteral("ja"), LLMProviderID::OpenAI, options}));
}

TEST(RecognitionRecipe, IsOneStepWithThePanelsChoices)
{
    const QList<PipelineStep> expected{steps::Transcribe{QStringLiteral("ja"), QStringLiteral("small"), true}};
    EXPECT_EQ(recognitionSteps(QStringLiteral("ja"), QStringLiteral("small"), true), expected);
}

// The first two fields are set on the film; the last two are what the job has to report for them.
struct JobCase {
    const char *what;
    std::optional<QString> thumbnailFile;
    std::optional<QString> remoteText;
    std::optional<QUrl> thumbnail;
    std::optional<QUrl> remote;
};

class SubtitleJob : public ::testing::TestWithParam<JobCase> {};

TEST_P(SubtitleJob, CarriesTheFilmsTitleIdAndCovers)
{
    const JobCase &c = GetParam();
    auto item = film({});
    item->setThumbnailFileName(c.thumbnailFile);
    item->setRemoteThumbnailURL(c.remoteText);
    const QList<PipelineStep> recipe = recognitionSteps(QStringLiteral("auto"), std::nullopt, std::nullopt);
    const auto job = makeSubtitleJob(*item, recipe);
    EXPECT_EQ(job->title(), QStringLiteral("海边的一天")) << c.what;
    EXPECT_EQ(job->mediaID(), item->id()) << c.what;
    EXPECT_EQ(job->steps(), recipe) << c.what;
    // Making the job does not start it; it waits as Queued.
    EXPECT_EQ(job->state(), PipelineJob::State::Queued) << c.what;
    EXPECT_EQ(job->thumbnailURL(), c.thumbnail) << c.what;
    EXPECT_EQ(job->remoteThumbnailURL(), c.remote) << c.what;
}

// The thumbnail name is resolved against the film's folder, so cover.jpg becomes
// /films/海边的一天/cover.jpg. Remote text that is empty or no URL has to give no value at all; an
// optional holding an empty QUrl would fail the comparison.
INSTANTIATE_TEST_SUITE_P(, SubtitleJob, ::testing::Values(
    JobCase{"covers", QString("cover.jpg"), QString("https://img.example.com/a.jpg"),
            QUrl::fromLocalFile("/films/海边的一天/cover.jpg"), QUrl("https://img.example.com/a.jpg")},
    JobCase{"no covers", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    JobCase{"remote text that is no URL", std::nullopt, QString("not a url"), std::nullopt, std::nullopt},
    JobCase{"empty remote text", std::nullopt, QString(""), std::nullopt, std::nullopt}));

struct ProviderCase {
    const char *what;
    QList<LLMProviderID> enabled;
    std::optional<LLMProviderID> active;
    QList<LLMProviderID> ordered;
};

class ProviderMenu : public ::testing::TestWithParam<ProviderCase> {};

TEST_P(ProviderMenu, PutsTheActiveProviderFirst)
{
    const ProviderCase &c = GetParam();
    EXPECT_EQ(providersActiveFirst(c.enabled, c.active), c.ordered) << c.what;
}

using P = LLMProviderID;
// The active provider moves to the front and the rest keep their order: OpenAI, DeepSeek, Qwen
// with DeepSeek active gives DeepSeek, OpenAI, Qwen. An active provider that is not enabled is not
// added, even to an empty list.
INSTANTIATE_TEST_SUITE_P(, ProviderMenu, ::testing::Values(
    ProviderCase{"active in the middle", {P::OpenAI, P::DeepSeek, P::Qwen}, P::DeepSeek, {P::DeepSeek, P::OpenAI, P::Qwen}},
    ProviderCase{"active not enabled", {P::OpenAI, P::Qwen}, P::DeepSeek, {P::OpenAI, P::Qwen}},
    ProviderCase{"no active", {P::Qwen, P::OpenAI}, std::nullopt, {P::Qwen, P::OpenAI}},
    ProviderCase{"nothing enabled", {}, P::OpenAI, {}}));

} // namespace
