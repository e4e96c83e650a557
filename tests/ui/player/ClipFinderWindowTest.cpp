// The studio's clip finder in a real player window under X, against a loopback LLM server: it
// follows the AI settings while the window is open, says how much of a long transcript it
// sends, and offers "反馈" on a failure and on an empty result; and the studio at the window's
// smallest size.
#include "ClipFinderBarModel.h"
#include "FilmWindowSetup.h"
#include "PlayerWindowModel.h"
#include "WindowRouter.h"
#include "player/ClipFrameLoader.h"
#include "library/LibraryService.h"
#include "platform/KeychainStore.h"
#include "settings/AppSettings.h"
#include "settings/TranslationProviderSettings.h"
#include "settings/UserDefaults.h"
#include "shell/AppEnvironment.h"
#include "studio/StudioModel.h"
#include "studio/StudioViewModel.h"
#include "support/HandInput.h"
#include "support/LoopbackServer.h"
#include "support/MediaFixtures.h"
#include "support/ScreenshotHarness.h"
#include "support/SubtitleTrackFixtures.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

const QString completions = QStringLiteral("/v1/chat/completions");

HttpResponse chatReply(const QString &content)
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), content}};
    const QJsonObject body{{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}};
    return HttpResponse::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// The numbered transcript lines a request sent ("[12] 0:24 …").
qsizetype sentLines(const HttpRequest &request)
{
    const QJsonArray messages =
        QJsonDocument::fromJson(request.body).object().value(QStringLiteral("messages")).toArray();
    const QString user = messages.last().toObject().value(QStringLiteral("content")).toString();
    static const QRegularExpression numbered(QStringLiteral("^\\[\\d+\\] "), QRegularExpression::MultilineOption);
    return user.count(numbered);
}

class ClipFinderWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qputenv("PELKO_AUDIO_OUTPUT", "null"); }

    ClipFinderWindowTest()
    {
        environment.library().open(LibraryService::create(TestEnvironment::makeFolder("lib") + "/Films"));
        film = environment.library().createItem(QStringLiteral("长谈"));
        const QString video = MediaFixtures::make("clip-finder-window.mp4",
            {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=6", "-f", "lavfi", "-i",
             "sine=frequency=440:duration=6", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
             "-c:a", "aac", "-shortest"});
        QFile::copy(video, film->folderPath() + "/video.mp4");
        film->setVideoFileName(QString("video.mp4"));
        film->setDuration(6);
        prepareFilmWindows(engine, router, environment.viewObjects());
    }
    ~ClipFinderWindowTest() override
    {
        held.release(100);
        router.destroyAll();
    }

    // `count` lines of `text`, two seconds each.
    void giveTranscript(int count, const QString &text)
    {
        QList<SubtitleCue> cues;
        for (int i = 0; i < count; ++i)
            cues.append({i + 1, i * 2.0, i * 2.0 + 2, QStringLiteral("%1 %2").arg(i + 1).arg(text)});
        SubtitleTrack track{"zh", {}, true, SubtitleTrack::makeFileName("zh", {}), cues.size(), {}, {}, {}, {}, {}};
        ASSERT_TRUE(addSubtitleTrack(*film, track, cues));
        environment.library().save(film);
        lines = count;
    }

    // What the settings page does when the user switches DeepSeek on and fills it in.
    void switchProviderOn()
    {
        connectDeepSeek(environment.settings(), server.url(QStringLiteral("/v1")));
    }

    // Opens the film's window, waits for its transcript and switches to the studio with Ctrl+2.
    void openStudio(QSize size = {1280, 800})
    {
        window = router.openPlayer(film->id());
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->resize(size);
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        vm = window->findChild<PlayerWindowModel *>();
        ASSERT_TRUE(vm);
        ASSERT_TRUE(screen.attach(window));
        ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && vm->player()->transcript().size() == lines; }, 15000));
        QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
        ASSERT_TRUE(screen.waitUntil([&] { return shown(QStringLiteral("studioInspector")); }));
        ASSERT_TRUE(vm->studio());
    }

    bool shown(const QString &name) const
    {
        QQuickItem *item = screen.find(name);
        return item && item->isVisible();
    }
    QString textOf(const QString &name) const
    {
        QQuickItem *item = screen.find(name);
        return item ? item->property("text").toString() : QString();
    }
    StudioModel &studio() { return vm->studio()->model(); }
    void waitUntilIdle()
    {
        ASSERT_TRUE(screen.waitUntil([&] { return !studio().isSuggesting(); }, 15000));
    }

    // The "反馈" link of the bar's message line, clicked; the form it opens.
    QObject *openReport()
    {
        QQuickItem *report = screen.find(QStringLiteral("clipFinderReport"));
        if (!report || !report->isVisible())
            return nullptr;
        QQuickItem *link = nullptr;
        for (QQuickItem *child : report->childItems()) {
            if (child->property("title").toString() == QStringLiteral("反馈"))
                link = child;
        }
        if (!link || !link->isVisible() || !handClick(link))
            return nullptr;
        if (!screen.waitUntil([&] { return shown(QStringLiteral("feedbackPopover")); }))
            return nullptr;
        return screen.find(QStringLiteral("feedbackPopover"))->property("form").value<QObject *>();
    }

    LoopbackServer server;
    QSemaphore held;
    UserDefaults defaults{TestEnvironment::makeFolder("defaults") + "/settings.json"};
    InMemoryKeychain keychain;
    AppEnvironment environment{defaults, keychain};
    QQmlApplicationEngine engine;
    WindowRouter router{engine};
    MediaItem::Ptr film;
    qsizetype lines = 0;
    QQuickWindow *window = nullptr;
    PlayerWindowModel *vm = nullptr;
    ScreenshotHarness screen;
};

