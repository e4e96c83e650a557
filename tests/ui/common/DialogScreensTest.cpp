/*
 * Drives the program's alerts and its file and folder panels the way a user would and checks the
 * answers they give. A request returns a task at once, the test then clicks, types or calls the
 * dialog's accept or reject, and only afterwards awaits the task. Alerts open in windows of their
 * own, while panels are drawn inside the host window, so the two are reached through different
 * harnesses. Many steps first wait for lists to fill, for the layout to settle or for focus to
 * arrive, because input sent earlier would miss its target.
 */
#include "AlertPresenter.h"
#include "FilePanelStyle.h"
#include "FilePanels.h"
#include "common/Darkroom.h"
#include "support/HandInput.h"
#include "support/ScreenshotHarness.h"
#include "support/TabWalk.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"
#include "settings/InterfaceLanguage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// An alert with one button of each role. The default button stands last and the cancel button
// first, so tests can tell a choice by role from a choice by position: Escape gives "cancel" and
// Return gives "keep".
Alert removal()
{
    return {QStringLiteral("要删除「夜航」吗？"),
            QStringLiteral("影片文件和它的字幕会移到回收站。这一操作会影响资料库里的所有播放列表。"),
            {{QStringLiteral("cancel"), QStringLiteral("取消"), AlertButton::Role::Cancel},
             {QStringLiteral("delete"), QStringLiteral("删除"), AlertButton::Role::Destructive},
             {QStringLiteral("keep"), QStringLiteral("保留文件"), AlertButton::Role::Default}}};
}

class AlertTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on the host
    // window.
    void SetUp() override { ASSERT_TRUE(host.showQml("Item { width: 10; height: 10 }", {}, QSize(800, 500))); }
    ScreenshotHarness host; // the window the alert belongs to
    // Declared after the host, so it is destroyed first, while the engine it was given still
    // exists.
    AlertPresenter alerts{host.engine()};
};

TEST_F(AlertTest, AskShowsTheAlertAndGivesTheClickedButton)
{
    // The request runs as far as showing the alert before it hands back the task, which is why the
    // window can be used on the next line without awaiting anything.
    Task<QString> asked = alerts.ask(removal(), host.window());
    ASSERT_TRUE(alerts.window());
    // The alert is a separate window, so it needs a harness attached to it. Positions taken from
    // this one are relative to the alert and not to the host.
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(alerts.window()));
    screen.grab();
    EXPECT_EQ(alerts.window()->transientParent(), host.window());
    EXPECT_EQ(alerts.window()->modality(), Qt::ApplicationModal);
    EXPECT_TRUE(screen.pixelNear({6, 6}, Darkroom::panel()));
    EXPECT_GT(screen.countPixels(screen.sceneRect(QStringLiteral("alertTitle")), Darkroom::text(), 40), 40);
    const QRectF keep = screen.sceneRect(QStringLiteral("alertButton_keep"));
    // The default button is the one filled with amber. The destructive one is told by its coral
    // label below.
    EXPECT_TRUE(screen.pixelNear({keep.left() + 6, keep.center().y()}, Darkroom::amber(), 2));
    const QRectF remove = screen.sceneRect(QStringLiteral("alertButton_delete"));
    EXPECT_GT(screen.countPixels(remove, Darkroom::coral(), 40), 10);
    // Buttons stay inside the window, in the order given.
    EXPECT_LT(screen.sceneRect(QStringLiteral("alertButton_cancel")).right(), remove.left());
    EXPECT_LE(keep.right(), alerts.window()->width());
    EXPECT_LE(keep.bottom(), alerts.window()->height());

    handClick(alerts.window(), remove.center().toPoint());
    // Awaited only after the click, because nothing else would answer the alert.
    EXPECT_EQ(await(std::move(asked)), QStringLiteral("delete"));
    EXPECT_FALSE(alerts.showing());
}

TEST_F(AlertTest, EscapeAndReturnChooseTheCancelAndTheDefaultButtons)
{
    Task<QString> first = alerts.ask(removal(), host.window());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alerts.window()));
    // Keys reach the alert once its window holds the focus, which a loaded X server grants late.
    alerts.window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(alerts.window(), 20000));
    QTest::keyClick(alerts.window(), Qt::Key_Escape);
    EXPECT_EQ(await(std::move(first)), QStringLiteral("cancel"));

    // Asked on the same presenter, which also shows that an answered alert leaves it ready for the
    // next one.
    Task<QString> second = alerts.ask(removal(), host.window());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alerts.window()));
    // Keys reach the alert once its window holds the focus, which a loaded X server grants late.
    alerts.window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(alerts.window(), 20000));
    QTest::keyClick(alerts.window(), Qt::Key_Return);
    EXPECT_EQ(await(std::move(second)), QStringLiteral("keep"));
}

// The alert's buttons take Tab from the left, round and back, each with its ring.
TEST_F(AlertTest, TabWalksTheButtonsAsTheyStand)
{
    Task<QString> asked = alerts.ask(removal(), host.window());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alerts.window()));
    alerts.window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(alerts.window(), 20000));
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(alerts.window()));
    const ScreenOrder order{{{"alertButton_cancel", "alertButton_delete", "alertButton_keep"}}};
    expectTabFollowsScreen(screen, screen.find(QStringLiteral("alertButton_cancel")), order);
    // Focus begins on the last button, so the walk reaches the other two only by wrapping round to
    // the left end.
    screen.find(QStringLiteral("alertButton_keep"))->forceActiveFocus(Qt::TabFocusReason);
    const QList<TabStop> stops = walkWithTab(screen, nullptr, 4);
    ASSERT_EQ(stops.size(), 3) << stopNames(stops).toStdString();
    for (const TabStop &stop : stops)
        EXPECT_GT(stop.ringInk, 40) << stopNames(stops).toStdString();
    screen.grab(QStringLiteral("tabOrder"));
    // Dismissing stands for the cancel button when the alert has one, as the next line expects.
    alerts.dismiss();
    EXPECT_EQ(await(std::move(asked)), QStringLiteral("cancel"));
}

