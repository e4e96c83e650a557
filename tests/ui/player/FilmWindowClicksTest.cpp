// The film window's controls under a click held as a hand holds it, in watch and studio mode:
// each does what it is for, and afterwards the window's keys still act on the window.
#include "FilePanels.h"
#include "FilmWindowSetup.h"
#include "PlayerChrome.h"
#include "PlayerTranscriptModel.h"
#include "PlayerWindowModel.h"
#include "WindowRouter.h"
#include "common/Darkroom.h"
#include "library/ExportActions.h"
#include "pipeline/PipelineJob.h"
#include "library/LibraryService.h"
#include "library/PlayerExportModel.h"
#include "settings/AppSettings.h"
#include "settings/UserDefaults.h"
#include "shell/AppEnvironment.h"
#include "platform/KeychainStore.h"
#include "studio/ClipFinderBarModel.h"
#include "studio/StudioModel.h"
#include "studio/StudioViewModel.h"
#include "support/FocusWalk.h"
#include "support/HandInput.h"
#include "support/LoopbackServer.h"
#include "support/MediaFixtures.h"
#include "support/ScreenshotHarness.h"
#include "support/SubtitleTrackFixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

namespace pelko::test {
namespace {

// The mode picks two things in these tests: how open() leaves the window, and which pair of keys
// expectWindowKeys() tries after Space.
enum class Mode { Watch, Studio };

class FilmWindow;

// One row of the click table. The rows are filled by position, so a field added in the middle
// shifts the values of each row, and the defaulted fields have to stay at the end. FilmWindow is
// only declared at this point, which is enough for the std::function signatures; the lambdas that
// use its members come after the class.
struct HeldClick {
    const char *name;
    Mode mode;
    const char *objectName;
    // What the click is for, asked until it holds.
    std::function<bool(FilmWindow &)> done;
    // The mode the window is in afterwards.
    Mode after;
    // A popup or sheet opened by the click: Escape closes it before the window's keys are tried.
    bool opens = false;
    // Brings the control into the state the case is about.
    std::function<void(FilmWindow &)> before = {};
    // The item is looked up below this one, where its name is not unique in the window.
    const char *within = nullptr;
};

// GoogleTest finds this by the argument's namespace and prints the row's name when a case fails;
// without it the struct would be shown as raw bytes.
void PrintTo(const HeldClick &click, std::ostream *os) { *os << click.name; }

// The clips are JSON carried as a string inside the message's content, so they are escaped once
// more when the outer body is serialised. A test that edits the reply has to keep both layers
// valid.
HttpResponse clipsReply()
{
    const QString content = QStringLiteral(R"({"clips": [{"title": "开场", "reason": "好开头", "first": 0, "last": 1}]})");
    const QJsonObject message{{"role", "assistant"}, {"content", content}};
    const QJsonObject body{{"choices", QJsonArray{QJsonObject{{"message", message}}}}};
    return HttpResponse::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// A film of six transcript lines in its window, the clip finder asking a loopback server.
class FilmWindow : public ::testing::Test {
public:
    // GoogleTest runs this ahead of the suite's first test, so the variable is set before any
    // fixture member is built. The suites derived from FilmWindow inherit it.
    static void SetUpTestSuite() { qputenv("PELKO_AUDIO_OUTPUT", "null"); }

    // Builds the film on disk, the server and the shared objects, but no window. A test can
    // therefore still change the environment before it calls open(), as the export queue case does
    // with its render job.
    FilmWindow()
    {
        environment.library().open(LibraryService::create(TestEnvironment::makeFolder("lib") + "/Films"));
        film = environment.library().createItem(QStringLiteral("按钮课"));
        // The picture comes from ffmpeg's own test source, so no media file has to be shipped. At
        // 25 frames a second for 12 seconds it has about 300 frames, and its length has to agree
        // with setDuration(12) and with the end of the last cue below.
        const QString video = MediaFixtures::make("film-window-clicks.mp4",
            {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=12", "-c:v", "libx264", "-preset",
             "ultrafast", "-pix_fmt", "yuv420p"});
        QFile::copy(video, film->folderPath() + "/video.mp4");
        film->setVideoFileName(QString("video.mp4"));
        film->setDuration(12);
        QList<SubtitleCue> cues;
        // Cues are numbered from 1 and touch without gaps: i = 0 gives cue 1 from 0 to 2 s, i = 5
        // gives cue 6 from 10 to 12 s. So each position inside the film falls on a line, and a
        // seek to 2 is the start of the second one.
        for (int i = 0; i < 6; ++i)
            cues.append({i + 1, i * 2.0, i * 2.0 + 2, QStringLiteral("第 %1 句").arg(i + 1)});
        SubtitleTrack track{"zh", {}, true, SubtitleTrack::makeFileName("zh", {}), cues.size(), {}, {}, {}, {}, {}};
        EXPECT_TRUE(addSubtitleTrack(*film, track, cues));
        environment.library().save(film);

        // The route is the full path while the settings get the address only up to /v1, so the
        // client has to append /chat/completions itself. clipRequests() counts on that same path.
        server.route(QStringLiteral("/v1/chat/completions"), clipsReply());
        connectDeepSeek(environment.settings(), server.url(QStringLiteral("/v1")));
        environment.settings().setClipFinderChoice(
            AppSettings::ClipFinderChoice{LLMProviderID::DeepSeek, QStringLiteral("deepseek-chat")});

        // The engine is prepared and the shared objects are registered before any window is
        // opened. Both objects are passed as pointers to members of this fixture, which ties the
        // windows' life to it.
        prepareFilmWindows(engine, router, environment.viewObjects());
        router.setSharedObject(QStringLiteral("panels"), &panels);
        router.setSharedObject(QStringLiteral("exportActions"), &actions);
    }
    // Members are destroyed in reverse order of declaration, so panels and actions go before the
    // router. Destroying the windows here, while all members still exist, keeps them from
    // outliving the objects they were given.
    ~FilmWindow() override { router.destroyAll(); }

    // Opens the film and returns once it can be driven by hand. It returns void because the ASSERT
    // macros need that, and a failed ASSERT leaves only this function; callers wrap it in
    // ASSERT_NO_FATAL_FAILURE so that they stop too instead of going on with a null window or vm.
    void open(Mode mode)
    {
        window = router.openPlayer(film->id());
        ASSERT_TRUE(window);
        // Exposure comes first, then activation: Qt Quick grants active focus only in an active
        // window, and the key and focus checks of every test here rest on it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        vm = window->findChild<PlayerWindowModel *>();
        ASSERT_TRUE(vm);
        ASSERT_TRUE(screen.attach(window));
        // The player is asked for again on each poll, since it may not exist yet when the window
        // appears. The long limit covers loading the film, not just building the window.
        ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && !vm->player()->engine()->isLoading(); }, 15000));
        if (mode == Mode::Studio) {
            // The studio is entered through the window's own key, Ctrl+2. The model and the view
            // are awaited together, and then the video size, which may be known later than either.
            QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
            ASSERT_TRUE(screen.waitUntil([&] { return vm->studio() && screen.find(QStringLiteral("studioView")); }));
            ASSERT_TRUE(screen.waitUntil([&] { return vm->studio()->model().videoSize().has_value(); }, 10000));
        }
        ASSERT_TRUE(screen.settle());
    }

