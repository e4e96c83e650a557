// The rail's speech-model and translation-model menus, and the explainer windows of its
// options, over the real settings, speech models and window router.
#include "DownloadSheetModel.h"
#include "WindowRouter.h"
#include "WorkflowMenus.h"

#include "WorkflowFixture.h"
#include "library/LibraryTestSupport.h"
#include "support/TestEnvironment.h"
#include "translation/LLMProviderPreset.h"

#include <QQmlEngine>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::WorkflowMenus;

namespace {

// Adds the key to a copy of the present keys and writes the whole map back, so a provider made
// ready earlier keeps its key when a test readies a second one.
void makeReady(AppSettings &settings, LLMProviderID provider, const QString &key)
{
    auto keys = settings.providers()->providerKeys();
    keys[provider] = key;
    settings.providers()->setProviderKeys(keys);
    settings.providers()->setProviderEnabled(true, provider);
}

// Only providers that are enabled and ready are offered, in catalogue order, each with its
// configured model first and no name twice.
TEST(UsableProviders, EnabledAndReadyInCatalogueOrderWithTheirModelsOnce)
{
    test::WorkflowFixture fixture;
    AppSettings &settings = fixture.pipeline.settings;
    // The fixture starts with no provider enabled, so nothing is offered yet.
    EXPECT_TRUE(usableProviders(settings).isEmpty());

    const LLMProviderPreset &openAI = LLMProviderPreset::byID(LLMProviderID::OpenAI);
    ASSERT_GE(openAI.models.size(), 2);
    makeReady(settings, LLMProviderID::OpenAI, "sk-test");
    // Configures the preset's second model, which tests order and repeats together: with presets
    // a, b, c the offered list must be b, a, c.
    settings.providers()->setModelForProvider(openAI.models[1], LLMProviderID::OpenAI); // repeats a preset model
    // Enabled but without a key: not ready, not offered.
    settings.providers()->setProviderEnabled(true, LLMProviderID::Anthropic);

    const QList<UsableProvider> usable = usableProviders(settings);
    ASSERT_EQ(usable.size(), 1);
    EXPECT_EQ(usable[0].provider, LLMProviderID::OpenAI);
    // Builds the expected list the same way: the configured model first, then the preset's models
    // in their own order without the one already there.
    QStringList expected{openAI.models[1]};
    for (const QString &model : openAI.models)
        if (!expected.contains(model))
            expected << model;
    EXPECT_EQ(usable[0].models, expected);

    // The face's provider and model carry the mark; choosing another model records it.
    QList<Section> sections = translationModelSections(settings);
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(sections[0].heading, openAI.name);
    EXPECT_TRUE(sections[0].choices[0].checked);
    EXPECT_FALSE(sections[0].choices[1].checked);
    // The argument is a place in the menu's list, not in the preset. Place 1 is the preset's first
    // model here, since the configured second one was moved to the front.
    ASSERT_TRUE(chooseTranslationModel(settings, 1));
    EXPECT_EQ(settings.providers()->modelForProvider(LLMProviderID::OpenAI), expected[1]);
    // The configured model leads the list, marked.
    const Choice first = translationModelSections(settings)[0].choices[0];
    // Choosing a model reorders the menu: the model that was at place 1 now leads, so a place
    // taken from an earlier list no longer fits.
    EXPECT_EQ(first.name, expected[1]);
    EXPECT_TRUE(first.checked);
    // The list's size is one past its last place and -1 lies before its first; both are refused
    // with false.
    EXPECT_FALSE(chooseTranslationModel(settings, int(expected.size())));
    EXPECT_FALSE(chooseTranslationModel(settings, -1));
}

TEST(UsableProviders, ChoosingAnotherProvidersModelSwitchesTheProviderAndKeepsTheOthers)
{
    test::WorkflowFixture fixture;
    AppSettings &settings = fixture.pipeline.settings;
    makeReady(settings, LLMProviderID::OpenAI, "sk-test");
    makeReady(settings, LLMProviderID::Anthropic, "sk-ant");
    // Fixes the starting provider, so that finding Anthropic afterwards can only come from the
    // choice.
    settings.providers()->storeTranslationProvider(LLMProviderID::OpenAI);
    const QString openAIModel = settings.providers()->modelForProvider(LLMProviderID::OpenAI);
    const QList<UsableProvider> usable = usableProviders(settings);
    ASSERT_EQ(usable.size(), 2);
    EXPECT_EQ(usable[0].provider, LLMProviderID::OpenAI);
    EXPECT_EQ(usable[1].provider, LLMProviderID::Anthropic);
    ASSERT_GE(usable[1].models.size(), 2);

    // Places run on through the providers in order. If OpenAI offers 3 models, they take places 0
    // to 2 and Anthropic starts at 3, so place 4 is its second model.
    ASSERT_TRUE(chooseTranslationModel(settings, int(usable[0].models.size()) + 1));
    EXPECT_EQ(settings.providers()->translationProvider(), LLMProviderID::Anthropic);
    // Compares with the list taken before the choice, because a fresh one would have the chosen
    // model at its front.
    EXPECT_EQ(settings.providers()->modelForProvider(LLMProviderID::Anthropic), usable[1].models[1]);
    EXPECT_EQ(settings.providers()->modelForProvider(LLMProviderID::OpenAI), openAIModel);
}

TEST(SpeechModelMenu, GroupsWhisperBeforeMossAndMarksTheChosenModel)
{
    test::WorkflowFixture fixture;
    const QList<SpeechModel> whisper = SpeechModel::models(SpeechModel::Engine::Whisper);
    const QList<SpeechModel> moss = SpeechModel::models(SpeechModel::Engine::Moss);
    ASSERT_FALSE(whisper.isEmpty());
    ASSERT_FALSE(moss.isEmpty());
    // Installs a Whisper model while a MOSS model is the chosen one, so the downloaded note and
    // the check mark have to fall on different rows.
    fixture.installModel(whisper[0].id);

    const QList<Section> sections = speechModelSections(fixture.pipeline.models, moss[0].id);
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].heading, "Whisper");
    EXPECT_EQ(sections[1].heading, "MOSS");
    ASSERT_EQ(sections[0].choices.size(), whisper.size());
    ASSERT_EQ(sections[1].choices.size(), moss.size());
    // The separators on both sides show that the note stands between other parts of the detail.
    EXPECT_TRUE(sections[0].choices[0].detail.contains(" · 已下载 · ")) << sections[0].choices[0].detail.toStdString();
    EXPECT_TRUE(sections[1].choices[0].detail.startsWith("识别说话人 · "));
    EXPECT_TRUE(sections[1].choices[0].checked);
    EXPECT_FALSE(sections[0].choices[0].checked);
    // Places count over both sections, Whisper's first.
    EXPECT_EQ(speechModelAt(0), whisper[0].id);
    // With n Whisper models, place n is the first MOSS model, and the place just past both groups
    // gives no model.
    EXPECT_EQ(speechModelAt(int(whisper.size())), moss[0].id);
    EXPECT_EQ(speechModelAt(int(whisper.size() + moss.size())), std::nullopt);
}

