/*
 * Runs a filter list fetcher against a local HTTP server and checks the joined list file, the
 * saved-state file, the reported statuses and the requests the server logged. The fixture builds a
 * new folder and a fetcher with no saved lists for each test; a test then sets routes, awaits a
 * fetch and reads the results back from disk and memory. Conditional tests depend on order: a
 * plain fetch must come first to store validators, and the logs are cleared before the fetch under
 * test. Two tests at the end need no server and check the list header rule and the saved-state
 * encoding directly.
 */
#include "blocker/BlockerErrors.h"
#include "blocker/FilterListFetcher.h"
#include "common/FileSystemError.h"
#include "process/DownloadErrors.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pelko;
using pelko::test::HttpRequest;
using pelko::test::HttpResponse;
using pelko::test::LoopbackServer;

namespace {

// Both texts pass the header check by different marks, the bracket line or the title line. Each
// ends in a newline, so the extra newline put after every source shows up as a blank line in the
// joined file.
const QByteArray headerA = "[Adblock Plus 2.0]\n! Title: A\n||a.example^\n";
const QByteArray headerB = "! Title: B\n##.b\n";

// The marker text for an unreadable file keeps a missing file distinct from an empty one, which
// matters where an empty list is expected.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Answers 304 when the request's If-None-Match names the current ETag.
LoopbackServer::Handler conditional(QByteArray body, QByteArray etag, QByteArray lastModified = {})
{
    // The values are captured by copy because the handler runs later, when this function's
    // parameters are gone.
    return [body, etag, lastModified](const HttpRequest &request) {
        // The empty check comes first because a request without the header reads as empty too;
        // without it, a route with no ETag would answer 304 to a plain download.
        if (!etag.isEmpty() && request.header("if-none-match") == etag)
            return HttpResponse::text(304, {});
        HttpResponse response = HttpResponse::text(200, body);
        if (!etag.isEmpty())
            response.withHeader("ETag", etag);
        if (!lastModified.isEmpty())
            response.withHeader("Last-Modified", lastModified);
        return response;
    };
}

class FilterListFetch : public ::testing::Test {
protected:
    // Statuses are appended in the order they arrive, so tests can index them as a sequence. A
    // test that replaces the fetcher loses this handler and can no longer check statuses.
    void SetUp() override
    {
        folder = test::TestEnvironment::makeFolder(QStringLiteral("FilterLists"));
        fetcher = std::make_unique<FilterListFetcher>(folder, SavedLists{});
        fetcher->setStatusHandler([this](const QString &id, const FilterListStatus &status) {
            statuses.append({id, status});
        });
    }

    // Waits for the task and passes its result on: true when a list was written, false when a
    // conditional fetch found nothing changed. Errors from the task come out as exceptions.
    bool fetch(const QString &id, const QList<QUrl> &sources, bool conditional)
    {
        return test::await(fetcher->fetch(id, sources, conditional));
    }

    // Runs a fetch that must fail and returns the error kind; -1 for another error.
    int failingFetch(const QList<QUrl> &sources, bool conditional = false)
    {
        try {
            fetch(QStringLiteral("ads"), sources, conditional);
        } catch (const BlockerDownloadError &error) {
            return int(error.kind());
        } catch (...) {
            return -1;
        }
        // ADD_FAILURE marks the test as failed but carries on, so the helper can still return a
        // number; FAIL would not compile in a function that returns int.
        ADD_FAILURE() << "the fetch succeeded";
        return -2;
    }

    QString listFile() const { return fetcher->listFilePath(QStringLiteral("ads")); }
    QString savedFile() const { return QDir(folder).filePath(QStringLiteral("lists.json")); }