    // Space plays and pauses; in watch mode F enters theater mode and Escape leaves it; in the
    // studio I sets the in mark and Escape clears it.
    void expectWindowKeys(Mode mode)
    {
        PlayerModel *player = vm->player();
        ASSERT_TRUE(player);
        // The starting state is read, not assumed, because a case may leave the film playing or
        // paused. If it was paused, the first Space has to start it and the second has to stop it,
        // so the film ends as it was found.
        const bool playing = player->isPlaying();
        QTest::keyClick(window, Qt::Key_Space);
        EXPECT_TRUE(screen.waitUntil([&] { return player->isPlaying() != playing; })) << "Space";
        QTest::keyClick(window, Qt::Key_Space);
        EXPECT_TRUE(screen.waitUntil([&] { return player->isPlaying() == playing; })) << "Space again";
        if (mode == Mode::Watch) {
            QTest::keyClick(window, Qt::Key_F);
            EXPECT_TRUE(screen.waitUntil([&] { return vm->chrome()->isTheater(); })) << "F";
            // Escape is pressed only while there is something for it to leave, here theater mode
            // and in the studio the in mark. With nothing left to undo, Escape closes the window,
            // as InnermostEscape checks, so the order of the two keys matters.
            QTest::keyClick(window, Qt::Key_Escape);
            EXPECT_TRUE(screen.waitUntil([&] { return !vm->chrome()->isTheater(); })) << "Escape";
        } else {
            StudioModel &studio = vm->studio()->model();
            QTest::keyClick(window, Qt::Key_I);
            EXPECT_TRUE(screen.waitUntil([&] { return studio.inPoint().has_value(); })) << "I";
            QTest::keyClick(window, Qt::Key_Escape);
            EXPECT_TRUE(screen.waitUntil([&] { return !studio.inPoint().has_value(); })) << "Escape";
        }
        // Catches an Escape that did its work and closed the window as well.
        EXPECT_TRUE(window->isVisible());
    }

    // An item can exist in the scene and be hidden, so being found is not enough. isVisible() also
    // takes hidden parents into account, and a missing item counts as not shown.
    bool shown(const char *objectName) const
    {
        QQuickItem *item = screen.find(QString::fromUtf8(objectName));
        return item && item->isVisible();
    }

    // The menu that a button of the clip finder opens.
    bool menuOpen(const char *buttonName) const
    {
        QQuickItem *button = screen.find(QString::fromUtf8(buttonName));
        if (!button)
            return false;
        // A menu is a QObject and not an item in the scene, so it is searched for among the
        // button's object children at any depth. QQuickMenu is not a public Qt class, hence the
        // test by class name. The first menu found decides the answer.
        for (QObject *child : button->findChildren<QObject *>()) {
            if (child->inherits("QQuickMenu"))
                return child->property("opened").toBool();
        }
        return false;
    }

    // Goes through vm->studio(), so it may be called only after open(Mode::Studio) has succeeded.
    ClipFinderBarModel *finder() const { return vm->studio()->finder(); }
    // Counts over the server's whole life. Each test gets its own fixture and so its own server,
    // which is why the table can compare with exact numbers such as 1 and 2.
    qsizetype clipRequests() const { return server.requestsTo(QStringLiteral("/v1/chat/completions")).size(); }