// Opened with no AI service, the bar asks for one; switched on in the settings while the window
// is open, it offers the search at once and the search reaches the service; switched off, the
// bar asks again instead of offering a search that sends nothing.
TEST_F(ClipFinderWindowTest, TheBarFollowsTheProviderSettingsWhileTheWindowIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(giveTranscript(6, QStringLiteral("一句")));
    server.route(completions, chatReply(QStringLiteral(R"({"clips": [{"title": "开场", "first": 0, "last": 2}]})")));
    ASSERT_NO_FATAL_FAILURE(openStudio());
    ASSERT_TRUE(screen.waitUntil([&] { return shown(QStringLiteral("clipFinderSettings")); }));
    EXPECT_FALSE(shown(QStringLiteral("clipFinderFind")));

    switchProviderOn();
    ASSERT_TRUE(screen.waitUntil([&] { return shown(QStringLiteral("clipFinderFind")); }))
        << "the bar kept asking for a service that is there";
    EXPECT_FALSE(shown(QStringLiteral("clipFinderSettings")));
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(screen, QStringLiteral("clipFinderFind")));
    ASSERT_TRUE(screen.waitUntil([&] { return film->clipSuggestions().size() == 1; }, 15000));
    EXPECT_EQ(server.requestsTo(completions).size(), 1);

    // With the service gone again the compact row with its re-run gives way to the prompt.
    ASSERT_TRUE(screen.waitUntil([&] { return shown(QStringLiteral("clipFinderRerun")); }));
    environment.settings().providers()->setProviderEnabled(false, LLMProviderID::DeepSeek);
    ASSERT_TRUE(screen.waitUntil([&] { return shown(QStringLiteral("clipFinderSettings")); }))
        << "a stale search stayed on offer";
    EXPECT_FALSE(shown(QStringLiteral("clipFinderRerun")));
    EXPECT_FALSE(shown(QStringLiteral("clipFinderFind")));
}

// A transcript longer than one request holds: the bar counts the lines that go out, not those
// of the film, and says that only the start was sent, during the request and after it.
TEST_F(ClipFinderWindowTest, ALongTranscriptSaysHowMuchWasSent)
{
    ASSERT_NO_FATAL_FAILURE(giveTranscript(1500, QString(90, QChar(u'话'))));
    switchProviderOn();
    server.route(completions, [this](const HttpRequest &) {
        held.acquire();
        return chatReply(QStringLiteral(R"({"clips": []})"));
    });
    ASSERT_NO_FATAL_FAILURE(openStudio());
    ASSERT_TRUE(screen.waitUntil([&] { return shown(QStringLiteral("clipFinderFind")); }));
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(screen, QStringLiteral("clipFinderFind")));
    ASSERT_TRUE(screen.waitUntil([&] { return server.requestsTo(completions).size() == 1; }, 15000));
    const qsizetype sent = sentLines(server.requestsTo(completions)[0]);
    ASSERT_GT(sent, 100);
    ASSERT_LT(sent, 1500);

    ASSERT_TRUE(screen.waitUntil([&] { return shown(QStringLiteral("clipFinderNotice")); }));
    EXPECT_EQ(textOf(QStringLiteral("clipFinderStatus")), QStringLiteral("正在读 %1 句字幕…").arg(sent));
    EXPECT_TRUE(textOf(QStringLiteral("clipFinderNotice")).startsWith(QStringLiteral("字幕较长，只发送了前 %1 句").arg(sent)))
        << textOf(QStringLiteral("clipFinderNotice")).toStdString();
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("long-running"));

    held.release();
    ASSERT_NO_FATAL_FAILURE(waitUntilIdle());
    ASSERT_TRUE(screen.waitUntil([&] { return shown(QStringLiteral("clipFinderReport")); }));
    EXPECT_TRUE(shown(QStringLiteral("clipFinderNotice"))) << "the suggestions come from the start only";
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("long-done"));
}