    // Declared before the fetcher and therefore destroyed after it, so the server outlives the
    // object that sends it requests.
    LoopbackServer server;
    QString folder;
    std::unique_ptr<FilterListFetcher> fetcher;
    QList<std::pair<QString, FilterListStatus>> statuses;
};

TEST_F(FilterListFetch, TwoSourcesAreJoinedWithProgressAndSavedWithTheirValidators)
{
    server.route("/a.txt", conditional(headerA, "\"a1\"", "Tue, 01 Dec 2026 10:00:00 GMT"));
    server.route("/b.txt", conditional(headerB, {}, {}));
    const QList<QUrl> sources{server.url("/a.txt"), server.url("/b.txt")};
    EXPECT_TRUE(fetch("ads", sources, false));

    EXPECT_EQ(readFile(listFile()), headerA + "\n" + headerB + "\n");
    ASSERT_EQ(statuses.size(), 4);
    // Progress is 0.99 times the share of finished sources: 0.99 * 1/2 = 0.495 after the first and
    // 0.99 after the second. The last step is the ready state, which carries the same date as the
    // saved entry.
    EXPECT_EQ(statuses[0].second, FilterListStatus::downloading(0));
    EXPECT_DOUBLE_EQ(statuses[1].second.fraction, 0.495);
    EXPECT_DOUBLE_EQ(statuses[2].second.fraction, 0.99);
    EXPECT_EQ(statuses[3].second.kind, FilterListStatus::Kind::Ready);

    const FilterListSaved &saved = fetcher->saved().value("ads");
    EXPECT_EQ(statuses[3].second.date, saved.downloaded);
    EXPECT_EQ(saved.sources, (QStringList{sources[0].toString(), sources[1].toString()}));
    ASSERT_TRUE(saved.validators.has_value());
    // Validators are keyed by the full URL text, and the ETag keeps its quotes so that it can be
    // sent back unchanged.
    EXPECT_EQ(saved.validators->value(sources[0].toString()),
              (FilterListValidator{"\"a1\"", "Tue, 01 Dec 2026 10:00:00 GMT"}));
    EXPECT_EQ(saved.validators->value(sources[1].toString()), FilterListValidator{});
    const std::optional<SavedLists> reread = SavedListsFile::decode(readFile(savedFile()));
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(reread->value("ads").validators, saved.validators);
    // The file holds the date as a decimal number of seconds, so reading it back may differ from
    // the date in memory by a rounding of one millisecond.
    EXPECT_LE(std::abs(reread->value("ads").downloaded.msecsTo(saved.downloaded)), 1);
}

TEST_F(FilterListFetch, ConditionalFetchAsksEveryValidatorAndDownloadsOnlyAfterAChange)
{
    server.route("/a.txt", conditional(headerA, "\"a1\"", "Tue, 01 Dec 2026 10:00:00 GMT"));
    server.route("/b.txt", conditional(headerB, "\"b1\""));
    const QList<QUrl> sources{server.url("/a.txt"), server.url("/b.txt")};
    // Stores the list and its validators; the snapshots and the two clears after it make the later
    // checks cover the conditional fetch alone.
    fetch("ads", sources, false);
    const QByteArray listBefore = readFile(listFile());
    const QByteArray savedBefore = readFile(savedFile());
    const FilterListSaved entryBefore = fetcher->saved().value("ads");
    statuses.clear();
    server.clearLog();

    EXPECT_FALSE(fetch("ads", sources, true));
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_EQ(readFile(listFile()), listBefore);
    EXPECT_EQ(readFile(savedFile()), savedBefore);
    // The entry includes its download date, so a check that finds no change must not move that
    // date forward.
    EXPECT_EQ(fetcher->saved().value("ads"), entryBefore);
    const QList<HttpRequest> asked = server.requestsTo("/a.txt");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].header("if-none-match"), "\"a1\"");
    EXPECT_EQ(asked[0].header("if-modified-since"), "Tue, 01 Dec 2026 10:00:00 GMT");
    EXPECT_EQ(asked[0].header("user-agent"), "Pelko");

    // The saved validator still says b1, so this route now answers 200. One changed source is
    // enough to download every source again, including the unchanged one.
    server.route("/b.txt", conditional("! Title: B\n##.b2\n", "\"b2\""));
    server.clearLog();
    EXPECT_TRUE(fetch("ads", sources, true));
    EXPECT_EQ(readFile(listFile()), headerA + "\n! Title: B\n##.b2\n\n");
    ASSERT_EQ(statuses.size(), 1); // straight to ready, never downloading
    EXPECT_EQ(statuses[0].second.kind, FilterListStatus::Kind::Ready);
    // The unchanged source is asked twice, first with its validator and then for the body. The
    // last request must be unconditional, since a 304 there would bring no text to join.
    const QList<HttpRequest> again = server.requestsTo("/a.txt");
    ASSERT_FALSE(again.isEmpty());
    EXPECT_TRUE(again.last().header("if-none-match").isEmpty()); // the download sends no validator
}

