// The library window with a prompt waiting, and windows opening beside it.
#include "PromptFront.h"
#include "QuickPrompter.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace pelko {
namespace {

bool waitForFocus(QWindow *window)
{
    return QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window; }, 10000);
}

// One bad file among good ones: its alert comes up while the players of the others open. The
// alert's window stays in front of every one of them until it is answered.
TEST(PromptFront, AWaitingAlertStaysInFrontOfWindowsThatOpen)
{
    QWindow library;
    library.resize(400, 300);
    library.show();
    QuickPrompter prompter;
    PromptFront front(library, prompter);

    QWindow before;
    before.resize(300, 200);
    before.show();
    before.requestActivate();
    ASSERT_TRUE(waitForFocus(&before));

    PromptRequest alert;
    alert.kind = PromptRequest::Kind::Alert;
    alert.message = QStringLiteral("无法导入「坏.mp4」");
    alert.buttons = {QStringLiteral("好")};
    Task<PromptAnswer> answered = prompter.present(alert);
    EXPECT_TRUE(waitForFocus(&library)) << "the alert's window did not come forward";

    QWindow player;
    player.resize(300, 200);
    player.show();
    player.requestActivate();
    front.windowOpened();
    EXPECT_TRUE(waitForFocus(&library)) << "a player opened over the waiting alert";

    prompter.answer(0);
    QWindow later;
    later.resize(300, 200);
    later.show();
    later.requestActivate();
    front.windowOpened();
    EXPECT_TRUE(waitForFocus(&later)) << "with no alert waiting, a new window keeps the front";
}

} // namespace
} // namespace pelko