TEST_F(AlertTest, LaterAlertsWaitTheirTurnAndAClosedPresenterCancelsThem)
{
    Task<QString> first = alerts.ask(removal(), host.window());
    Task<QString> second = alerts.ask({QStringLiteral("导入失败"), QStringLiteral("文件无法读取。"), {}}, host.window());
    // The alert on screen counts as waiting too: one shown and one behind it make two.
    EXPECT_EQ(alerts.waiting(), 2);
    EXPECT_EQ(alerts.title(), QStringLiteral("要删除「夜航」吗？"));
    alerts.answer(QStringLiteral("no-such-button")); // ignored
    alerts.answer(QStringLiteral("keep"));
    EXPECT_EQ(await(std::move(first)), QStringLiteral("keep"));
    // The second alert takes the place of the first once that is answered, so title and buttons
    // now describe the failed import.
    EXPECT_EQ(alerts.title(), QStringLiteral("导入失败"));
    ASSERT_EQ(alerts.buttons().size(), 1); // no buttons given: one "好"
    EXPECT_EQ(alerts.buttons().first().toMap().value(QStringLiteral("text")).toString(), QStringLiteral("好"));

    // A presenter of its own, so destroying it with a question open leaves the second alert above
    // untouched. The pending task still has to finish, with the answer of the cancel button.
    auto presenter = std::make_unique<AlertPresenter>(host.engine());
    Task<QString> orphan = presenter->ask(removal(), host.window());
    presenter.reset();
    EXPECT_EQ(await(std::move(orphan)), QStringLiteral("cancel"));
    alerts.dismiss();
    // This alert was given no buttons and so has no cancel button. Dismissing it gives "ok", the
    // id of the single button put in.
    EXPECT_EQ(await(std::move(second)), QStringLiteral("ok"));
}

// Gives each test a host window and a new set of panels. The panels draw inside the host window,
// so lookups start from its content item.
class FilePanelTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.showQml("Item { width: 10; height: 10 }", {}, QSize(900, 600))); }
    // Asked anew at each use, because the current dialog becomes null when a panel is answered and
    // may be another object when a panel comes back.
    QObject *dialog() const { return panels.currentDialog(); }
    ScreenshotHarness host;
    // Built from the host's engine and declared after it, so the panels go before the engine does.
    FilePanels panels{host.engine()};
};

// The first item under `item`, in the order of the item tree, that `matches`.
QQuickItem *itemIn(QQuickItem *item, const std::function<bool(QQuickItem *)> &matches)
{
    // A null item is returned as it is, so null means both "nothing to search" and "no match". The
    // item itself is tested before its children.
    if (!item || matches(item))
        return item;
    // Goes down one child completely before trying the next, so a match deep in an early branch
    // wins over a shallow one in a later branch.
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = itemIn(child, matches))
            return found;
    return nullptr;
}

TEST_F(FilePanelTest, AFolderIsAnsweredOnlyWhenConfirmed)
{
    const QString start = TestEnvironment::makeFolder(QStringLiteral("start"));
    QDir(start).mkdir(QStringLiteral("出片"));
    const QUrl chosen = QUrl::fromLocalFile(start + QStringLiteral("/出片"));

    Task<std::optional<QUrl>> asked = panels.chooseFolder(QUrl::fromLocalFile(start), host.window());
    ASSERT_TRUE(dialog());
    // The panel opens in the folder it was asked to start from.
    EXPECT_EQ(dialog()->property("currentFolder").toUrl(), QUrl::fromLocalFile(start));
    // In the program's dark palette, the path bar sits on the raised ground and the selected
    // row keeps the light text.
    QObject *palette = host.window()->contentItem()->property("palette").value<QObject *>();
    ASSERT_TRUE(palette);
    // Roles are set by name on the palette object. Only the first entry spells out std::pair,
    // which lets the type of the list be deduced for the braces that follow.
    for (const auto &[role, colour] : {std::pair{"base", Darkroom::raised()}, {"light", Darkroom::raised()},
                                       {"text", Darkroom::text()}, {"windowText", Darkroom::text()},
                                       {"buttonText", Darkroom::text()}, {"window", Darkroom::panel()},
                                       {"button", Darkroom::panel()}, {"mid", Darkroom::hairline()},
                                       {"highlight", Darkroom::amber()}, {"highlightedText", Darkroom::onAmber()}})
        palette->setProperty(role, colour);
    FilePanelStyle::restyleWindow(host.window()); // again, for the palette set after it opened
    const auto named = [&](const char *name) {
        return itemIn(host.window()->contentItem(), [&](QQuickItem *item) { return item->objectName() == QLatin1String(name); });
    };
    // The object names belong to the items of Qt's own dialog, so these lookups depend on Qt
    // keeping them.
    QQuickItem *list = named("folderDialogListView");
    ASSERT_TRUE(list);
    // The list fills after the panel has opened. One row is expected, the single folder made
    // above.
    ASSERT_TRUE(host.waitUntil([&] { return list->property("count").toInt() == 1; }));
    ASSERT_TRUE(host.settle());
    ASSERT_TRUE(handClick(named("folderDialogDelegate0"))); // the row chosen by hand
    ASSERT_TRUE(host.waitUntil([&] { return list->property("currentIndex").toInt() == 0; }));
    host.grab(QStringLiteral("folderPanel"));
    // Found by its class name, as it is an internal type of Qt that the test cannot name in C++.
    QQuickItem *bar = itemIn(host.window()->contentItem(), [](QQuickItem *item) { return item->inherits("QQuickFolderBreadcrumbBar"); });
    ASSERT_TRUE(bar);
    const QRectF barRect = host.sceneRect(bar);
    // Sampled near the right end, away from the path written from the left, so the ground of the
    // bar is what gets measured.
    EXPECT_TRUE(host.pixelNear(QPointF(barRect.right() - 8, barRect.center().y()), Darkroom::raised(), 8));
    QQuickItem *row = named("folderDialogDelegate0");
    ASSERT_TRUE(row);
    EXPECT_GT(host.countPixels(host.sceneRect(row), Darkroom::text(), 40), 20);
    // The palette's highlighted text is the on-amber ink, so a row drawn with it would show many
    // such pixels. Almost none may appear.
    EXPECT_LT(host.countPixels(host.sceneRect(row), Darkroom::onAmber(), 20), 5);
    dialog()->setProperty("selectedFolder", chosen);
    // Sets the answer and accepts through the dialog's own properties, so this part does not
    // depend on how a row click is handled.
    QMetaObject::invokeMethod(dialog(), "accept");
    EXPECT_EQ(await(std::move(asked)), std::optional<QUrl>(chosen));
    EXPECT_EQ(dialog(), nullptr);

    Task<std::optional<QUrl>> cancelled = panels.chooseFolder({}, host.window());
    ASSERT_TRUE(dialog());
    QMetaObject::invokeMethod(dialog(), "reject");
    EXPECT_EQ(await(std::move(cancelled)), std::nullopt);
}