TEST_F(FilterListFetch, ConditionalFetchWithoutUsableValidatorsDownloadsOrStops)
{
    server.route("/a.txt", conditional(headerA, {}));
    const QList<QUrl> sources{server.url("/a.txt")};
    // No saved entry: a full download, without a downloading state.
    EXPECT_TRUE(fetch("ads", sources, true));
    ASSERT_EQ(statuses.size(), 1);
    EXPECT_EQ(statuses[0].second.kind, FilterListStatus::Kind::Ready);
    // A validator with neither field asks without conditions and downloads every time.
    server.clearLog();
    EXPECT_TRUE(fetch("ads", sources, true));
    // With no ETag or date to send, the check gets a plain 200, which counts as a change, and the
    // download follows: two requests.
    EXPECT_EQ(server.requestsTo("/a.txt").size(), 2);
    EXPECT_FALSE(server.requestsTo("/a.txt")[0].headers.contains("if-none-match"));
    EXPECT_FALSE(server.requestsTo("/a.txt")[0].headers.contains("if-modified-since"));
    // Other sources than the saved ones: a full download.
    statuses.clear();
    server.route("/b.txt", conditional(headerB, {}));
    EXPECT_TRUE(fetch("ads", {server.url("/b.txt")}, true));
    EXPECT_EQ(statuses.size(), 1);

    // Validator keys that make no URL are skipped; with nothing left to ask, nothing changed.
    SavedLists saved;
    // The saved sources equal the requested ones, so the fetch takes the validator path instead of
    // downloading because the sources differ. Neither key can be asked.
    saved.insert("ads", FilterListSaved{QDateTime::currentDateTimeUtc(), QStringList{sources[0].toString()},
                                        QMap<QString, FilterListValidator>{{"not a url", {}}, {"", {}}}});
    fetcher = std::make_unique<FilterListFetcher>(folder, saved);
    server.clearLog();
    EXPECT_FALSE(fetch("ads", sources, true));
    EXPECT_TRUE(server.requests().isEmpty());
}

// Stores a good list first, then lets each bad reply try to replace it; both files must stay the
// same byte for byte.
TEST_F(FilterListFetch, RefusedRepliesLeaveTheOldListAndEntry)
{
    server.route("/a.txt", HttpResponse::text(200, headerA));
    fetch("ads", {server.url("/a.txt")}, false);
    const QByteArray listBefore = readFile(listFile());
    const QByteArray savedBefore = readFile(savedFile());

    using Kind = BlockerDownloadError::Kind;
    // The status is judged before the body: a 404 with a valid title line and a 500 with no body
    // both count as bad responses, not as parse errors. The 600 spaces push the title past the
    // part searched for a header. A 304 is refused here because the request set no condition.
    const std::pair<HttpResponse, Kind> cases[] = {
        {HttpResponse::text(200, "<!doctype html><title>Error</title>", "text/html"), Kind::CannotParseResponse},
        {HttpResponse::text(200, QByteArray(600, ' ') + "! Title: late\n"), Kind::CannotParseResponse},
        {HttpResponse::text(200, {}), Kind::CannotParseResponse},
        {HttpResponse::text(404, "! Title: not found"), Kind::BadServerResponse},
        {HttpResponse::text(500, {}), Kind::BadServerResponse},
        {HttpResponse::text(304, {}), Kind::BadServerResponse},
    };
    for (const auto &[response, kind] : cases) {
        server.route("/a.txt", response);
        EXPECT_EQ(failingFetch({server.url("/a.txt")}), int(kind)) << response.status;
        EXPECT_EQ(readFile(listFile()), listBefore);
        EXPECT_EQ(readFile(savedFile()), savedBefore);
    }
}