    // The order of these members is their order of construction: environment takes defaults and
    // keychain, router and panels take the engine, and actions takes parts of environment. Moving
    // one above what it depends on would hand over an object that is not built yet.
    LoopbackServer server;
    UserDefaults defaults{TestEnvironment::makeFolder("defaults") + "/settings.json"};
    InMemoryKeychain keychain;
    AppEnvironment environment{defaults, keychain};
    QQmlApplicationEngine engine;
    WindowRouter router{engine};
    FilePanels panels{engine};
    ExportActions actions{environment.pipeline(), environment.settings(), environment.library()};
    MediaItem::Ptr film;
    // Both pointers are null until open() fills them, and neither is owned here; the window
    // belongs to the router and can be closed while the test still runs.
    QQuickWindow *window = nullptr;
    PlayerWindowModel *vm = nullptr;
    ScreenshotHarness screen;
};

// A new fixture is built for each row, so one click's effect, such as a hidden sidebar or a
// changed tab, does not carry over to the next row.
class FilmWindowClicks : public FilmWindow, public ::testing::WithParamInterface<HeldClick> {};

TEST_P(FilmWindowClicks, AHeldClickActsAndTheWindowKeysStillWork)
{
    const HeldClick &click = GetParam();
    ASSERT_NO_FATAL_FAILURE(open(click.mode));
    // An empty std::function tests false, so rows without preparation skip this. The preparation
    // uses ASSERT inside a lambda, which would leave only the lambda, so the wrapper is needed to
    // end the test here. Settling afterwards lets the layout come to rest before the item's
    // position is used.
    if (click.before) {
        ASSERT_NO_FATAL_FAILURE(click.before(*this));
        ASSERT_TRUE(screen.settle());
    }
    // Names such as segment1 occur twice: in watch mode the row means the sidebar's tab, and in
    // the studio StyleTab looks below inspectorTabs to get the inspector's. Without that limit the
    // lookup could return the wrong one.
    QQuickItem *item = click.within ? ScreenshotHarness::find(QString::fromUtf8(click.objectName), screen.find(click.within))
                                    : screen.find(QString::fromUtf8(click.objectName));
    ASSERT_TRUE(handClick(item));
    // Polled because some effects arrive later than the click, for instance a request that has to
    // travel to the server before it is counted.
    EXPECT_TRUE(screen.waitUntil([&] { return click.done(*this); })) << click.objectName;
    // The popup has to go first, otherwise the Space of the next check could press something in it
    // instead of playing the film.
    if (click.opens) {
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(screen.settle());
    }
    expectWindowKeys(click.after);
}

// Each done condition has to be false before the click, or the row proves nothing. SidebarButton
// therefore relies on the transcript showing in a newly opened window, and FindClips on no request
// having been sent before.
const HeldClick heldClicks[] = {
    {"SubtitleButton", Mode::Watch, "subtitleMenu",
     [](FilmWindow &t) { return t.screen.find("subtitleMenu")->property("isOpen").toBool(); }, Mode::Watch, true},
    {"InfoButton", Mode::Watch, "infoButton", [](FilmWindow &t) { return t.shown("infoMoreButton"); }, Mode::Watch, true},
    {"SidebarButton", Mode::Watch, "sidebarButton",
     [](FilmWindow &t) { return !t.vm->transcript()->showsTranscript(); }, Mode::Watch},
    {"SpeedMenu", Mode::Watch, "speedMenuButton", [](FilmWindow &t) { return t.shown("speed4"); }, Mode::Watch, true},
    {"HighlightsTab", Mode::Watch, "segment1",
     [](FilmWindow &t) { return t.vm->transcript()->sidebarTab() == QStringLiteral("highlights"); }, Mode::Watch},
    {"StudioSwitch", Mode::Watch, "mode-studio",
     [](FilmWindow &t) { return t.vm->isStudioActive() && t.screen.find("studioView"); }, Mode::Studio},
    {"ExportButton", Mode::Studio, "playerExportButton",
     [](FilmWindow &t) { return t.vm->exports()->sheet() != nullptr; }, Mode::Studio, true},
    {"FindClips", Mode::Studio, "clipFinderFind", [](FilmWindow &t) { return t.clipRequests() == 1; }, Mode::Studio},
    {"RetryFinding", Mode::Studio, "clipFinderFind", [](FilmWindow &t) { return t.clipRequests() == 2; }, Mode::Studio,
     false,
     [](FilmWindow &t) {
         // The first search is answered with an error to bring the finder into its retry state.
         // The good reply is put back only after that state is seen, so the first request cannot
         // get it by chance. The failed search is request 1 and the click makes request 2, which
         // is what done waits for.
         t.server.route(QStringLiteral("/v1/chat/completions"), HttpResponse::json("{}", 500));
         t.finder()->find();
         ASSERT_TRUE(t.screen.waitUntil([&] { return t.finder()->findIsRetry(); }, 10000));
         t.server.route(QStringLiteral("/v1/chat/completions"), clipsReply());
     }},
    {"StopFinding", Mode::Studio, "clipFinderStop",
     [](FilmWindow &t) { return t.finder()->layout() != ClipFinderBarModel::Running; }, Mode::Studio, false,
     [](FilmWindow &t) {
         // The reply is held for 20 seconds so that the search is still running when the stop
         // button is clicked. With a quick reply the finder could leave Running by itself, and
         // done would hold without the click having worked.
         HttpResponse slow = clipsReply();
         slow.delayMs = 20000;
         t.server.route(QStringLiteral("/v1/chat/completions"), slow);
         // The search is started through the model, so the one click in this case is the one on
         // the stop button.
         t.finder()->find();
         ASSERT_TRUE(t.screen.waitUntil([&] { return t.finder()->layout() == ClipFinderBarModel::Running; }));
     }},
    {"AmountMenu", Mode::Studio, "clipFinderAmount", [](FilmWindow &t) { return t.menuOpen("clipFinderAmount"); },
     Mode::Studio, true},
    {"ModelMenu", Mode::Studio, "clipFinderModel", [](FilmWindow &t) { return t.menuOpen("clipFinderModel"); },
     Mode::Studio, true},
    {"StyleTab", Mode::Studio, "segment1",
     [](FilmWindow &t) { return t.vm->studio()->model().inspectorTab() == StudioModel::InspectorTab::Style; },
     Mode::Studio, false, {}, "inspectorTabs"},
    {"WatchSwitch", Mode::Studio, "mode-watch", [](FilmWindow &t) { return !t.vm->isStudioActive(); }, Mode::Watch},
};