// The visible texts of the items under `item`, in the order of the item tree.
QStringList textsIn(QQuickItem *item)
{
    QStringList texts;
    // An invisible item ends the search of its whole branch, so texts of hidden pages and closed
    // popups under it are left out.
    if (!item || !item->isVisible())
        return texts;
    // Any item with a non-empty "text" property counts, whatever its type, so labels, buttons and
    // fields are all collected.
    if (const QVariant text = item->property("text"); text.isValid() && !text.toString().isEmpty())
        texts << text.toString();
    for (QQuickItem *child : item->childItems())
        texts << textsIn(child);
    return texts;
}

// In the interface's language, as the program installs it: Qt's own labels of the panel are
// Chinese, the save panel confirms with "保存".
TEST_F(FilePanelTest, SaveOffersTheSuggestedNameAndAnswersTheConfirmedLocation)
{
    InterfaceLanguage::install(*QCoreApplication::instance(), AppLanguage::SimplifiedChinese);
    // The videos folder is proposed only while it exists: the panel lists the folder it names.
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // Removed first so that the opening pass of the loop runs without it and has to fall back to
    // the home folder. The second pass creates it again.
    QDir(videos).removeRecursively();
    for (const QString &folder : {QDir::homePath(), videos}) {
        if (folder == videos)
            ASSERT_TRUE(QDir().mkpath(videos));
        // Hides the fixture's member on purpose. The first pass saves into the home folder, and
        // panels that remembered this would offer it again in the second pass instead of the
        // videos folder.
        FilePanels panels{host.engine()}; // one that has saved nowhere yet
        // Hides the fixture's function of the same name, which would look at the fixture's panels
        // and not at these.
        const auto dialog = [&] { return panels.currentDialog(); };
        Task<std::optional<QUrl>> saved = panels.save(QStringLiteral("夜航.mp4"), {QStringLiteral("mp4")}, host.window());
        ASSERT_TRUE(dialog());
        // In Qt's file dialog 2 is the mode for saving, 1 opens several files and 0 opens one.
        EXPECT_EQ(dialog()->property("fileMode").toInt(), 2);
        // The suffix is handed over bare, as "mp4", and reaches the dialog as the pattern "*.mp4".
        EXPECT_EQ(dialog()->property("nameFilters").toStringList(), QStringList{QStringLiteral("*.mp4")});
        EXPECT_EQ(dialog()->property("currentFolder").toUrl(), QUrl::fromLocalFile(folder));
        const QUrl preset = dialog()->property("selectedFile").toUrl();
        EXPECT_EQ(preset.toLocalFile(), folder + QStringLiteral("/夜航.mp4"));
        host.grab(QStringLiteral("savePanel"));
        const QStringList texts = textsIn(host.window()->contentItem());
        for (const char *label : {"文件名", "文件类型", "保存", "取消"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(label))) << label << " " << texts.join(u'|').toStdString();
        // The English labels must be gone as well, which catches a panel that is only partly
        // translated.
        for (const char *label : {"File name", "Filter", "Open", "Cancel"})
            EXPECT_FALSE(texts.contains(QString::fromUtf8(label))) << label;
        QMetaObject::invokeMethod(dialog(), "accept"); // the user takes the suggested name
        EXPECT_EQ(await(std::move(saved)), std::optional<QUrl>(preset));
    }
}