// The cap holds for a source and for an included file alike: huge.txt has 43 + 5000 bytes and
// big.txt has 5000, both over 4096. The small source that includes big.txt fails with it, and no
// list file is left.
TEST_F(FilterListFetch, BodiesOverTheCapAreRefused)
{
    fetcher->setLimits({.maximumBodyBytes = 4096});
    server.route("/a.txt", HttpResponse::text(200, headerA + "!#include big.txt\n"));
    server.route("/big.txt", HttpResponse::text(200, QByteArray(5000, 'x')));
    server.route("/huge.txt", HttpResponse::text(200, headerA + QByteArray(5000, 'x')));
    EXPECT_EQ(failingFetch({server.url("/huge.txt")}), int(BlockerDownloadError::Kind::TooLarge));
    EXPECT_EQ(failingFetch({server.url("/a.txt")}), int(BlockerDownloadError::Kind::TooLarge));
    EXPECT_FALSE(QFile::exists(listFile()));
}

TEST_F(FilterListFetch, IncludesOnTheSameOriginReplaceTheirLines)
{
    LoopbackServer other;
    other.route("/x.txt", HttpResponse::text(200, "||other.example^"));
    const QByteArray otherPort = other.url("/x.txt").toString().toUtf8();
    const QByteArray localhost = "http://localhost:" + QByteArray::number(server.port()) + "/dir/sub.txt";
    server.route("/dir/list.txt",
                 HttpResponse::text(200, "! Title: L\r\n!#include sub.txt\r\n!#include " + otherPort + "\n!#include " +
                                             localhost + "\n!#include ../top.txt\n!#include gone.txt\n||end^"));
    server.route("/dir/sub.txt", conditional("||sub.example^", "\"s1\""));
    server.route("/top.txt", HttpResponse::text(200, "##.top"));
    server.route("/dir/gone.txt", HttpResponse::text(304, {}));
    EXPECT_TRUE(fetch("ads", {server.url("/dir/list.txt")}, false));

    // An included body takes the place of its line and gets a newline if it lacks one, while
    // untouched lines keep their own ending, here the first \r\n. The 304 for gone.txt removes its
    // line without leaving a blank one.
    EXPECT_EQ(readFile(listFile()), "! Title: L\r\n||sub.example^\n!#include " + otherPort + "\n!#include " + localhost +
                                        "\n##.top\n||end^\n");
    EXPECT_TRUE(other.requests().isEmpty());
    const auto validators = *fetcher->saved().value("ads").validators;
    // Included files get validators of their own beside the source, even top.txt, which sent
    // neither header. The file that answered 304 gets none.
    EXPECT_EQ(validators.value(server.url("/dir/sub.txt").toString()).etag, "\"s1\"");
    EXPECT_TRUE(validators.contains(server.url("/top.txt").toString()));
    EXPECT_FALSE(validators.contains(server.url("/dir/gone.txt").toString()));
}

TEST_F(FilterListFetch, IncludesStopAtThreeLevelsAndEachFileIsFetchedOnce)
{
    server.route("/list.txt", HttpResponse::text(200, "! Title: chain\n!#include c1.txt\n!#include self.txt\n!#include c1.txt"));
    server.route("/c1.txt", HttpResponse::text(200, "one\n!#include c2.txt"));
    server.route("/c2.txt", HttpResponse::text(200, "two\n!#include c3.txt"));
    server.route("/c3.txt", HttpResponse::text(200, "three\n!#include c4.txt"));
    server.route("/self.txt", HttpResponse::text(200, "me\n!#include self.txt\n!#include list.txt"));
    EXPECT_TRUE(fetch("ads", {server.url("/list.txt")}, false));
    // c1, c2 and c3 are levels one to three, so the c4 line is kept as text. A line naming a file
    // already fetched is dropped instead: the second c1, self inside itself, and the source list
    // inside self.
    EXPECT_EQ(readFile(listFile()), "! Title: chain\none\ntwo\nthree\n!#include c4.txt\nme\n");
    EXPECT_TRUE(server.requestsTo("/c4.txt").isEmpty());
    EXPECT_EQ(server.requestsTo("/self.txt").size(), 1);
    EXPECT_EQ(server.requestsTo("/c1.txt").size(), 1);
    EXPECT_EQ(server.requestsTo("/list.txt").size(), 1);
}

