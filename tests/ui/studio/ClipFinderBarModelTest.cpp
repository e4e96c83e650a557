/*
 * Drives the model of the clip finder bar with no window, against a loopback server in place of
 * the AI service. The search cases set the server's reply before connecting a provider, start a
 * search, and wait until it is idle before they read its outcome. That outcome shows in the
 * layout, the message and the suggestions on the studio's item, while the menu cases check that a
 * choice reaches the settings and comes back in the menu's items.
 */
#include "ClipFinderFixture.h"

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

TEST(ClipFinderBarModel, WithoutAProviderLeadsToTheSettings)
{
    Bar bar;
    EXPECT_EQ(bar.bar->layout(), ClipFinderBarModel::NoProvider);
    // With no provider, find() must leave the studio idle rather than start a search that cannot
    // be answered.
    bar.bar->find();
    EXPECT_FALSE(bar.studio.model->isSuggesting());
    bar.bar->openSettings();
    EXPECT_EQ(bar.settingsShown, 1);
}

TEST(ClipFinderBarModel, FindsThenReRunsAndTheCompactButtonStopsARunningSearch)
{
    Bar bar;
    // One clip in the reply becomes one suggestion, and having a suggestion is what moves the bar
    // to its compact layout further down.
    bar.server.route(completions, chatReply(QStringLiteral(
        R"({"clips": [{"title": "开场", "reason": "有趣", "first": 0, "last": 2}]})")));
    bar.connectProvider();
    ASSERT_EQ(bar.bar->layout(), ClipFinderBarModel::Ready);
    EXPECT_EQ(bar.bar->messageText(), QStringLiteral("6 句字幕，大约半分钟。"));

    // Set up before find(), because the bar changes during that call. No event loop runs between
    // find() and the checks after it, so the running state has to be in place when it returns.
    QSignalSpy changed(bar.bar.get(), &ClipFinderBarModel::changed);
    bar.bar->find();
    EXPECT_EQ(bar.bar->layout(), ClipFinderBarModel::Running);
    EXPECT_EQ(bar.bar->status(), QStringLiteral("正在读 6 句字幕…"));
    EXPECT_EQ(bar.bar->runningLine(), QStringLiteral("DeepSeek · deepseek-chat · 4–6 段"));
    EXPECT_GE(changed.size(), 1);
    bar.waitUntilIdle();
    ASSERT_EQ(bar.studio.item->clipSuggestions().size(), 1);
    EXPECT_EQ(bar.bar->layout(), ClipFinderBarModel::Compact);
    EXPECT_EQ(bar.server.requestsTo(completions).size(), 1);

    // The same call starts a search when idle and stops it when one is running. The two calls
    // follow each other with no turn of the event loop, so the reply cannot end the search in
    // between.
    bar.bar->rerun();
    EXPECT_TRUE(bar.bar->rerunSpins());
    EXPECT_TRUE(bar.studio.model->isSuggesting());
    bar.bar->rerun();
    EXPECT_FALSE(bar.studio.model->isSuggesting()) << "the compact bar stops the search it started";
    EXPECT_FALSE(bar.bar->rerunSpins());
    EXPECT_EQ(bar.bar->layout(), ClipFinderBarModel::Compact) << "the earlier suggestions stay";
}

TEST(ClipFinderBarModel, AFailureOffersARetry)
{
    Bar bar;
    bar.server.route(completions, HttpResponse::text(500, "坏了"));
    bar.connectProvider();
    bar.bar->find();
    bar.waitUntilIdle();
    // With no earlier suggestions a failed search returns to the full layout, where the find
    // button serves as the retry.
    EXPECT_EQ(bar.bar->layout(), ClipFinderBarModel::Ready);
    EXPECT_EQ(bar.bar->message(), ClipFinderBarModel::ErrorMessage);
    EXPECT_TRUE(bar.bar->messageText().endsWith(QStringLiteral(" 可以重试，或换一个模型。"))) << bar.bar->messageText().toStdString();
    EXPECT_EQ(bar.bar->findButton(), QStringLiteral("重试"));
    EXPECT_EQ(bar.bar->feedbackContext().source, FeedbackContext::Source::ClipsFailed);
}

// Each way a service can let the finder down gets its own words and its own advice: a refused
// key points to the settings, a reply in prose is not "nothing found", a web page is named.
struct FinderFailure {
    // Printed when a check fails. The test names use the case's index instead, since these names
    // contain spaces, which GoogleTest does not allow there.
    const char *name;
    HttpResponse response;
    ClipFinderBarModel::Message message;
    const char *says;    // the start of the message
    const char *advises; // its end
};

class ClipFinderFailure : public ::testing::TestWithParam<FinderFailure> {};