// Return in the save panel presses "保存" wherever the keys are: in the file list it opens no
// folder and keeps the name; in the name field it saves the name typed. Escape cancels.
TEST_F(FilePanelTest, ReturnSavesFromAnywhereInTheSavePanelAndEscapeCancels)
{
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    ASSERT_TRUE(QDir().mkpath(videos + QStringLiteral("/资料库"))); // the first row of the list, a folder
    struct Case {
        const char *focus;
        Qt::Key key;
        const char *typed; // into the name field, after its suggested name is selected
        const char *saved; // the file saved in the videos folder; none: cancelled
    };
    // The same keys are tried from the list and from the name field. A null "typed" keeps the
    // suggested name, and a null "saved" expects a cancelled panel.
    for (const Case &c : {Case{"fileDialogListView", Qt::Key_Return, nullptr, "夜航.mp4"},
                          Case{"fileDialogListView", Qt::Key_Enter, nullptr, "夜航.mp4"},
                          Case{"fileNameTextField", Qt::Key_Return, nullptr, "夜航.mp4"},
                          Case{"fileNameTextField", Qt::Key_Return, "dawn.mp4", "dawn.mp4"},
                          Case{"fileDialogListView", Qt::Key_Escape, nullptr, nullptr},
                          Case{"fileNameTextField", Qt::Key_Escape, nullptr, nullptr}}) {
        SCOPED_TRACE(std::string(c.focus) + " " + std::to_string(c.key));
        Task<std::optional<QUrl>> saved = panels.save(QStringLiteral("夜航.mp4"), {QStringLiteral("mp4")}, host.window());
        ASSERT_TRUE(dialog());
        ASSERT_TRUE(host.settle());
        QQuickItem *target = itemIn(host.window()->contentItem(), [&](QQuickItem *item) { return item->objectName() == QLatin1String(c.focus); });
        ASSERT_TRUE(target);
        // Return in an empty list would prove nothing, so the folder row has to be there before
        // the key is pressed.
        if (QLatin1String(c.focus) == QLatin1String("fileDialogListView"))
            ASSERT_TRUE(host.waitUntil([&] { return target->property("count").toInt() >= 1; }));
        target->forceActiveFocus(Qt::TabFocusReason);
        // The focus may settle on an item inside the target, so a descendant that holds it is
        // accepted too.
        ASSERT_TRUE(host.waitUntil([&] { QQuickItem *f = host.window()->activeFocusItem(); return f && (f == target || target->isAncestorOf(f)); }));
        if (c.typed) {
            // Selects the whole suggested name so that the first typed character replaces it.
            // Without this "dawn.mp4" would be mixed into "夜航.mp4".
            QTest::keyClick(host.window(), Qt::Key_A, Qt::ControlModifier);
            for (const char *ch = c.typed; *ch; ++ch)
                QTest::keyClick(host.window(), *ch);
        }
        QTest::keyClick(host.window(), c.key);
        // Checked before the task is awaited, so a key that does nothing is reported here with its
        // reason.
        ASSERT_TRUE(host.waitUntil([&] { return dialog() == nullptr; })) << "the panel is still open";
        const std::optional<QUrl> answer = await(std::move(saved));
        if (c.saved)
            EXPECT_EQ(answer.value_or(QUrl()).toLocalFile(), videos + u'/' + QString::fromUtf8(c.saved));
        else
            EXPECT_EQ(answer, std::nullopt);
        EXPECT_EQ(dialog(), nullptr);
    }

    // A click on the folder's row chooses it: Return opens the folder.
    Task<std::optional<QUrl>> saved = panels.save(QStringLiteral("夜航.mp4"), {QStringLiteral("mp4")}, host.window());
    ASSERT_TRUE(dialog());
    QQuickItem *list = itemIn(host.window()->contentItem(), [](QQuickItem *item) { return item->objectName() == QLatin1String("fileDialogListView"); });
    ASSERT_TRUE(list && host.waitUntil([&] { return list->property("count").toInt() >= 1; }));
    ASSERT_TRUE(host.settle());
    // Clicking is what separates this part from the loop above, where the list had the focus but
    // no row had been chosen by the user.
    ASSERT_TRUE(handClick(itemIn(list, [](QQuickItem *item) { return item->objectName() == QLatin1String("fileDialogDelegate0"); })));
    QTest::keyClick(host.window(), Qt::Key_Return);
    // The dialog must still be open and only its folder changed. A panel that saved instead would
    // have no current dialog left.
    ASSERT_TRUE(host.waitUntil([&] { return dialog() && dialog()->property("currentFolder").toUrl() == QUrl::fromLocalFile(videos + QStringLiteral("/资料库")); }));
    QMetaObject::invokeMethod(dialog(), "reject");
    EXPECT_EQ(await(std::move(saved)), std::nullopt);
}

// The save panel's "保存" button: the accepting button of Qt's own panel.
QQuickItem *saveButton(QQuickWindow *window)
{
    // Recognised by its role and not by its label, so it is found in any language and the label
    // can be checked separately.
    return itemIn(window->contentItem(), [](QQuickItem *item) {
        if (!item->inherits("QQuickAbstractButton") || !item->isVisible())
            return false;
        // The attached object that carries the role is a plain QObject child of the button, so it
        // is looked for among children() and not among childItems().
        for (QObject *attached : item->children()) {
            if (attached->inherits("QQuickDialogButtonBoxAttached"))
                return attached->property("buttonRole").toInt() == 0; // the accept role
        }
        return false;
    });
}

// Gives the first item with this object name in tree order, or null when the window has none, so
// callers check it before use.
QQuickItem *namedIn(QQuickWindow *window, const char *name)
{
    return itemIn(window->contentItem(), [&](QQuickItem *item) { return item->objectName() == QLatin1String(name); });
}

// A mouse-only user in an empty folder: "保存" goes with the name in "文件名", and a name typed
// without an extension saves with the file type's.
TEST_F(FilePanelTest, SaveFollowsTheNameAndAddsTheTypesExtension)
{
    InterfaceLanguage::install(*QCoreApplication::instance(), AppLanguage::SimplifiedChinese);
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // Starts from an empty folder, so no row can be picked and no file of the same name is in the
    // way.
    QDir(videos).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(videos));
    struct Case {
        const char *typed;
        const char *saved; // in the videos folder
    };
    // The type's extension is added unless the name already ends in it, in either case of letters.
    // "Third.MP4" therefore stays as typed, the dot in "Mr. Smith" does not count as an extension
    // of this type, and "第四.mkv" becomes "第四.mkv.mp4".
    for (const Case &c : {Case{"Second", "Second.mp4"}, Case{"Third.MP4", "Third.MP4"}, Case{"Mr. Smith", "Mr. Smith.mp4"},
                          Case{"第四.mkv", "第四.mkv.mp4"}}) {
        SCOPED_TRACE(c.typed);
        Task<std::optional<QUrl>> saved = panels.save(QStringLiteral("Talk.mp4"), {QStringLiteral("mp4")}, host.window());
        ASSERT_TRUE(dialog());
        ASSERT_TRUE(host.settle());
        QQuickItem *field = namedIn(host.window(), "fileNameTextField");
        QQuickItem *button = nullptr;
        // The condition also stores the button it finds, so the pointer is set once the wait
        // succeeds.
        ASSERT_TRUE(host.waitUntil([&] { return (button = saveButton(host.window())) != nullptr; }));
        ASSERT_TRUE(field);
        ASSERT_TRUE(button) << textsIn(host.window()->contentItem()).join(u'|').toStdString();
        EXPECT_TRUE(button->isEnabled()) << "with the suggested name";
        EXPECT_EQ(button->property("text").toString(), QStringLiteral("保存"));
        ASSERT_TRUE(handClick(field));
        QTest::keyClick(host.window(), Qt::Key_A, Qt::ControlModifier);
        // Empties the field, which has to switch the save button off until a name is typed again.
        QTest::keyClick(host.window(), Qt::Key_Backspace);
        ASSERT_TRUE(host.settle());
        EXPECT_EQ(field->property("text").toString(), QString());
        EXPECT_FALSE(button->isEnabled()) << "with no name";
        // Each character is sent as the text of a key event without a key code, because characters
        // such as "第" have no Qt::Key of their own.
        for (const QChar ch : QString::fromUtf8(c.typed))
            QTest::sendKeyEvent(QTest::KeyAction::Click, host.window(), Qt::Key_unknown, ch, Qt::NoModifier);
        ASSERT_TRUE(host.settle());
        EXPECT_EQ(field->property("text").toString(), QString::fromUtf8(c.typed));
        EXPECT_TRUE(button->isEnabled()) << "with a typed name";
        host.grab(QStringLiteral("savePanelTyped"));
        ASSERT_TRUE(handClick(button));
        ASSERT_TRUE(host.waitUntil([&] { return dialog() == nullptr; })) << "the panel is still open";
        // The expected path uses the completed name and not the text still in the field, so the
        // extension is part of the answer.
        EXPECT_EQ(await(std::move(saved)).value_or(QUrl()).toLocalFile(), videos + u'/' + QString::fromUtf8(c.saved));
    }
}

