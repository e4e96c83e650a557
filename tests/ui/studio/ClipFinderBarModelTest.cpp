#include "ClipFinderFixture.h"

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

TEST(ClipFinderBarModel, WithoutAProviderLeadsToTheSettings)
{
    Bar bar;
    EXPECT_EQ(bar.bar->layout(), ClipFinderBarModel::NoProvider);
    bar.bar->find();
    EXPECT_FALSE(bar.studio.model->isSuggesting());
    bar.bar->openSettings();
    EXPECT_EQ(bar.settingsShown, 1);
}

TEST(ClipFinderBarModel, FindsThenReRunsAndTheCompactButtonStopsARunningSearch)
{
    Bar bar;
    bar.server.route(completions, chatReply(QStringLiteral(
        R"({"clips": [{"title": "开场", "reason": "有趣", "first": 0, "last": 2}]})")));
    bar.connectProvider();
    ASSERT_EQ(bar.bar->layout(), ClipFinderBarModel::Ready);
    EXPECT_EQ(bar.bar->messageText(), QStringLiteral("6 句字幕，大约半分钟。"));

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
    EXPECT_EQ(bar.bar->layout(), ClipFinderBarModel::Ready);
    EXPECT_EQ(bar.bar->message(), ClipFinderBarModel::ErrorMessage);
    EXPECT_TRUE(bar.bar->messageText().endsWith(QStringLiteral(" 可以重试，或换一个模型。"))) << bar.bar->messageText().toStdString();
    EXPECT_EQ(bar.bar->findButton(), QStringLiteral("重试"));
    EXPECT_EQ(bar.bar->feedbackContext().source, FeedbackContext::Source::ClipsFailed);
}

TEST(ClipFinderBarModel, ModelMenuChoosesTheFinderModel)
{
    Bar bar;
    bar.connectProvider();
    QVariantList items = bar.bar->modelItems();
    ASSERT_GE(items.size(), 3) << "DeepSeek offers more than one model";
    EXPECT_EQ(items[0].toMap().value(QStringLiteral("text")).toString(), QStringLiteral("DeepSeek"));
    EXPECT_TRUE(items[0].toMap().value(QStringLiteral("heading")).toBool());
    const QString second = items[2].toMap().value(QStringLiteral("text")).toString();
    bar.bar->chooseModel(items[2].toMap().value(QStringLiteral("index")).toInt());
    EXPECT_EQ(bar.settings.clipFinderChoice()->model, second);
    EXPECT_EQ(bar.bar->model(), second);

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
    bar.bar->setAmount(2);
    EXPECT_EQ(bar.settings.clipFinderAmount(), ClipAmount::Many);
    EXPECT_EQ(bar.bar->amountText(), QStringLiteral("8–12 段"));
    const QVariantList items = bar.bar->amountItems();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].toMap().value(QStringLiteral("text")).toString(), QStringLiteral("少一些 · 2–3 段"));
    EXPECT_TRUE(items[2].toMap().value(QStringLiteral("checked")).toBool());
    EXPECT_FALSE(items[1].toMap().value(QStringLiteral("checked")).toBool());
    bar.bar->setAmount(7);
    EXPECT_EQ(bar.settings.clipFinderAmount(), ClipAmount::Many);
}

} // namespace
} // namespace pelko::test