// The limit counts fetched includes, not lines: the first two are replaced and the third stays as
// written. Each body is its own file name without the slash, so the output shows which were
// fetched.
TEST_F(FilterListFetch, ABoundedNumberOfIncludesIsFetched)
{
    fetcher->setLimits({.maximumIncludes = 2});
    server.route("/list.txt", HttpResponse::text(200, "! Title: many\n!#include 1.txt\n!#include 2.txt\n!#include 3.txt"));
    for (const char *name : {"/1.txt", "/2.txt", "/3.txt"})
        server.route(name, HttpResponse::text(200, QByteArray(name).mid(1)));
    EXPECT_TRUE(fetch("ads", {server.url("/list.txt")}, false));
    EXPECT_EQ(readFile(listFile()), "! Title: many\n1.txt\n2.txt\n!#include 3.txt\n");
}

TEST_F(FilterListFetch, AnIncludeThatFailsFailsTheFetch)
{
    server.route("/list.txt", HttpResponse::text(200, "! Title: x\n!#include missing.txt"));
    EXPECT_EQ(failingFetch({server.url("/list.txt")}), int(BlockerDownloadError::Kind::BadServerResponse));
    EXPECT_FALSE(QFile::exists(listFile()));
    // The source itself arrived, yet no progress step followed: a source counts as finished only
    // once its includes are in. A failure adds no status of its own.
    EXPECT_TRUE(statuses.size() == 1 && statuses[0].second == FilterListStatus::downloading(0));
}

TEST_F(FilterListFetch, InvalidUtf8BecomesReplacementCharacters)
{
    // The literal is split before the b because a hex escape takes in every hex digit that
    // follows, and b is one.
    server.route("/a.txt", HttpResponse::text(200, "! Title: x\n##.a\xFF\xFE" "b\n"));
    EXPECT_TRUE(fetch("ads", {server.url("/a.txt")}, false));
    const QString text = QString::fromUtf8(readFile(listFile()));
    EXPECT_TRUE(text.contains(QStringLiteral("##.a\uFFFD")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("b\n\n")));
}

// Joining nothing still writes a file. Sources and validators are saved as present but empty,
// which differs from the unset values an entry may also hold.
TEST_F(FilterListFetch, AListWithoutSourcesIsAnEmptyFile)
{
    EXPECT_TRUE(fetch("ads", {}, false));
    EXPECT_EQ(readFile(listFile()), QByteArray());
    EXPECT_EQ(fetcher->saved().value("ads").sources, QStringList{});
    EXPECT_EQ(fetcher->saved().value("ads").validators, (QMap<QString, FilterListValidator>{}));
    EXPECT_EQ(statuses.last().second.kind, FilterListStatus::Kind::Ready);
}

// A failed write of the saved state is tolerated: the list is on disk and the entry is kept in
// memory, so the fetch still reports success.
TEST_F(FilterListFetch, AnUnwritableSavedStateStillEndsReady)
{
    ASSERT_TRUE(QDir().mkpath(savedFile())); // a folder where the file would go
    server.route("/a.txt", HttpResponse::text(200, headerA));
    EXPECT_TRUE(fetch("ads", {server.url("/a.txt")}, false));
    EXPECT_EQ(statuses.last().second.kind, FilterListStatus::Kind::Ready);
    EXPECT_TRUE(fetcher->saved().contains("ads"));
}

// Unlike the saved state, the list file must be written. Its error reaches the caller, and the
// entry is not recorded, so no entry claims a list that was never stored.
TEST_F(FilterListFetch, AnUnwritableListFileFailsTheFetch)
{
    ASSERT_TRUE(QDir().mkpath(listFile()));
    server.route("/a.txt", HttpResponse::text(200, headerA));
    EXPECT_THROW(fetch("ads", {server.url("/a.txt")}, false), FileSystemError);
    EXPECT_FALSE(fetcher->saved().contains("ads"));
}