// A folder clicked and opened in the list leaves the film's name in "文件名"; the next save
// panel opens in the folder saved to last.
TEST_F(FilePanelTest, OpeningAFolderKeepsTheNameAndTheNextPanelStartsThere)
{
    InterfaceLanguage::install(*QCoreApplication::instance(), AppLanguage::SimplifiedChinese);
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    QDir(videos).removeRecursively();
    const QString inner = videos + QStringLiteral("/出片");
    ASSERT_TRUE(QDir().mkpath(inner));
    Task<std::optional<QUrl>> saved = panels.save(QStringLiteral("Talk.mp4"), {QStringLiteral("mp4")}, host.window());
    ASSERT_TRUE(dialog());
    QQuickItem *list = namedIn(host.window(), "fileDialogListView");
    // The folder made above is the only row, which is why the first delegate can be clicked by its
    // number.
    ASSERT_TRUE(list && host.waitUntil([&] { return list->property("count").toInt() == 1; }));
    ASSERT_TRUE(host.settle());
    QQuickItem *field = namedIn(host.window(), "fileNameTextField");
    ASSERT_TRUE(field);
    ASSERT_TRUE(handClick(namedIn(host.window(), "fileDialogDelegate0")));
    ASSERT_TRUE(host.settle());
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("Talk.mp4")) << "a clicked folder row";
    // The row is looked up again rather than kept from the click above, since the list owns its
    // delegates and may replace them.
    ASSERT_TRUE(handDoubleClick(namedIn(host.window(), "fileDialogDelegate0")));
    ASSERT_TRUE(host.waitUntil([&] { return dialog()->property("currentFolder").toUrl() == QUrl::fromLocalFile(inner); }));
    ASSERT_TRUE(host.settle());
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("Talk.mp4")) << "in the folder opened";
    // Fetched only after the folder was opened, and still enabled because the name was kept.
    QQuickItem *button = saveButton(host.window());
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("保存"));
    host.grab(QStringLiteral("savePanelOpenedFolder"));
    ASSERT_TRUE(handClick(button));
    ASSERT_TRUE(host.waitUntil([&] { return dialog() == nullptr; }));
    // The answer joins the folder now shown with the kept name.
    EXPECT_EQ(await(std::move(saved)).value_or(QUrl()).toLocalFile(), inner + QStringLiteral("/Talk.mp4"));

    // Asked on the same panels, which remember the folder of the last confirmed save. The
    // suggested file is placed in that folder too, not only the folder shown.
    Task<std::optional<QUrl>> next = panels.save(QStringLiteral("Other.mp4"), {QStringLiteral("mp4")}, host.window());
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->property("currentFolder").toUrl(), QUrl::fromLocalFile(inner));
    EXPECT_EQ(dialog()->property("selectedFile").toUrl(), QUrl::fromLocalFile(inner + QStringLiteral("/Other.mp4")));
    QMetaObject::invokeMethod(dialog(), "reject");
    EXPECT_EQ(await(std::move(next)), std::nullopt);
    // A folder that has gone since is not offered: the videos folder is.
    ASSERT_TRUE(QDir(inner).removeRecursively());
    // The remembered folder was deleted just before, so the panel has to check it again at opening
    // time and fall back.
    Task<std::optional<QUrl>> after = panels.save(QStringLiteral("Other.mp4"), {QStringLiteral("mp4")}, host.window());
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->property("currentFolder").toUrl(), QUrl::fromLocalFile(videos));
    QMetaObject::invokeMethod(dialog(), "reject");
    EXPECT_EQ(await(std::move(after)), std::nullopt);
}