// A failed request and an empty result each carry "反馈"; it opens the form about that outcome.
TEST_F(ClipFinderWindowTest, AFailureAndAnEmptyResultOfferFeedback)
{
    ASSERT_NO_FATAL_FAILURE(giveTranscript(6, QStringLiteral("一句")));
    switchProviderOn();
    struct Outcome {
        HttpResponse reply;
        QString source;
        QString line;
    };
    const QList<Outcome> outcomes{
        {HttpResponse::text(500, "服务暂时不可用"), QStringLiteral("clips_failed"), {}},
        {chatReply(QStringLiteral(R"({"clips": []})")), QStringLiteral("clips_empty"), QStringLiteral("没有找到合适的片段")},
    };
    ASSERT_NO_FATAL_FAILURE(openStudio());
    for (const Outcome &outcome : outcomes) {
        SCOPED_TRACE(outcome.source.toStdString());
        server.route(completions, outcome.reply);
        ASSERT_TRUE(screen.waitUntil([&] { return shown(QStringLiteral("clipFinderFind")); }));
        ASSERT_TRUE(screen.settle());
        const qsizetype asked = server.requestsTo(completions).size();
        ASSERT_TRUE(handClick(screen, QStringLiteral("clipFinderFind")));
        ASSERT_TRUE(screen.waitUntil([&] { return server.requestsTo(completions).size() == asked + 1; }));
        ASSERT_NO_FATAL_FAILURE(waitUntilIdle());
        ASSERT_TRUE(screen.waitUntil([&] { return shown(QStringLiteral("clipFinderReport")); }));
        ASSERT_TRUE(screen.settle());
        screen.grab(outcome.source);
        QObject *form = openReport();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->property("source").toString(), outcome.source);
        const QStringList attached = form->property("attachmentLines").toStringList();
        EXPECT_TRUE(attached.join(u'\n').contains(QStringLiteral("AI 找片段 · DeepSeek · ")))
            << attached.join(u'|').toStdString();
        if (!outcome.line.isEmpty())
            EXPECT_TRUE(attached.contains(outcome.line)) << attached.join(u'|').toStdString();
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(screen.waitUntil([&] { return !shown(QStringLiteral("feedbackPopover")); }));
    }
}