TEST_F(FilterListFetch, ATransferFailureFailsTheFetch)
{
    QUrl closed = server.url("/a.txt");
    {
        // The inner server exists only to provide a port that is closed once the block ends. The
        // connection then fails before any HTTP reply, which gives a network error and not a
        // download error.
        LoopbackServer gone;
        closed = gone.url("/a.txt");
    }
    EXPECT_THROW(fetch("ads", {closed}, false), NetworkError);
}

TEST_F(FilterListFetch, CancellingStopsTheRequestAndWritesNothing)
{
    HttpResponse slow = HttpResponse::text(200, headerA);
    slow.delayMs = 10000;
    server.route("/a.txt", slow);
    CancelSource cancel;
    // The cancel comes after 50 ms, long before the 10-second reply, while the await below is
    // running. The fixture's own fetch helper takes no token, so the fetcher is called directly.
    QTimer::singleShot(50, [&cancel] { cancel.cancel(); });
    EXPECT_THROW(test::await(fetcher->fetch("ads", {server.url("/a.txt")}, false, cancel.token())), CancelledError);
    EXPECT_FALSE(QFile::exists(listFile()));
    EXPECT_FALSE(fetcher->saved().contains("ads"));
}

// The title mark may stand anywhere in the window but must fit in it whole. After 400 bytes it
// ends at byte 408; after 505 bytes its eight characters end at 513, one too far. Case matters,
// and a space before the bracket is refused.
TEST(HeaderCheck, LooksAtTheFirst512Bytes)
{
    EXPECT_TRUE(FilterListFetcher::looksLikeFilterList("[Adblock Plus 2.0]"));
    EXPECT_TRUE(FilterListFetcher::looksLikeFilterList(QByteArray(400, '!') + "! Title: x"));
    EXPECT_FALSE(FilterListFetcher::looksLikeFilterList(QByteArray(505, '!') + "! Title: x"));
    EXPECT_FALSE(FilterListFetcher::looksLikeFilterList(" [Adblock"));
    EXPECT_FALSE(FilterListFetcher::looksLikeFilterList("! title: x"));
    EXPECT_FALSE(FilterListFetcher::looksLikeFilterList(""));
}

TEST(SavedState, ReadsBackWhatItWritesAndRefusesOtherForms)
{
    SavedLists saved;
    // A quarter of a second has an exact binary form, so both the date and the number in the JSON
    // text can be compared for equality.
    saved.insert("cookies", FilterListSaved{SavedListsFile::dateFromReferenceSeconds(819936000.25),
                                            QStringList{"https://lists.example/c.txt"},
                                            QMap<QString, FilterListValidator>{{"https://lists.example/c.txt", {"\"e\"", std::nullopt}}}});
    // Unset sources and validators must come back unset, not as empty containers.
    saved.insert("old", FilterListSaved{SavedListsFile::dateFromReferenceSeconds(0), std::nullopt, std::nullopt});
    const QByteArray bytes = SavedListsFile::encode(saved);
    EXPECT_EQ(SavedListsFile::decode(bytes), saved);
    EXPECT_TRUE(bytes.contains("\"downloaded\":819936000.25"));
    EXPECT_EQ(SavedListsFile::dateFromReferenceSeconds(0), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    // One wrong value refuses the whole state instead of dropping its entry. In order: a root that
    // is no object, a missing date, a date as text, a source that is no string, an ETag that is no
    // string, and text that is no JSON.
    for (const char *bad : {"[]", "{\"a\":{}}", "{\"a\":{\"downloaded\":\"x\"}}", "{\"a\":{\"downloaded\":1,\"sources\":[1]}}",
                            "{\"a\":{\"downloaded\":1,\"validators\":{\"u\":{\"etag\":2}}}}", "not json"})
        EXPECT_EQ(SavedListsFile::decode(bad), std::nullopt) << bad;
    // A folder without a saved-state file is a normal start and reads as no lists.
    EXPECT_TRUE(SavedListsFile::read(test::TestEnvironment::makeFolder("empty")).isEmpty());
}

} // namespace