// Saving over a file that is there asks first, in the program's alert: 取消 (also Return and
// Escape) shows the panel again with the same name, 替换 takes the file.
TEST_F(FilePanelTest, SavingOverAFileThatIsThereAsksFirst)
{
    InterfaceLanguage::install(*QCoreApplication::instance(), AppLanguage::SimplifiedChinese);
    AlertPresenter alerts{host.engine()};
    // The presenter handed over here is the one the question appears in, so the test can watch and
    // answer it.
    panels.setAlerts(&alerts);
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    QDir(videos).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(videos));
    QFile kept(videos + QStringLiteral("/Talk.mp4"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    // Known content, so that a later read can show that a cancelled question left the file as it
    // was.
    kept.write("the film saved before");
    kept.close();

    // One task covers every pass of the loop. The panel that comes back belongs to the same
    // request, so only the last pass gives an answer.
    Task<std::optional<QUrl>> saved = panels.save(QStringLiteral("Talk.mp4"), {QStringLiteral("mp4")}, host.window());
    // Key_unknown stands for the pass answered by mouse. It must come last, because it accepts the
    // replacement and leaves the loop.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_unknown}) {
        SCOPED_TRACE(int(key));
        ASSERT_TRUE(dialog());
        ASSERT_TRUE(host.settle());
        QQuickItem *button = nullptr;
        // Looked up in every pass, as the panel that returns may have new items. It is clicked
        // only once it is enabled.
        ASSERT_TRUE(host.waitUntil([&] { return (button = saveButton(host.window())) != nullptr && button->isEnabled(); }));
        EXPECT_EQ(namedIn(host.window(), "fileNameTextField")->property("text").toString(), QStringLiteral("Talk.mp4"));
        ASSERT_TRUE(handClick(button));
        ASSERT_TRUE(host.waitUntil([&] { return alerts.showing(); })) << "nothing asked";
        EXPECT_EQ(alerts.title(), QStringLiteral("「Talk.mp4」已存在。要替换它吗？"));
        // The panel is gone while the question shows, so there is no current dialog at this point.
        EXPECT_EQ(dialog(), nullptr);
        if (key == Qt::Key_unknown) {
            ScreenshotHarness screen;
            ASSERT_TRUE(screen.attach(alerts.window()));
            screen.grab(QStringLiteral("replaceQuestion"));
            handClick(alerts.window(), screen.sceneRect(QStringLiteral("alertButton_replace")).center().toPoint());
            break;
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(alerts.window()));
        alerts.window()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(alerts.window(), 20000));
        QTest::keyClick(alerts.window(), key);
        // Waits for both halves: the question has to be gone and a panel has to be current again
        // before the next pass uses it.
        ASSERT_TRUE(host.waitUntil([&] { return !alerts.showing() && dialog(); })) << "the panel did not come back";
        EXPECT_EQ(dialog()->property("currentFolder").toUrl(), QUrl::fromLocalFile(videos));
        QFile still(videos + QStringLiteral("/Talk.mp4"));
        ASSERT_TRUE(still.open(QIODevice::ReadOnly));
        // Neither Return nor Escape may touch the existing film, so its bytes are compared after
        // each.
        EXPECT_EQ(still.readAll(), QByteArray("the film saved before"));
    }
    EXPECT_EQ(await(std::move(saved)).value_or(QUrl()).toLocalFile(), videos + QStringLiteral("/Talk.mp4"));
}

// Asked for without a window, the panel belongs to the focused one; the question about a file
// that is there takes the focus, and the panel that comes back after 取消 is drawn in the same
// window again, not in the question's, which is going away.
TEST_F(FilePanelTest, APanelShownAgainAfterTheQuestionKeepsItsWindow)
{
    AlertPresenter alerts{host.engine()};
    panels.setAlerts(&alerts);
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    ASSERT_TRUE(QDir().mkpath(videos));
    QFile kept(videos + QStringLiteral("/Talk.mp4"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    // An empty file is enough, because the question depends on the file being there and not on its
    // content.
    kept.close();
    // The request below names no window, so the host has to be the focused one when the panel
    // picks its owner.
    ASSERT_TRUE(host.activate());

    Task<std::optional<QUrl>> saved = panels.save(QStringLiteral("Talk.mp4"), {QStringLiteral("mp4")});
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(int(key));
        ASSERT_TRUE(dialog());
        EXPECT_EQ(dialog()->property("parentWindow").value<QWindow *>(), host.window());
        ASSERT_TRUE(host.settle());
        QQuickItem *button = nullptr;
        ASSERT_TRUE(host.waitUntil([&] { return (button = saveButton(host.window())) != nullptr && button->isEnabled(); }));
        ASSERT_TRUE(handClick(button));
        ASSERT_TRUE(host.waitUntil([&] { return alerts.showing(); })) << "nothing asked";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(alerts.window()));
        // Moves the focus to the question on purpose. A panel that chose its window again by focus
        // would now pick the alert.
        alerts.window()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(alerts.window(), 20000));
        QTest::keyClick(alerts.window(), key);
        ASSERT_TRUE(host.waitUntil([&] { return !alerts.showing() && dialog(); })) << "the panel did not come back";
        // Compared with the host after each answer, because the window chosen for the first
        // showing has to be kept for the later ones.
        EXPECT_EQ(dialog()->property("parentWindow").value<QWindow *>(), host.window());
        EXPECT_EQ(dialog()->property("currentFolder").toUrl(), QUrl::fromLocalFile(videos));
    }
    // Goes to the host window, which again holds the returned panel, and ends the request that
    // both passes shared.
    QTest::keyClick(host.window(), Qt::Key_Escape);
    EXPECT_EQ(await(std::move(saved)), std::nullopt);
    // And the next one opens.
    Task<QList<QUrl>> next = panels.chooseMediaFiles(host.window());
    ASSERT_TRUE(dialog());
    QMetaObject::invokeMethod(dialog(), "reject");
    EXPECT_TRUE(await(std::move(next)).isEmpty());
}

// A panel whose window closes, or goes, answers "cancelled", and the next panel opens.
TEST_F(FilePanelTest, APanelWhoseWindowClosesOrGoesLetsTheNextOneOpen)
{
    // The first pass closes the window but keeps it alive, the second destroys it together with
    // its engine's harness.
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "closed");
        // Held by pointer so that the second pass can destroy it while the panel is still open.
        auto other = std::make_unique<ScreenshotHarness>();
        ASSERT_TRUE(other->showQml("Item { width: 10; height: 10 }", {}, QSize(700, 500)));
        Task<std::optional<QUrl>> asked = panels.chooseFolder({}, other->window());
        ASSERT_TRUE(dialog());
        ASSERT_TRUE(other->settle());
        if (destroyed)
            other.reset();
        else
            other->window()->close();
        // No one accepted or rejected the dialog, so the answer has to come from the loss of the
        // window itself.
        EXPECT_EQ(await(std::move(asked)), std::nullopt);
        EXPECT_EQ(dialog(), nullptr);
        // Only one panel may show at a time, so this one opens only if the lost panel has given up
        // its place.
        Task<std::optional<QUrl>> next = panels.chooseFolder({}, host.window());
        ASSERT_TRUE(dialog()) << "the next panel did not open";
        QMetaObject::invokeMethod(dialog(), "reject");
        EXPECT_EQ(await(std::move(next)), std::nullopt);
    }
}