// At the film window's smallest size the studio makes the window grow to what it needs; there
// the transport's parts keep apart, with marks set too, and the clip finder shows whole. The
// watch layout gives the small size back.
TEST_F(ClipFinderWindowTest, TheStudioGrowsTheSmallestWindowToALayoutThatFits)
{
    ASSERT_NO_FATAL_FAILURE(giveTranscript(6, QStringLiteral("一句")));
    switchProviderOn();
    window = router.openPlayer(film->id());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->resize(760, 320);
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return window->size() == QSize(760, 320); }));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    vm = window->findChild<PlayerWindowModel *>();
    ASSERT_TRUE(vm);
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && vm->player()->transcript().size() == lines; }, 15000));
    QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(screen.waitUntil([&] { return shown(QStringLiteral("studioInspector")); }));
    ASSERT_TRUE(screen.waitUntil([&] { return window->width() >= 960 && window->height() >= 600; }))
        << window->width() << "x" << window->height() << ", at least " << window->minimumWidth() << "x"
        << window->minimumHeight();
    // Marks at 1 s and 3 s: both badges in the bar.
    PlayerModel *player = vm->player();
    player->seek(1);
    ASSERT_TRUE(screen.waitUntil([&] { return std::abs(player->currentTime() - 1) < 0.05; }));
    QTest::keyClick(window, Qt::Key_I);
    player->seek(3);
    ASSERT_TRUE(screen.waitUntil([&] { return std::abs(player->currentTime() - 3) < 0.05; }));
    QTest::keyClick(window, Qt::Key_O);
    ASSERT_TRUE(screen.waitUntil([&] { return shown(QStringLiteral("outBadge")); }));
    // There and at the sizes people use, nothing of the transport overlaps and the clip
    // finder stands whole in the inspector above the window's bottom edge.
    const auto laidOut = [&](const QString &name) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(ScreenshotHarness::drawFrames(window, 3));
        ASSERT_TRUE(screen.settle());
        screen.grab(name);
        const QRectF transport = screen.sceneRect(QStringLiteral("studioTransport"));
        const QRectF timecode = screen.sceneRect(QStringLiteral("studioTimecode"));
        const QRectF centre = screen.sceneRect(QStringLiteral("studioStepBack"))
                                  .united(screen.sceneRect(QStringLiteral("studioStepForward")));
        const QRectF marks =
            screen.sceneRect(QStringLiteral("inBadge")).united(screen.sceneRect(QStringLiteral("outBadge")));
        EXPECT_TRUE(transport.contains(timecode) && transport.contains(centre) && transport.contains(marks));
        EXPECT_LT(timecode.right(), centre.left());
        EXPECT_LT(centre.right(), marks.left());
        const QRectF inspector = screen.sceneRect(QStringLiteral("studioInspector"));
        const QRectF find = screen.sceneRect(QStringLiteral("clipFinderFind"));
        EXPECT_TRUE(inspector.contains(find));
        EXPECT_LE(find.bottom(), window->height());
        EXPECT_GT(screen.sceneRect(QStringLiteral("studioPicture")).height(), 60);
    };
    laidOut(QStringLiteral("smallest"));
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        window->resize(size);
        ASSERT_TRUE(screen.waitUntil([&] { return window->size() == size; }));
        laidOut(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
    }
    EXPECT_TRUE(screen.find(QStringLiteral("inBadge"))->property("showsTimecode").toBool())
        << "a wide viewer has room for the timecodes";

    QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(screen.waitUntil([&] { return window->minimumSize() == QSize(760, 320); }));
}

// The frame loaders of the views under an item (QML parents them to their items).
QList<ClipFrameLoader *> loadersUnder(QQuickItem *item)
{
    QList<ClipFrameLoader *> found = item->findChildren<ClipFrameLoader *>(Qt::FindDirectChildrenOnly);
    for (QQuickItem *child : item->childItems())
        found += loadersUnder(child);
    return found;
}

// A film that an old reply left with hundreds of suggestions: the watch window's highlights
// tab decodes the covers of the rows in sight and near it, and more as it scrolls.
TEST_F(ClipFinderWindowTest, TheHighlightsTabDecodesTheCoversOfTheRowsNearSight)
{
    ASSERT_NO_FATAL_FAILURE(giveTranscript(6, QStringLiteral("一句")));
    QList<ClipSuggestion> many;
    for (int i = 0; i < 300; ++i)
        many.append(ClipSuggestion{QUuid::createUuid(), i + 1, QStringLiteral("高光 %1").arg(i + 1), {}, i * 0.015, i * 0.015 + 1.5});
    film->setClipSuggestions(many);
    environment.library().save(film);
    window = router.openPlayer(film->id());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->resize(1280, 800);
    ASSERT_TRUE(screen.attach(window));
    vm = window->findChild<PlayerWindowModel *>();
    ASSERT_TRUE(vm);
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && vm->player()->transcript().size() == lines; }, 15000));
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(screen, QStringLiteral("segment1")));
    ASSERT_TRUE(screen.waitUntil([&] { return shown(QStringLiteral("highlightsTab")); }));
    ASSERT_TRUE(screen.settle());
    QQuickItem *tab = screen.find(QStringLiteral("highlightsTab"));
    const auto decoding = [&] {
        int started = 0;
        for (const ClipFrameLoader *loader : loadersUnder(tab))
            started += loader->decodesStarted() > 0;
        return started;
    };
    const QList<ClipFrameLoader *> loaders = loadersUnder(tab);
    ASSERT_EQ(loaders.size(), 300);
    EXPECT_GT(decoding(), 3);
    EXPECT_LT(decoding(), 60) << "covers out of sight were decoded";
    EXPECT_EQ(loaders.last()->decodesStarted(), 0);

    auto *scroller = qobject_cast<QQuickItem *>(tab->property("contentItem").value<QObject *>());
    ASSERT_TRUE(scroller);
    scroller->setProperty("contentY", scroller->property("contentHeight").toDouble() - scroller->height());
    ASSERT_TRUE(screen.settle());
    EXPECT_EQ(loaders.last()->decodesStarted(), 1);
    EXPECT_LT(decoding(), 120);
    screen.grab(QStringLiteral("highlights-bottom"));
}

} // namespace
} // namespace pelko::test