// The row's name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits and underscores, which is what GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Controls, FilmWindowClicks, ::testing::ValuesIn(heldClicks),
                         [](const ::testing::TestParamInfo<HeldClick> &info) { return std::string(info.param.name); });

// A rename in the inspector ends with a click elsewhere in the studio: the new title is kept,
// and the next key acts on the window instead of typing into the title.
class RenameEnds : public FilmWindow, public ::testing::WithParamInterface<const char *> {};

TEST_P(RenameEnds, AClickElsewhereKeepsTheTitleAndTheKeysGoBackToTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(open(Mode::Studio));
    StudioModel &studio = vm->studio()->model();
    vm->player()->seek(2);
    // A seek takes time, so the mark is not set until the film is there. The tolerance of 0.05 s
    // is a little more than one frame, which lasts 0.04 s at 25 frames a second.
    ASSERT_TRUE(screen.waitUntil([&] { return std::abs(vm->player()->currentTime() - 2) < 0.05; }));
    QTest::keyClick(window, Qt::Key_I);
    vm->player()->seek(4);
    ASSERT_TRUE(screen.waitUntil([&] { return std::abs(vm->player()->currentTime() - 4) < 0.05; }));
    QTest::keyClick(window, Qt::Key_O);
    QTest::keyClick(window, Qt::Key_B, Qt::ControlModifier);
    // Checked without waiting: the clip has to be in the film by the time the key press returns.
    // The rest of the test edits this one clip, so there is no point in going on without it.
    ASSERT_EQ(film->clips().size(), 1);
    studio.clearSelection();
    ASSERT_TRUE(screen.waitUntil([&] { return !studio.inPoint() && screen.find("clipTitle0"); }));
    ASSERT_TRUE(screen.settle());

    ASSERT_TRUE(handDoubleClick(screen.find("clipTitle0")));
    QQuickItem *field = screen.find("clipTitleField");
    // Typing has to wait for the field to hold the focus, because until then the letters would act
    // as the window's keys.
    ASSERT_TRUE(screen.waitUntil([&] { return field && field->hasActiveFocus(); }));
    // Selects the old title so that the first letter typed replaces it; otherwise the new text
    // would be joined to the old and the comparison at the end would fail.
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    for (const char c : std::string_view("Harbour"))
        QTest::keyClick(window, c);
    ASSERT_TRUE(handClick(screen.find(QString::fromUtf8(GetParam()))));
    // The clip list may rebuild its rows after the click: the field is looked up again.
    EXPECT_TRUE(screen.waitUntil([&] {
        QQuickItem *shown = screen.find("clipTitleField");
        return !shown || !shown->isVisible();
    })) << "the click ends the rename";
    // If the field still had the focus, this press would add a letter to the title and set no
    // mark, so it would show up both here and in the title compared below.
    QTest::keyClick(window, Qt::Key_I);
    EXPECT_TRUE(screen.waitUntil([&] { return studio.inPoint().has_value(); })) << "I sets the in mark";
    // Guards the access to the first clip, and also shows that neither the click nor the keys
    // added or removed one.
    ASSERT_EQ(film->clips().size(), 1);
    EXPECT_EQ(film->clips()[0].title, QStringLiteral("Harbour"));
}

