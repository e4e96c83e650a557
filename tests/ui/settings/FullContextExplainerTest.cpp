#include "FullContextExplainer.h"

#include "settings/SettingsFixture.h"
#include "support/ContextMarkingTranslator.h"

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

TEST(FullContextTermBar, SplitsTheWidthByCountWithTwoPointGaps)
{
    const QList<double> split = FullContextExplainer::termWidths({17, 14}, 300);
    ASSERT_EQ(split.size(), 2);
    EXPECT_NEAR(split[0], 163.4, 0.05);
    EXPECT_NEAR(split[1], 134.6, 0.05);
    EXPECT_EQ(FullContextExplainer::termWidths({31}, 300), QList<double>{300}) << "one segment, no gap";
    EXPECT_TRUE(FullContextExplainer::termWidths({}, 300).isEmpty());

    FullContextExplainer explainer;
    const QVariantList without = explainer.termSegments(false, 300);
    ASSERT_EQ(without.size(), 2);
    EXPECT_EQ(without[0].toMap()["label"], "智能体 17");
    EXPECT_FALSE(without[0].toMap()["stray"].toBool());
    EXPECT_EQ(without[1].toMap()["label"], "代理 14");
    EXPECT_TRUE(without[1].toMap()["stray"].toBool());
    EXPECT_NEAR(without[1].toMap()["x"].toDouble(), 165.4, 0.05);
    EXPECT_EQ(explainer.termSegments(true, 300)[0].toMap()["label"], "智能体 31");
}

TEST(FullContextExamples, TheBatchWithoutContextIsOneLineLate)
{
    const QVariantList rows = FullContextExplainer::alignmentRows();
    ASSERT_EQ(rows.size(), 3);
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(rows[i].toMap()["without"], rows[i - 1].toMap()["with"]);
    EXPECT_EQ(rows[1].toMap()["without"], "是的。");
    EXPECT_EQ(rows[1].toMap()["with"], "我和其他人一样看到了 AlexNet。");
    const QVariantList misheard = FullContextExplainer::mishearingRows();
    ASSERT_EQ(misheard.size(), 2);
    EXPECT_TRUE(misheard[0].toMap()["with"].toString().contains("先生"));
}

TEST_F(SettingsTest, TheButtonsFollowTheModeAndSetIt)
{
    const auto settings = load();
    FullContextExplainer explainer;
    explainer.setSettings(settings.get());
    ASSERT_TRUE(explainer.isOn());
    EXPECT_EQ(explainer.firstButtonTitle(), "关闭此功能");
    EXPECT_EQ(explainer.secondButtonTitle(), "完成");
    explainer.chooseSecond();
    EXPECT_TRUE(settings->translationUsesFullContext()) << "完成 leaves it on";
    explainer.chooseFirst();
    EXPECT_FALSE(settings->translationUsesFullContext());
    EXPECT_EQ(explainer.firstButtonTitle(), "暂不开启");
    EXPECT_EQ(explainer.secondButtonTitle(), "开启此功能");
    explainer.chooseFirst();
    EXPECT_FALSE(settings->translationUsesFullContext()) << "暂不开启 changes nothing";
    explainer.chooseSecond();
    EXPECT_TRUE(settings->translationUsesFullContext());
    EXPECT_TRUE(stored()["translationUsesFullContext"].toBool());
}

TEST(FullContextExplainerTexts, ComeFromTheSettingsTable)
{
    const ContextMarkingTranslator translator;
    FullContextExplainer explainer;
    EXPECT_EQ(explainer.firstButtonTitle(), ContextMarkingTranslator::marked("Settings", "暂不开启"));
    EXPECT_EQ(explainer.secondButtonTitle(), ContextMarkingTranslator::marked("Settings", "开启此功能"));
}

} // namespace
} // namespace pelko::test
