// The settings pages of the program's library window walked with the keys alone: Tab reaches
// every control of a page, each shows its focus in sight, Space and Return act on the focused
// control, and Escape closes only the innermost menu or question.
#include "AppMenuCommands.h"
#include "WindowRouter.h"
#include "library/LibraryService.h"
#include "platform/KeychainStore.h"
#include "settings/AppSettings.h"
#include "settings/UserDefaults.h"
#include "shell/AppEnvironment.h"
#include "shell/AppNavigation.h"
#include "shell/SidebarItem.h"
#include "support/FocusWalk.h"
#include "support/HandInput.h"
#include "support/LoopbackServer.h"
#include "support/ScreenshotHarness.h"
#include "support/TabWalk.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace pelko::test {
namespace {

// The library window over an empty library, two AI services switched on (OpenAI with a key
// and a loopback address, DeepSeek with a key).
class SettingsKeys : public ::testing::Test {
public:
    LoopbackServer provider;
    std::unique_ptr<UserDefaults> defaults;
    InMemoryKeychain keychain;
    std::unique_ptr<AppEnvironment> environment;
    std::unique_ptr<WindowRouter> router;
    std::unique_ptr<AppMenuCommands> commands;
    ScreenshotHarness screen;

    void SetUp() override
    {
        for (const char *name : {"PELKO_RELEASE_HOST", "PELKO_RELEASE_API_HOST", "PELKO_FILTER_LISTS_BASE"})
            qputenv(name, "http://127.0.0.1:9");
        provider.route("/v1/models", HttpResponse::json(R"({"data":[{"id":"gpt-6-luna"},{"id":"gpt-6-sol"}]})"));
        const QString root = LibraryService::create(TestEnvironment::makeFolder("shelf") + "/片库");
        const QString settingsPath = TestEnvironment::makeFolder("config") + "/settings.json";
        const QJsonObject options{{"openai", QJsonObject{{"baseURL", provider.url("/v1").toString()}}}};
        const QJsonObject seeded{{"currentLibraryPath", root},
                                 {"hasCompletedOnboarding", true},
                                 {"enabledProviders", QJsonArray{"openai", "deepseek"}},
                                 {"translationProvider", "openai"},
                                 {"translationProviderOptions", QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact))}};
        QFile file(settingsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(seeded).toJson());
        file.close();
        keychain.set(QString("sk-test"), "translation-api-key.openai");
        keychain.set(QString("sk-deep"), "translation-api-key.deepseek");
        defaults = std::make_unique<UserDefaults>(settingsPath);
        environment = std::make_unique<AppEnvironment>(*defaults, keychain);
        await(environment->library().waitForReload());
        router = std::make_unique<WindowRouter>(screen.engine());
        router->addScenes(WindowRouter::standardScenes());
        router->setSharedObjects(environment->viewObjects());
        commands = std::make_unique<AppMenuCommands>(environment->navigation(), environment->library(),
                                                     environment->updater(), *router);
    }

    bool showPane(SettingsPane pane, const char *pageName, QSize size = QSize(1280, 800))
    {
        QVariantMap objects = environment->viewObjects();
        objects.insert("commands", QVariant::fromValue<QObject *>(commands.get()));
        objects.insert("router", QVariant::fromValue<QObject *>(router.get()));
        if (!screen.showWindow(QUrl("qrc:/Pelko/Ui/Main.qml"), objects, size) || !screen.activate())
            return false;
        environment->navigation().showSettings(pane);
        return screen.waitUntil([&] { return screen.find(QString::fromUtf8(pageName)) != nullptr; }) && screen.settle();
    }
};

// One pane walked with Tab from the window's first stop: the controls that must be reached.
struct PaneWalk {
    const char *name;
    SettingsPane pane;
    const char *page;
    std::vector<const char *> reached;
};

void PrintTo(const PaneWalk &walk, std::ostream *os) { *os << walk.name; }

class SettingsPaneWalk : public SettingsKeys, public ::testing::WithParamInterface<PaneWalk> {};

TEST_P(SettingsPaneWalk, TabReachesEveryControlAndEachShowsItsFocusInSight)
{
    const PaneWalk &c = GetParam();
    for (const QSize size : {QSize(1280, 800), QSize(960, 600)}) {
        ASSERT_TRUE(showPane(c.pane, c.page, size));
        const FocusWalk walk = walkFocus(screen, 90, Qt::Key_Tab, {}, nullptr, QString("%1x%2_").arg(size.width()).arg(size.height()));
        for (const char *name : c.reached)
            EXPECT_TRUE(walk.reaches(QString::fromUtf8(name))) << name << " at " << size.width() << "x" << size.height()
                                                               << "; reached: " << walk.names().join(", ").toStdString();
        EXPECT_EQ(walk.unmarked(), QStringList{}) << size.width() << "x" << size.height();
        EXPECT_TRUE(walk.cameBack) << "Tab is held at " << walk.names().value(walk.stops.size() - 1).toStdString();
    }
}