INSTANTIATE_TEST_SUITE_P(Elsewhere, RenameEnds, ::testing::Values("studioPicture", "studioLine1", "timelineCanvas"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// Escape closes the innermost open menu or popover only; the window's own Escape acts once none
// is open.
struct EscapeCase {
    const char *name;
    Mode mode;
    const char *button;
    const char *popup; // the objectName of the popup, or null for the first menu under the button
};

void PrintTo(const EscapeCase &c, std::ostream *os) { *os << c.name; }

class InnermostEscape : public FilmWindow, public ::testing::WithParamInterface<EscapeCase> {
public:
    // Finds the popup by its own name in the window's object tree, or else as the first popup
    // below the button. Menus match too, since QQuickMenu derives from QQuickPopup. It returns
    // null while the button or popup does not exist, so the caller can poll it.
    QObject *popupOf(const EscapeCase &c) const
    {
        if (c.popup)
            return window->findChild<QObject *>(QString::fromUtf8(c.popup));
        QQuickItem *button = screen.find(QString::fromUtf8(c.button));
        for (QObject *child : button ? button->findChildren<QObject *>() : QList<QObject *>()) {
            if (child->inherits("QQuickPopup"))
                return child;
        }
        return nullptr;
    }
};

TEST_P(InnermostEscape, ClosesThePopupAndLeavesTheWindowOpen)
{
    const EscapeCase &c = GetParam();
    // The names are plain char pointers, and comparing those with == would compare addresses; the
    // string_view makes it a comparison of text.
    if (std::string_view(c.button) == "playerQueueButton") {
        // The queue's button shows while there is a render job.
        environment.pipeline().add(std::make_shared<PipelineJob>(film->title(), QList<PipelineStep>{steps::Render{}}, film->id()));
    }
    ASSERT_NO_FATAL_FAILURE(open(c.mode));
    ASSERT_TRUE(screen.waitUntil([&] { return shown(c.button); }));
    // The window may be deleted when it closes, which would leave the plain pointer dangling. The
    // QPointer turns null instead, so the checks below can ask about the window after any Escape.
    QPointer<QQuickWindow> held = window;
    // The second round shows that closing by Escape leaves the button able to open its popup
    // again, and that Escape works on the reopened popup as well.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(handClick(screen.find(QString::fromUtf8(c.button))));
        QPointer<QObject> popup;
        // The popup is looked up afresh on each poll because it may be created by the click. The
        // property opened becomes true once the entering transition is over, so Escape is not
        // pressed on a popup that is still appearing.
        ASSERT_TRUE(screen.waitUntil([&] { return (popup = popupOf(c)) && popup->property("opened").toBool(); }));
        ASSERT_TRUE(screen.settle());
        QTest::keyClick(window, Qt::Key_Escape);
        // Ends on either outcome, the popup gone or the window gone. A window closed by mistake is
        // then reported by the next line with its round, not as a plain timeout.
        ASSERT_TRUE(screen.waitUntil([&] { return !held || !held->isVisible() || !popup || !popup->property("visible").toBool(); }));
        ASSERT_TRUE(held && held->isVisible()) << "the window closed, round " << round;
        ASSERT_TRUE(screen.settle());
        EXPECT_FALSE(vm->chrome()->isTheater());
    }
    // Now nothing is open: Escape is the window's.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(screen.waitUntil([&] { return !held || !held->isVisible(); }));
    // The window may have been deleted by now, so the fixture must not keep its address. The
    // destructor works through the router and does not need this pointer.
    window = nullptr;
}

// A null popup name means that the menu is searched for below the button itself, so such a row
// depends on the menu being an object child of that button.
const EscapeCase escapeCases[] = {
    {"ExportQueue", Mode::Studio, "playerQueueButton", "queuePopup"},
    {"Info", Mode::Watch, "infoButton", "filmInfo"},
    {"SpeedMenu", Mode::Watch, "speedMenuButton", nullptr},
    {"AmountMenu", Mode::Studio, "clipFinderAmount", nullptr},
    {"ModelMenu", Mode::Studio, "clipFinderModel", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Popups, InnermostEscape, ::testing::ValuesIn(escapeCases),
                         [](const ::testing::TestParamInfo<EscapeCase> &info) { return std::string(info.param.name); });

// The rule itself, on a popup that fades out: Escape closes the popup though the focus stayed
// outside it, an Escape while it is still fading is spent on it, a popup holding the focus takes
// its own Escape, and a tool tip is no popup that Escape is for.
struct FadingCase {
    const char *name;
    bool popupTakesFocus;
    bool toolTip;
    int escapesWhileShown; // of the two Escapes pressed while the popup shows, those the window's keys take
};

void PrintTo(const FadingCase &c, std::ostream *os) { *os << c.name; }

// Needs no film and no window of the application: a small scene is enough to count which Escapes
// get past the popup.
class EscapeOverPopups : public ::testing::TestWithParam<FadingCase> {};

// Presses Escape twice without waiting in between, then once more after the popup has gone. The
// first two counts depend on the case, while the third press has to reach the window's keys in all
// of them.
TEST_P(EscapeOverPopups, OnlyAPressWithNothingShownReachesTheWindow)
{
    const FadingCase &c = GetParam();
    ScreenshotHarness screen;
    // The item named keys plays the part of the window's own keys and counts the Escapes that
    // reach it. The exit transition of 250 ms is what gives the second press a popup that is
    // closing but still visible; without it the popup would be gone at once and the fading case
    // would not be tested.
    QQuickItem *root = screen.showQml(R"(
        Item {
            id: root
            width: 300; height: 200
            property int windowEscapes: 0
            property bool popupTakesFocus: false
            property bool toolTip: false
            InnermostEscape { window: root.Window.window }
            Item {
                objectName: "keys"
                anchors.fill: parent
                focus: true
                Keys.onEscapePressed: root.windowEscapes++
            }
            Popup {
                objectName: "popup"
                visible: !root.toolTip
                focus: root.popupTakesFocus
                width: 120; height: 80
                closePolicy: Popup.CloseOnEscape
                exit: Transition { NumberAnimation { property: "opacity"; to: 0; duration: 250 } }
            }
            ToolTip { visible: root.toolTip; text: "提示" }
        })", {{"popupTakesFocus", c.popupTakesFocus}, {"toolTip", c.toolTip}}, QSize(300, 200));
    ASSERT_TRUE(root);
    ASSERT_TRUE(screen.activate());
    QObject *popup = screen.window()->findChild<QObject *>(QStringLiteral("popup"));
    ASSERT_TRUE(popup);
    // In the tool tip case the popup stays hidden, so waiting for it to open would run into the
    // timeout.
    if (!c.toolTip)
        ASSERT_TRUE(screen.waitUntil([&] { return popup->property("opened").toBool(); }));
    QTest::keyClick(screen.window(), Qt::Key_Escape);
    QTest::keyClick(screen.window(), Qt::Key_Escape); // while the popup fades
    // With FocusOutside the first press closes the popup and the second falls into the fade, so 0
    // arrive. With ToolTip there is no popup in the way and both arrive, which gives 2.
    EXPECT_EQ(root->property("windowEscapes").toInt(), c.escapesWhileShown);
    ASSERT_TRUE(screen.waitUntil([&] { return !popup->property("visible").toBool(); }));
    // A popup that held the focus may not hand it back to this item by itself, so the focus is set
    // before the last press. The count then goes from 0 to 1, or from 2 to 3 with the tool tip.
    screen.find(QStringLiteral("keys"))->forceActiveFocus();
    QTest::keyClick(screen.window(), Qt::Key_Escape);
    EXPECT_EQ(root->property("windowEscapes").toInt(), c.escapesWhileShown + 1);
}

const FadingCase fadingCases[] = {
    {"FocusOutside", false, false, 0},
    {"FocusInside", true, false, 0},
    {"ToolTip", false, true, 2},
};

INSTANTIATE_TEST_SUITE_P(Popups, EscapeOverPopups, ::testing::ValuesIn(fadingCases),
                         [](const ::testing::TestParamInfo<FadingCase> &info) { return std::string(info.param.name); });

// Tab moves the keyboard focus from control to control, and the focused one draws a ring in the
// theme's amber around itself; the walk comes back to the stage, where Space plays again.
class FocusRing : public FilmWindow, public ::testing::WithParamInterface<Mode> {};

// Compares pictures: each control's surroundings are counted for amber pixels with and without the
// focus, and the difference has to be large enough for a ring. The walk has to begin and end at
// playerKeys, the item that holds the window's keys.
TEST_P(FocusRing, EveryControlReachedWithTabShowsItsFocus)
{
    const Mode mode = GetParam();
    ASSERT_NO_FATAL_FAILURE(open(mode));
    QQuickItem *keys = screen.find(QStringLiteral("playerKeys"));
    ASSERT_TRUE(keys);
    const QString suffix = mode == Mode::Watch ? QStringLiteral("watch") : QStringLiteral("studio");
    // Taken before the first Tab, so it shows every control without its ring.
    const QImage before = screen.grab();
    // Amber pixels on and around the control; the ring adds them where there were none.
    const auto ringInk = [&](const QImage &image, const QRectF &rect) {
        // The ring lies partly outside the control, so 5 pixels are added on each side. Cutting
        // the result to the image keeps pixelColor() within its bounds for controls at the
        // window's edge.
        const QRect outer = rect.adjusted(-5, -5, 5, 5).toAlignedRect().intersected(image.rect());
        int count = 0;
        for (int y = outer.top(); y <= outer.bottom(); ++y) {
            for (int x = outer.left(); x <= outer.right(); ++x) {
                const QColor p = image.pixelColor(x, y);
                const QColor a = Darkroom::amber();
                // The differences of the three channels are summed, and a sum below 90 counts as
                // amber: 40 + 30 + 19 = 89 counts, 30 + 30 + 30 = 90 does not. The margin lets the
                // softened edge of the ring count too.
                count += std::abs(p.red() - a.red()) + std::abs(p.green() - a.green()) + std::abs(p.blue() - a.blue()) < 90;
            }
        }
        return count;
    };
    // Controls without a ring are collected, not asserted one by one, so a single run names them
    // all.
    QStringList unmarked;
    int stops = 0;
    // The limit ends the walk if Tab gets caught in a loop that leaves out the stage; the check
    // after the loop then fails.
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        ASSERT_TRUE(screen.settle());
        QQuickItem *focus = window->activeFocusItem();
        ASSERT_TRUE(focus);
        if (focus == keys)
            break;
        ++stops;
        const QRectF rect = screen.sceneRect(focus);
        const QImage now = screen.grab(QStringLiteral("focus_%1_%2_%3").arg(suffix).arg(stops).arg(focus->objectName()));
        // Subtracting the earlier count removes amber the control has anyway. With 200 such pixels
        // before and 260 now, the ring is 60 and passes; with 230 now it is 30, and the control is
        // listed as unmarked.
        const int ring = ringInk(now, rect) - ringInk(before, rect);
        if (ring < 40)
            unmarked << QStringLiteral("%1 %2 (%3)").arg(focus->metaObject()->className(), focus->objectName()).arg(ring);
    }
    // Without a minimum, a walk that returned to the stage at once would leave the list empty and
    // pass.
    EXPECT_GE(stops, 2);
    EXPECT_TRUE(unmarked.isEmpty()) << unmarked.join(", ").toStdString();
    ASSERT_EQ(window->activeFocusItem(), keys) << "Tab never came back to the stage";

    // The ring of the toolbar's 信息 shows whole at the smallest and a large window.
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        window->resize(size);
        ASSERT_TRUE(screen.settle());
        QQuickItem *info = screen.find(QStringLiteral("infoButton"));
        ASSERT_TRUE(info);
        // A new reference is needed for each size, because resizing moves the controls and the
        // first picture no longer matches their places.
        const QImage unfocused = screen.grab();
        for (int i = 0; i < 30 && window->activeFocusItem() != info; ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        ASSERT_EQ(window->activeFocusItem(), info);
        ASSERT_TRUE(screen.settle());
        const QImage focused = screen.grab(QStringLiteral("ring_%1_%2x%3").arg(suffix).arg(window->width()).arg(window->height()));
        const QRectF rect = screen.sceneRect(info);
        // Leaves 3 pixels for the ring above and to the right of the button. In a window 960 wide,
        // the button's right edge may be at most 957.
        EXPECT_GE(rect.top() - 3, 0);
        EXPECT_LE(rect.right() + 3, window->width());
        EXPECT_GT(ringInk(focused, rect) - ringInk(unfocused, rect), 40);
        // Tab goes on to the stage so that the next size again starts with the button unfocused,
        // and so that the Space pressed at the end does not activate the button.
        for (int i = 0; i < 30 && window->activeFocusItem() != keys; ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        ASSERT_EQ(window->activeFocusItem(), keys);
    }
    expectWindowKeys(mode);
}

INSTANTIATE_TEST_SUITE_P(Modes, FocusRing, ::testing::Values(Mode::Watch, Mode::Studio),
                         [](const ::testing::TestParamInfo<Mode> &info) {
                             return std::string(info.param == Mode::Watch ? "Watch" : "Studio");
                         });

// The watch window walked with the keys alone: what Tab reaches does its work on Space or the
// arrows and stays in sight, and Escape closes only the popover a key opened.
struct WatchKeyCase {
    const char *name;
    const char *control; // reached with Tab from the stage
    std::function<void(FilmWindow &)> keys;
    std::function<bool(FilmWindow &)> done;
};

void PrintTo(const WatchKeyCase &c, std::ostream *os) { *os << c.name; }

class WatchKeys : public FilmWindow, public ::testing::WithParamInterface<WatchKeyCase> {
public:
    QQuickItem *focused() const { return window->activeFocusItem(); }
    // Presses Tab before it looks, so a control that already has the focus is found only after a
    // full round. It gives up after 40 presses; on success the result is that of settling the
    // window.
    bool tabTo(const QString &name)
    {
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            if (focused() && focused()->objectName() == name)
                return screen.settle();
        }
        return false;
    }
};

void press(FilmWindow &t, Qt::Key key) { QTest::keyClick(t.window, key); }

TEST_P(WatchKeys, TheKeysActOnWhatTabReached)
{
    const WatchKeyCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(open(Mode::Watch));
    ASSERT_TRUE(tabTo(QString::fromUtf8(c.control))) << c.control;
    // These pictures are for looking at afterwards; no check depends on them.
    screen.grab(QStringLiteral("reached"));
    c.keys(*this);
    EXPECT_TRUE(screen.waitUntil([&] { return c.done(*this); }));
    screen.grab(QStringLiteral("after"));
    EXPECT_TRUE(window->isVisible());
}

const WatchKeyCase watchKeyCases[] = {
    // While the film plays, the controls bar does not hide away from its control that holds the
    // keys; once the keys go on, it hides again.
    {"TheBarStaysWhileItsControlHoldsTheKeys", "playPauseButton",
     [](FilmWindow &t) {
         // Shortened before playback starts, so that the wait below can outlast it many times
         // without slowing the test.
         t.vm->chrome()->setHideDelay(50);
         t.vm->player()->play();
         ASSERT_TRUE(t.screen.waitUntil([&] { return t.vm->player()->isPlaying(); }));
         t.vm->chrome()->showChrome();
         QTest::qWait(400); // eight times the hide delay, with the play button focused
         EXPECT_TRUE(t.vm->chrome()->chromeVisible()) << "the bar hid the focused play button";
         // Moves the focus off the bar's control. The condition that follows can hold only if the
         // bar hides now, after the check above found it visible.
         t.screen.find(QStringLiteral("playerKeys"))->forceActiveFocus();
     },
     [](FilmWindow &t) { return !t.vm->chrome()->chromeVisible(); }},
    // The transcript's lines: Down plays the next line, Up the one before; Space still plays.
    {"ArrowsPlayTheTranscriptLines", "transcriptKeys",
     [](FilmWindow &t) {
         TranscriptListModel *lines = t.vm->transcript()->lines();
         ASSERT_TRUE(t.screen.waitUntil([&] { return lines->currentIndex() == 0; }));
         press(t, Qt::Key_Down);
         ASSERT_TRUE(t.screen.waitUntil([&] { return lines->currentIndex() == 1; }));
         press(t, Qt::Key_Down);
         ASSERT_TRUE(t.screen.waitUntil([&] { return lines->currentIndex() == 2; }));
         press(t, Qt::Key_Up);
         ASSERT_TRUE(t.screen.waitUntil([&] { return lines->currentIndex() == 1; }));
         t.screen.settle();
         t.screen.grab(QStringLiteral("line"));
         press(t, Qt::Key_Space);
     },
     [](FilmWindow &t) {
         QQuickItem *focus = t.window->activeFocusItem();
         return t.vm->player()->isPlaying() && focus && focus->objectName() == QStringLiteral("transcriptKeys");
     }},
    // The arrows on a sidebar tab choose the one beside it, which takes the keys.
    {"ArrowsChooseTheSidebarTab", "segment0",
     [](FilmWindow &t) { press(t, Qt::Key_Right); },
     [](FilmWindow &t) {
         QQuickItem *focus = t.window->activeFocusItem();
         return t.vm->transcript()->sidebarTab() == QStringLiteral("highlights") && focus
             && focus->objectName() == QStringLiteral("segment1");
     }},
    {"SpaceOpensTheSubtitlePopoverAndEscapeClosesOnlyIt", "subtitleMenu",
     [](FilmWindow &t) {
         // The popover is expected to exist before it is opened, so it is fetched once here and
         // its state is polled afterwards.
         QObject *popover = t.window->findChild<QObject *>(QStringLiteral("subtitlePopover"));
         ASSERT_TRUE(popover);
         press(t, Qt::Key_Space);
         ASSERT_TRUE(t.screen.waitUntil([&] { return popover->property("opened").toBool(); }));
         ASSERT_TRUE(t.screen.settle());
         t.screen.grab(QStringLiteral("popover"));
         press(t, Qt::Key_Escape);
     },
     [](FilmWindow &t) {
         // Asks for visible and not for opened: opened turns false as soon as closing begins,
         // while visible stays true until the closing transition has finished.
         return !t.window->findChild<QObject *>(QStringLiteral("subtitlePopover"))->property("visible").toBool();
     }},
    {"SpaceOpensTheInformationAndEscapeClosesOnlyIt", "infoButton",
     [](FilmWindow &t) {
         QObject *info = t.window->findChild<QObject *>(QStringLiteral("filmInfo"));
         ASSERT_TRUE(info);
         press(t, Qt::Key_Space);
         ASSERT_TRUE(t.screen.waitUntil([&] { return info->property("opened").toBool(); }));
         ASSERT_TRUE(t.screen.settle());
         t.screen.grab(QStringLiteral("info"));
         press(t, Qt::Key_Escape);
     },
     [](FilmWindow &t) { return !t.window->findChild<QObject *>(QStringLiteral("filmInfo"))->property("visible").toBool(); }},
};

INSTANTIATE_TEST_SUITE_P(Watch, WatchKeys, ::testing::ValuesIn(watchKeyCases),
                         [](const ::testing::TestParamInfo<WatchKeyCase> &info) { return std::string(info.param.name); });

// A popover opened with Space walks with Tab inside it, each control showing its focus.
struct PopoverWalk {
    const char *name;
    const char *button;
    const char *popup;
    // Names that have to turn up somewhere in the walk. The test does not compare their order, and
    // further stops are allowed as long as they show their focus.
    std::vector<const char *> reached;
};

void PrintTo(const PopoverWalk &c, std::ostream *os) { *os << c.name; }

class PopoverKeys : public FilmWindow, public ::testing::WithParamInterface<PopoverWalk> {};

TEST_P(PopoverKeys, TabWalksInsideAndEachControlShowsItsFocus)
{
    const PopoverWalk &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(open(Mode::Watch));
    // The reason is part of the check: Qt's controls show their keyboard focus when it came by
    // Tab, not when it was set without a reason.
    screen.find(QString::fromUtf8(c.button))->forceActiveFocus(Qt::TabFocusReason);
    QObject *popup = window->findChild<QObject *>(QString::fromUtf8(c.popup));
    ASSERT_TRUE(popup);
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(screen.waitUntil([&] { return popup->property("opened").toBool(); }));
    ASSERT_TRUE(screen.settle());
    // A popup is not an item itself, so its content item is used to tell whether a focused item
    // lies inside it.
    auto *inside = popup->property("contentItem").value<QQuickItem *>();
    ASSERT_TRUE(inside);
    const FocusWalk walk = walkFocus(screen, 30, Qt::Key_Tab, [&](QQuickItem *item) { return !inside->isAncestorOf(item); },
                                     screen.find(QStringLiteral("playerKeys")));
    for (const char *name : c.reached)
        EXPECT_TRUE(walk.reaches(QString::fromUtf8(name))) << name << "; reached: " << walk.names().join(", ").toStdString();
    // Comparing with an empty list, instead of asking whether the list is empty, makes a failure
    // print the controls that show no focus.
    EXPECT_EQ(walk.unmarked(), QStringList{});
}

// The test opens the window in watch mode, so both the button and the popup of each row have to
// exist there.
const PopoverWalk popoverWalks[] = {
    {"Subtitles", "subtitleMenu", "subtitlePopover",
     {"subtitleOffRow", "sourceTrackRow-original", "addTranslationEntry", "infoButton", "smartTranslationSwitch", "sizeGlyph0",
      "sizeGlyph2"}},
    {"Information", "infoButton", "filmInfo", {"infoMoreButton"}},
};

INSTANTIATE_TEST_SUITE_P(Watch, PopoverKeys, ::testing::ValuesIn(popoverWalks),
                         [](const ::testing::TestParamInfo<PopoverWalk> &info) { return std::string(info.param.name); });

} // namespace
} // namespace pelko::test