TEST_P(ClipFinderFailure, SaysTheCauseAndWhatToDo)
{
    const FinderFailure &c = GetParam();
    Bar bar;
    bar.server.route(completions, c.response);
    bar.connectProvider();
    bar.bar->find();
    bar.waitUntilIdle();
    const QString text = bar.bar->messageText();
    EXPECT_EQ(bar.bar->message(), c.message) << c.name;
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.says))) << c.name << ": " << text.toStdString();
    EXPECT_TRUE(text.endsWith(QString::fromUtf8(c.advises))) << c.name << ": " << text.toStdString();
    // Neither the library's own error wording nor the "nothing found" text may show through, even
    // in the middle of a message whose start and end are right.
    for (const char *qtWords : {"illegal value", "Connection", "非法值", "没有找到合适的片段"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(qtWords))) << c.name << ": " << text.toStdString();
}

// The two refusals lead to the key and the web page to the base URL, although the page comes with
// status 200: success in HTTP does not make it an answer. Prose is the model's doing, so it gets
// the advice to retry.
INSTANTIATE_TEST_SUITE_P(Services, ClipFinderFailure, ::testing::Values(
    FinderFailure{"refused key", HttpResponse::text(401, R"({"error":{"message":"Invalid API key"}})"),
                  ClipFinderBarModel::ErrorMessage, "接口返回 HTTP 401", "请在 设置 › AI 服务 中检查 API Key。"},
    FinderFailure{"forbidden", HttpResponse::text(403, "forbidden"),
                  ClipFinderBarModel::ErrorMessage, "接口返回 HTTP 403", "请在 设置 › AI 服务 中检查 API Key。"},
    FinderFailure{"prose instead of the asked form", chatReply(QStringLiteral("第 2 句到第 4 句最精彩，可以剪成一段。")),
                  ClipFinderBarModel::ErrorMessage, "模型没有按要求的格式回答", "可以重试，或换一个模型。"},
    FinderFailure{"a web page with 200", HttpResponse::text(200, "<!DOCTYPE html><html><body>Welcome</body></html>", "text/html"),
                  ClipFinderBarModel::ErrorMessage, "接口返回了一个网页", "请在 设置 › AI 服务 中检查 Base URL。"}),
    [](const auto &info) { return std::string("Case") + std::to_string(info.index); });

// An empty list in the asked form is a valid answer, so it must not be reported as an error the
// way prose is.
TEST(ClipFinderBarModel, AWholeAnswerWithoutClipsIsNothingFound)
{
    Bar bar;
    bar.server.route(completions, chatReply(QStringLiteral(R"({"clips": []})")));
    bar.connectProvider();
    bar.bar->find();
    bar.waitUntilIdle();
    EXPECT_EQ(bar.bar->message(), ClipFinderBarModel::NothingFoundMessage);
    EXPECT_EQ(bar.bar->messageText(), QStringLiteral("没有找到合适的片段，换个模型试试。"));
}

TEST(ClipFinderBarModel, ModelMenuChoosesTheFinderModel)
{
    Bar bar;
    bar.connectProvider();
    QVariantList items = bar.bar->modelItems();
    // Row 0 is the provider's heading, so the models begin at row 1 and the second model is row 2,
    // which needs at least three rows.
    ASSERT_GE(items.size(), 3) << "DeepSeek offers more than one model";
    EXPECT_EQ(items[0].toMap().value(QStringLiteral("text")).toString(), QStringLiteral("DeepSeek"));
    EXPECT_TRUE(items[0].toMap().value(QStringLiteral("heading")).toBool());
    const QString second = items[2].toMap().value(QStringLiteral("text")).toString();
    // The model is chosen by the index stored in the row, not by the row's position, which also
    // counts headings.
    bar.bar->chooseModel(items[2].toMap().value(QStringLiteral("index")).toInt());
    EXPECT_EQ(bar.settings.clipFinderChoice()->model, second);
    EXPECT_EQ(bar.bar->model(), second);

    // The list fetched earlier is a copy from before the choice, so it is fetched again.
    // Collecting every checked row also catches an old choice that stayed checked.
    items = bar.bar->modelItems();
    QStringList checked;
    for (const QVariant &entry : items) {
        if (entry.toMap().value(QStringLiteral("checked")).toBool())
            checked << entry.toMap().value(QStringLiteral("text")).toString();
    }
    EXPECT_EQ(checked, QStringList{second});
}

TEST(ClipFinderBarModel, AmountMenu)
{
    Bar bar;
    // Amounts are chosen by position: 2 is the last of the three, Many, shown as 8–12.
    bar.bar->setAmount(2);
    EXPECT_EQ(bar.settings.clipFinderAmount(), ClipAmount::Many);
    EXPECT_EQ(bar.bar->amountText(), QStringLiteral("8–12 段"));
    const QVariantList items = bar.bar->amountItems();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].toMap().value(QStringLiteral("text")).toString(), QStringLiteral("少一些 · 2–3 段"));
    EXPECT_TRUE(items[2].toMap().value(QStringLiteral("checked")).toBool());
    EXPECT_FALSE(items[1].toMap().value(QStringLiteral("checked")).toBool());
    // Position 7 is beyond the three choices, so it is ignored and Many stays.
    bar.bar->setAmount(7);
    EXPECT_EQ(bar.settings.clipFinderAmount(), ClipAmount::Many);
}

} // namespace
} // namespace pelko::test