const PaneWalk paneWalks[] = {
    {"General", SettingsPane::General, "generalPage",
     {"switchLibrary", "revealLibrary", "languagePicker", "autoFullScreenSwitch", "toolMenuButton", "toolsRedetect",
      "browserPicker", "proxyField", "usageDataSwitch", "writeFeedback", "contactLink"}},
    {"Speech", SettingsPane::Speech, "speechPage", {"choose", "rowAction", "sourcePicker"}},
    {"AIServices", SettingsPane::AiProviders, "aiProviderPage",
     {"providerList", "providerSwitch", "addressPicker", "baseURLField", "keyLink", "apiKeyField", "revealKey",
      "modelField", "modelMenuButton", "reasoningPicker", "concurrencyStepper", "testButton", "addHeader"}},
    {"Translation", SettingsPane::Translation, "translationPage",
     {"targetLanguagePicker", "fullContextHelpButton", "fullContextSwitch", "promptEditor", "clearCache"}},
};

INSTANTIATE_TEST_SUITE_P(Panes, SettingsPaneWalk, ::testing::ValuesIn(paneWalks),
                         [](const ::testing::TestParamInfo<PaneWalk> &info) { return std::string(info.param.name); });

// A key pressed on a control reached with Tab acts on it, and Escape closes only what it opened.
struct KeyCase {
    const char *name;
    SettingsPane pane;
    const char *page;
    const char *control; // reached with Tab
    std::function<void(SettingsKeys &)> press;
    std::function<bool(SettingsKeys &)> done;
};

void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class SettingsKeyPress : public SettingsKeys, public ::testing::WithParamInterface<KeyCase> {
public:
    QQuickItem *focused() const
    {
        QQuickItem *focus = screen.window()->activeFocusItem();
        QQuickItem *parent = focus ? focus->parentItem() : nullptr;
        if (parent && parent->inherits("QQuickControl") && parent->property("contentItem").value<QQuickItem *>() == focus)
            return parent;
        return focus;
    }
    bool tabTo(const QString &name)
    {
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(screen.window(), Qt::Key_Tab);
            if (focused() && focused()->objectName() == name)
                return screen.settle();
        }
        return false;
    }
    void key(Qt::Key key) { QTest::keyClick(screen.window(), key); }
    QString text(const char *name) const { return screen.find(QString::fromUtf8(name))->property("text").toString(); }
    QObject *popup(const char *name) const { return screen.window()->findChild<QObject *>(QString::fromUtf8(name)); }
};

TEST_P(SettingsKeyPress, TheKeyActsOnTheFocusedControl)
{
    const KeyCase &c = GetParam();
    ASSERT_TRUE(showPane(c.pane, c.page));
    ASSERT_TRUE(tabTo(QString::fromUtf8(c.control))) << c.control;
    c.press(*this);
    EXPECT_TRUE(screen.waitUntil([&] { return c.done(*this); }));
    screen.grab();
    EXPECT_TRUE(screen.find(QString::fromUtf8(c.page))) << "the page stays";
}

const KeyCase keyCases[] = {
    {"ArrowsChooseTheProvider", SettingsPane::AiProviders, "aiProviderPage", "providerList",
     [](SettingsKeys &t) {
         QTest::keyClick(t.screen.window(), Qt::Key_Down);
         QTest::keyClick(t.screen.window(), Qt::Key_Down);
         QTest::keyClick(t.screen.window(), Qt::Key_Up);
     },
     [](SettingsKeys &t) {
         QQuickItem *name = t.screen.find("providerName");
         return name && name->property("text").toString() != "OpenAI" && name->property("text").toString() != ""
             && t.screen.window()->activeFocusItem() == t.screen.find("providerList");
     }},
    {"SpaceRevealsTheKey", SettingsPane::AiProviders, "aiProviderPage", "revealKey",
     [](SettingsKeys &t) { QTest::keyClick(t.screen.window(), Qt::Key_Space); },
     [](SettingsKeys &t) { return t.screen.find("apiKeyField")->property("echoMode").toInt() == 0; }},
    {"SpaceOpensTheModelMenuAndEscapeClosesOnlyIt", SettingsPane::AiProviders, "aiProviderPage", "modelMenuButton",
     [](SettingsKeys &t) {
         QObject *menu = t.screen.window()->findChild<QObject *>("modelMenu");
         QTest::keyClick(t.screen.window(), Qt::Key_Space);
         ASSERT_TRUE(t.screen.waitUntil([&] { return menu->property("opened").toBool(); }));
         QTest::keyClick(t.screen.window(), Qt::Key_Escape);
     },
     [](SettingsKeys &t) {
         return !t.screen.window()->findChild<QObject *>("modelMenu")->property("visible").toBool()
             && t.screen.window()->activeFocusItem() == t.screen.find("modelMenuButton");
     }},
    {"SpaceChoosesTheSpeechModel", SettingsPane::Speech, "speechPage", "choose",
     [](SettingsKeys &t) { QTest::keyClick(t.screen.window(), Qt::Key_Space); },
     [](SettingsKeys &t) { return t.environment->settings().whisperModelID() == "tiny"; }},
    {"TabLeavesThePromptWithoutTypingIntoIt", SettingsPane::Translation, "translationPage", "promptEditor",
     [](SettingsKeys &t) { QTest::keyClick(t.screen.window(), Qt::Key_Tab); },
     [](SettingsKeys &t) {
         QQuickItem *editor = t.screen.find("promptEditor");
         return !editor->hasActiveFocus() && !editor->property("text").toString().contains('\t');
     }},
};

