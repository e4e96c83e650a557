#include "common/Darkroom.h"
#include "support/HandInput.h"
#include "support/ScreenshotHarness.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// Two cards as the popover shows them under a failed row, 288 wide.
constexpr auto cards = R"(
    Column {
        width: 288
        spacing: 12
        property int dismissals
        property int retries
        property int feedbacks
        property string feedbackSource
        property string feedbackFirstLine
        FailureDetails {
            id: translation
            objectName: "translation"
            width: parent.width
            title: "翻译失败"
            detail: "接口返回 401 Unauthorized：请检查 API 密钥\nAuthorization: Bearer sk-abcdefghijklmnopqrstuvwx\n请求 ID：req_8f2c\n模型：deepseek-chat\n重试 3 次后放弃\n第六行\n第七行不显示"
            onDismissRequested: parent.dismissals++
            onRetryRequested: parent.retries++
            onFeedbackRequested: {
                parent.feedbacks++
                parent.feedbackSource = translation.details.feedbackSource
                parent.feedbackFirstLine = translation.details.feedbackLines[0]
            }
        }
        FailureDetails {
            objectName: "recognition"
            width: parent.width
            isOriginal: true
            title: "识别失败"
            detail: "识别失败"
        }
    })";

void click(ScreenshotHarness &screen, const QString &card, const QString &button)
{
    QQuickItem *item = ScreenshotHarness::find(button, screen.find(card));
    ASSERT_TRUE(item) << button.toStdString();
    handClick(screen.window(), screen.sceneRect(item).center().toPoint());
}

TEST(FailureDetailsScreens, ShowTheMaskedErrorAndHandEachButtonToTheOwner)
{
    ScreenshotHarness screen;
    QQuickItem *column = screen.showQml(cards, {}, QSize(320, 320));
    ASSERT_TRUE(column);
    screen.grab();

    QQuickItem *detail = screen.find(QStringLiteral("failureDetail"));
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_FALSE(detail->property("text").toString().contains(QStringLiteral("sk-abc")));
    // Six lines at most: the card stops short of the seventh.
    const QRectF card = screen.sceneRect(QStringLiteral("translation"));
    EXPECT_LT(detail->height(), detail->property("contentHeight").toReal());
    EXPECT_GT(screen.countPixels(screen.sceneRect(QStringLiteral("failureTitle")), Darkroom::coral(), 40), 20);
    // The coral ring, blended at 35 % over the ground.
    const QColor ring = screen.pixel({card.center().x(), card.top() + 0.5});
    EXPECT_GT(ring.red(), ring.blue() + 30);

    // A detail equal to the title shows the title alone.
    QQuickItem *repeated = ScreenshotHarness::find(QStringLiteral("failureDetail"), screen.find(QStringLiteral("recognition")));
    ASSERT_TRUE(repeated);
    EXPECT_FALSE(repeated->isVisible());

    QGuiApplication::clipboard()->setText(QStringLiteral("旧内容"));
    click(screen, QStringLiteral("translation"), QStringLiteral("copyButton"));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("翻译失败\n接口返回 401")));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("Bearer ••••")));
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains(QStringLiteral("sk-abc")));

    // The feedback link opens the form about the failure beside itself; Escape closes it.
    click(screen, QStringLiteral("translation"), QStringLiteral("feedbackButton"));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("feedbackPopover")) != nullptr; }));
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("feedback"));
    QObject *form = screen.find(QStringLiteral("feedbackPopover"))->property("form").value<QObject *>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->property("source").toString(), QStringLiteral("translate_failed"));
    QTest::keyClick(screen.window(), Qt::Key_Escape);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("feedbackPopover")) == nullptr; }));
    click(screen, QStringLiteral("translation"), QStringLiteral("dismissButton"));
    click(screen, QStringLiteral("translation"), QStringLiteral("retryButton"));
    EXPECT_EQ(column->property("feedbacks").toInt(), 1);
    EXPECT_EQ(column->property("feedbackSource").toString(), QStringLiteral("translateFailed"));
    EXPECT_EQ(column->property("feedbackFirstLine").toString(), QStringLiteral("翻译 · 翻译失败"));
    EXPECT_EQ(column->property("dismissals").toInt(), 1);
    EXPECT_EQ(column->property("retries").toInt(), 1);
}

} // namespace
} // namespace pelko::test