// "看效果" opens the option's explainer window through the router; other scenes are not
// opened from here.
TEST(DownloadSheetExplainers, OpenTheirWindowsThroughTheRouter)
{
    const QString qml = test::TestEnvironment::makeFolder("scenes") + "/Explainer.qml";
    test::writeFile(qml, "import QtQuick\nWindow { width: 200; height: 100 }\n");
    QQmlEngine engine;
    WindowRouter router(engine);
    // The main scene is registered as well, so its window staying closed later shows that
    // openExplainer declined it and not that the router did not know it. One QML file serves all
    // three scenes.
    for (const char *scene : {"smart-line-breaks", "smart-translation", "main"})
        router.addScene({QString::fromLatin1(scene), QUrl::fromLocalFile(qml), {}});
    DownloadSheetModel sheet;
    sheet.openExplainer("smart-line-breaks"); // no router yet: nothing
    EXPECT_EQ(router.windowCount(), 0);
    sheet.setRouter(&router);
    sheet.openExplainer("smart-line-breaks");
    EXPECT_TRUE(router.window("smart-line-breaks"));
    sheet.openExplainer("smart-translation");
    EXPECT_TRUE(router.window("smart-translation"));
    sheet.openExplainer("main");
    EXPECT_FALSE(router.window("main"));
    // Closes the opened windows while the router and the engine they came from still exist.
    router.destroyAll();
}

} // namespace