INSTANTIATE_TEST_SUITE_P(Controls, SettingsKeyPress, ::testing::ValuesIn(keyCases),
                         [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

// The speech page's question before a model is deleted: Return gives its answer, 删除; Escape
// keeps the model, and closes only the question.
struct QuestionCase {
    const char *name;
    Qt::Key key;
    bool deletes;
};

void PrintTo(const QuestionCase &c, std::ostream *os) { *os << c.name; }

class DeleteQuestionKeys : public SettingsKeys, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(DeleteQuestionKeys, TheKeyAnswersTheQuestionAlone)
{
    const QuestionCase &c = GetParam();
    ASSERT_TRUE(showPane(SettingsPane::Speech, "speechPage"));
    QObject *page = screen.window()->findChild<QObject *>("speechPageModel");
    QObject *question = screen.window()->findChild<QObject *>("deleteQuestion");
    ASSERT_TRUE(page && question);
    QSignalSpy accepted(question, SIGNAL(accepted()));
    QSignalSpy rejected(question, SIGNAL(rejected()));
    QMetaObject::invokeMethod(page, "askToDelete", Q_ARG(QString, QString("tiny")));
    ASSERT_TRUE(screen.waitUntil([&] { return question->property("opened").toBool(); }));
    ASSERT_TRUE(screen.settle());
    screen.grab("question");
    QTest::keyClick(screen.window(), c.key);
    ASSERT_TRUE(screen.waitUntil([&] { return !question->property("visible").toBool(); })) << "the question stays open";
    EXPECT_EQ(accepted.count(), c.deletes ? 1 : 0);
    EXPECT_EQ(rejected.count(), c.deletes ? 0 : 1);
    EXPECT_TRUE(screen.find("speechPage")) << "the page stays";
    EXPECT_EQ(environment->navigation().sidebar(), SidebarItem::settings(SettingsPane::Speech));
}

INSTANTIATE_TEST_SUITE_P(Keys, DeleteQuestionKeys, ::testing::Values(QuestionCase{"ReturnDeletes", Qt::Key_Return, true},
                                                                    QuestionCase{"EscapeKeeps", Qt::Key_Escape, false}),
                         [](const ::testing::TestParamInfo<QuestionCase> &info) { return std::string(info.param.name); });

// Tab walks a settings page as it stands on screen, at both sizes, the same every round and back
// exactly: the sidebar, then the page's rows from the top, each row's controls from the left.
class SettingsTabOrder : public SettingsKeys, public ::testing::WithParamInterface<QSize> {};

TEST_P(SettingsTabOrder, TheTranslationPageFollowsTheScreen)
{
    const QSize size = GetParam();
    ASSERT_TRUE(showPane(SettingsPane::Translation, "translationPage", size));
    const ScreenOrder order{{{"librarySwitcher"}, {"sidebarPages"}, {"feedbackCard"}},
                            {{"targetLanguagePicker"}, {"fullContextHelpButton", "fullContextSwitch"}, {"promptEditor"}, {"clearCache"}}};
    expectTabFollowsScreen(screen, screen.find("librarySwitcher"), order);
    screen.find("fullContextSwitch")->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(screen.settle());
    screen.grab(QString("tabOrder_%1x%2").arg(size.width()).arg(size.height()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SettingsTabOrder, ::testing::Values(QSize(960, 600), QSize(1600, 1000)),
    [](const ::testing::TestParamInfo<QSize> &info) {
        return QString("%1x%2").arg(info.param.width()).arg(info.param.height()).toStdString();
    });

} // namespace
} // namespace pelko::test