QQuickItem *folderRow(QQuickWindow *window, const QString &name)
{
    // Rows are picked by file name rather than by number, so a test does not depend on how the
    // list sorts them. The result is null while the row has no delegate.
    return itemIn(window->contentItem(), [&](QQuickItem *item) {
        return item->objectName().startsWith(QLatin1String("folderDialogDelegate")) && item->property("fileName").toString() == name;
    });
}

// The folder panel chooses no row for the user: 打开 takes the folder shown, also after a folder
// is opened; a row clicked is the answer. A folder the check refuses brings the panel back where
// it was, with the reason under its title.
TEST_F(FilePanelTest, AFolderPanelTakesTheShownFolderUntilARowIsPickedAndRefusesWhatItsCheckRefuses)
{
    InterfaceLanguage::install(*QCoreApplication::instance(), AppLanguage::SimplifiedChinese);
    const QString start = TestEnvironment::makeFolder(QStringLiteral("home"));
    // Each top folder holds one more folder. The start folder then lists two rows and an opened
    // one lists a single row, which lets the row count tell them apart.
    for (const char *name : {"影视库.pelko/江边散步", "出片/夏天"})
        ASSERT_TRUE(QDir().mkpath(start + u'/' + QString::fromUtf8(name)));
    // An empty string accepts the folder, and any other text refuses it and is the reason shown.
    // "影视库.pelko" is refused by its name, "出片" passes.
    const FilePanels::FolderCheck check = [](const QString &folder) {
        return folder.contains(QStringLiteral(".pelko")) ? QStringLiteral("资料库里不能存放导出的文件。") : QString();
    };
    QQuickItem *list = nullptr;
    // Finds the list again at each try, because a refused panel comes back as another dialog with
    // another list. It also leaves the list it found in the outer pointer for the checks that
    // follow.
    const auto listed = [&](int count) {
        return host.waitUntil([&] {
            list = namedIn(host.window(), "folderDialogListView");
            return list && list->property("count").toInt() == count;
        });
    };

    // 打开 with nothing picked, in the folder opened and in the one it starts in.
    Task<std::optional<QUrl>> asked = panels.chooseFolder(QUrl::fromLocalFile(start), host.window(), check);
    ASSERT_TRUE(dialog());
    ASSERT_TRUE(listed(2));
    ASSERT_TRUE(host.settle());
    // An index of -1 means no row is chosen, so the selected folder is the one being shown.
    EXPECT_EQ(list->property("currentIndex").toInt(), -1);
    EXPECT_EQ(dialog()->property("selectedFolder").toUrl(), QUrl::fromLocalFile(start));
    ASSERT_TRUE(handDoubleClick(folderRow(host.window(), QStringLiteral("出片"))));
    ASSERT_TRUE(host.waitUntil([&] { return dialog()->property("currentFolder").toUrl() == QUrl::fromLocalFile(start + QStringLiteral("/出片")); }));
    ASSERT_TRUE(listed(1));
    ASSERT_TRUE(host.settle());
    // Opening a folder must not choose its first row either, otherwise accepting would answer "夏天"
    // and not "出片".
    EXPECT_EQ(list->property("currentIndex").toInt(), -1);
    host.grab(QStringLiteral("folderPanelNothingChosen"));
    QMetaObject::invokeMethod(dialog(), "accept");
    EXPECT_EQ(await(std::move(asked)), std::optional<QUrl>(QUrl::fromLocalFile(start + QStringLiteral("/出片"))));

    // A library picked by hand is refused: the panel shows again in the same folder with the reason.
    Task<std::optional<QUrl>> picked = panels.chooseFolder(QUrl::fromLocalFile(start), host.window(), check);
    ASSERT_TRUE(dialog());
    ASSERT_TRUE(listed(2));
    ASSERT_TRUE(host.settle());
    ASSERT_TRUE(handClick(folderRow(host.window(), QStringLiteral("影视库.pelko"))));
    ASSERT_TRUE(host.waitUntil([&] { return dialog()->property("selectedFolder").toUrl() == QUrl::fromLocalFile(start + QStringLiteral("/影视库.pelko")); }));
    // Kept only to compare addresses: the panel shown after a refusal has to be a different
    // dialog, so waiting for any dialog would succeed too early.
    QObject *first = dialog();
    QMetaObject::invokeMethod(dialog(), "accept");
    ASSERT_TRUE(host.waitUntil([&] { return dialog() && dialog() != first; })) << "the panel did not stay";
    // The panel returns to the folder that was listed and does not enter the refused one.
    EXPECT_EQ(dialog()->property("currentFolder").toUrl(), QUrl::fromLocalFile(start));
    ASSERT_TRUE(host.settle());
    EXPECT_TRUE(textsIn(host.window()->contentItem()).contains(QStringLiteral("资料库里不能存放导出的文件。")));
    host.grab(QStringLiteral("folderPanelRefused"));
    ASSERT_TRUE(listed(2));
    ASSERT_TRUE(handClick(folderRow(host.window(), QStringLiteral("出片"))));
    ASSERT_TRUE(host.waitUntil([&] { return dialog()->property("selectedFolder").toUrl() == QUrl::fromLocalFile(start + QStringLiteral("/出片")); }));
    QMetaObject::invokeMethod(dialog(), "accept");
    // The same request goes on after the refusal, so its task gives the second choice.
    EXPECT_EQ(await(std::move(picked)), std::optional<QUrl>(QUrl::fromLocalFile(start + QStringLiteral("/出片"))));
}

// By keys in the folder panel: Return on a row picked with the arrows opens that folder, as a
// double-click does; Return with no row picked presses 打开 and answers the folder shown.
TEST_F(FilePanelTest, ReturnInTheFolderListOpensThePickedRowElseAnswersTheShownFolder)
{
    InterfaceLanguage::install(*QCoreApplication::instance(), AppLanguage::SimplifiedChinese);
    const QString start = TestEnvironment::makeFolder(QStringLiteral("home"));
    // Gives one row both before and after the folder is opened, and the inner row shows that
    // Return does not pick it.
    ASSERT_TRUE(QDir().mkpath(start + QStringLiteral("/出片/夏天")));
    Task<std::optional<QUrl>> asked = panels.chooseFolder(QUrl::fromLocalFile(start), host.window());
    ASSERT_TRUE(dialog());
    QQuickItem *list = nullptr;
    ASSERT_TRUE(host.waitUntil([&] {
        list = namedIn(host.window(), "folderDialogListView");
        // The list must take the focus by itself, since the test only sends keys and never clicks
        // into the panel.
        return list && list->property("count").toInt() == 1 && list->hasActiveFocus();
    })) << "the list does not hold the keys";
    ASSERT_TRUE(host.settle());
    // With no row chosen at first, one press of Down picks the first row, and the selected folder
    // follows it.
    QTest::keyClick(host.window(), Qt::Key_Down);
    ASSERT_TRUE(host.waitUntil([&] { return dialog()->property("selectedFolder").toUrl() == QUrl::fromLocalFile(start + QStringLiteral("/出片")); }));
    QTest::keyClick(host.window(), Qt::Key_Return);
    ASSERT_TRUE(host.waitUntil([&] { return dialog() && dialog()->property("currentFolder").toUrl() == QUrl::fromLocalFile(start + QStringLiteral("/出片")); }))
        << "Return on the picked row did not open it";
    // The count is 1 in both folders and cannot show the change alone. The index going back to -1
    // shows that nothing is picked in the folder now open.
    ASSERT_TRUE(host.waitUntil([&] { return list->property("count").toInt() == 1 && list->property("currentIndex").toInt() == -1; }));
    ASSERT_TRUE(host.settle());
    // The same key as before now answers instead of opening, because no row is picked.
    QTest::keyClick(host.window(), Qt::Key_Return);
    ASSERT_TRUE(host.waitUntil([&] { return dialog() == nullptr; })) << "Return did not press 打开";
    EXPECT_EQ(await(std::move(asked)), std::optional<QUrl>(QUrl::fromLocalFile(start + QStringLiteral("/出片"))));
}

TEST_F(FilePanelTest, MediaFilesAndExecutablePanelsAndOnePanelAtATime)
{
    Task<QList<QUrl>> media = panels.chooseMediaFiles(host.window());
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->property("fileMode").toInt(), 1); // several files
    EXPECT_TRUE(dialog()->property("nameFilters").toStringList().value(0).contains(QStringLiteral("*.mp4")));
    EXPECT_EQ(dialog()->property("title").toString(), QStringLiteral("导入本地视频")); // as 本地文件's
    // The type list shows the filter's name alone: its hundred patterns would be cut.
    ASSERT_TRUE(host.settle());
    QQuickItem *types = itemIn(host.window()->contentItem(), [](QQuickItem *item) { return item->inherits("QQuickComboBox") && item->isVisible(); });
    ASSERT_TRUE(types);
    EXPECT_EQ(types->property("displayText").toString(), QStringLiteral("视频和音频"));
    // The name is the part of a filter before its patterns. A filter made of a pattern alone has
    // no name and is given back whole.
    EXPECT_EQ(FilePanelStyle::filterName(FilePanels::mediaNameFilter()), QStringLiteral("视频和音频"));
    EXPECT_EQ(FilePanelStyle::filterName(QStringLiteral("*.mp4")), QStringLiteral("*.mp4"));
    host.grab(QStringLiteral("mediaPanel"));
    // While one panel shows, another request answers "cancelled" at once.
    EXPECT_EQ(await(panels.chooseExecutable(host.window())), std::nullopt);
    QMetaObject::invokeMethod(dialog(), "reject");
    EXPECT_TRUE(await(std::move(media)).isEmpty());

    Task<std::optional<QUrl>> executable = panels.chooseExecutable(host.window());
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->property("title").toString(), QStringLiteral("选择可执行文件"));
    EXPECT_EQ(dialog()->property("fileMode").toInt(), 0);
    // With no start folder to pass in, this panel picks its own.
    EXPECT_EQ(dialog()->property("currentFolder").toUrl(), QUrl::fromLocalFile(QStringLiteral("/usr/local/bin")));
    host.grab(QStringLiteral("executablePanel"));
    QMetaObject::invokeMethod(dialog(), "reject");
    EXPECT_EQ(await(std::move(executable)), std::nullopt);

    // A panel whose owner goes away answers "cancelled" rather than never.
    auto owner = std::make_unique<FilePanels>(host.engine());
    Task<QList<QUrl>> orphan = owner->chooseMediaFiles(host.window());
    // Destroys the panels with a request still open. The task was moved out to the test, so it can
    // be awaited after its owner is gone.
    owner.reset();
    EXPECT_TRUE(await(std::move(orphan)).isEmpty());
}

TEST(FilePanels, TheMediaFilterNamesVideoAndAudioTypesOnly)
{
    const QString filter = FilePanels::mediaNameFilter();
    EXPECT_TRUE(filter.startsWith(QStringLiteral("视频和音频 (")));
    for (const char *pattern : {"*.mp4", "*.mkv", "*.mov", "*.webm", "*.mp3", "*.m4a", "*.flac"})
        EXPECT_TRUE(filter.contains(QLatin1String(pattern))) << pattern;
    // The added space marks the end of a pattern in the list, so a longer pattern that begins with
    // the same letters is not taken for it.
    for (const char *pattern : {"*.txt", "*.srt", "*.png"})
        EXPECT_FALSE(filter.contains(QLatin1String(pattern) + QLatin1Char(' '))) << pattern;
}

} // namespace
} // namespace pelko::test
