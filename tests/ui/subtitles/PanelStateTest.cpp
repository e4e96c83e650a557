/*
 * Checks the plain functions that fill the recognise and translate panels: starting choices, model
 * menus, texts, and the pipeline steps of a redo. Tracks, films and settings are built in memory
 * by the helpers below, so an expected value can be traced to a record, a setting or a default.
 * The recurring rule is that what a track recorded about its making wins, and the settings fill in
 * what is missing or no longer known.
 */
#include "RecognizePanelState.h"
#include "TranslatePanelState.h"

#include "speech/SpeechModel.h"
#include "translation/LLMProviderPreset.h"

#include <gtest/gtest.h>

using namespace pelko;

namespace {

// The origin follows the original flag, so a test that needs a platform subtitle overwrites it
// afterwards. No source is set, which makes this a track without a record.
SubtitleTrack track(const QString &code, bool original, std::optional<QString> variant = std::nullopt)
{
    SubtitleTrack result;
    result.languageCode = code;
    result.variant = std::move(variant);
    result.isOriginal = original;
    result.origin = original ? SubtitleOrigin::Recognized : SubtitleOrigin::Translated;
    return result;
}

MediaItem::Ptr film(const QList<SubtitleTrack> &tracks)
{
    auto item = std::make_shared<MediaItem>(QUuid::createUuid(), QStringLiteral("片子"), std::nullopt, QUrl(),
                                            QDateTime::currentDateTimeUtc());
    item->setSubtitleTracks(tracks);
    return item;
}

// The active provider is OpenAI and the stored one DeepSeek, so a result shows which of the two
// was used. The function gives each its own default model, gpt-4o-mini or deepseek-chat.
TranslationDefaults defaults(std::optional<LLMProviderID> active = LLMProviderID::OpenAI)
{
    return {active, LLMProviderID::DeepSeek, [](LLMProviderID provider) {
                return provider == LLMProviderID::OpenAI ? QStringLiteral("gpt-4o-mini") : QStringLiteral("deepseek-chat");
            }};
}

// The fixed variant v lets a test see whether a redo keeps the version it started from. A null
// model or fullContext means that the record does not say, and the defaults have to fill it.
SubtitleTrack translationMadeWith(const QString &code, const QString &provider, std::optional<QString> model,
                                  std::optional<bool> fullContext = std::nullopt)
{
    SubtitleTrack result = track(code, false, QStringLiteral("v"));
    result.source = SubtitleSource{};
    result.source->provider = provider;
    result.source->model = std::move(model);
    result.source->fullContext = fullContext;
    return result;
}

} // namespace

TEST(RecognizePanelState, StartsFromTheRecordThenTheSettingsThenTheDefaultModel)
{
    const QString fallback = SpeechModel::defaultModel().id;
    // Pins the default id, so the fallback expected below is known to differ from both small and
    // the recorded model.
    ASSERT_EQ(fallback, QStringLiteral("large-v3-turbo-q5_0"));
    const RecognizeSettings unknownModel{QStringLiteral("en"), QStringLiteral("gone-model"), true};
    EXPECT_EQ(recognizeFirstDefaults(unknownModel), (RecognizeChoices{"en", fallback, true}));
    const RecognizeSettings settings{QStringLiteral("auto"), QStringLiteral("small"), false};
    EXPECT_EQ(recognizeFirstDefaults(settings), (RecognizeChoices{"auto", "small", false}));

    SubtitleTrack recorded = track("ja", true);
    recorded.source = SubtitleSource{QStringLiteral("moss-q5_k_m"), QStringLiteral("ja"), true, {}, {}, {}};
    EXPECT_EQ(recognizeAgainDefaults(recorded, settings), (RecognizeChoices{"ja", "moss-q5_k_m", true}));
    // The track itself is in ja, yet the result is auto: a record without a language falls back to
    // the settings and not to the track's own code. The unknown model id is dropped in the same
    // way and gives small.
    recorded.source = SubtitleSource{QStringLiteral("gone-model"), std::nullopt, std::nullopt, {}, {}, {}};
    EXPECT_EQ(recognizeAgainDefaults(recorded, settings), (RecognizeChoices{"auto", "small", false}));
    // Both steps of the fallback run here: there is no record, so the settings supply en and true,
    // and their unknown model gives way to the default one.
    EXPECT_EQ(recognizeAgainDefaults(track("ja", true), unknownModel), (RecognizeChoices{"en", fallback, true}));
}

TEST(RecognizePanelState, ModelMenuLineBreaksAndTexts)
{
    // The argument lists the models that need no download, so small is the one label without the
    // suffix.
    const QList<SpeechModelOption> menu = speechModelMenu({QStringLiteral("small")});
    ASSERT_EQ(menu.size(), SpeechModel::all().size());
    EXPECT_EQ(menu.first().section, QStringLiteral("Whisper"));
    EXPECT_EQ(menu.last().section, QStringLiteral("MOSS"));
    for (const SpeechModelOption &option : menu) {
        const QString name = SpeechModel::model(option.id)->name;
        EXPECT_EQ(option.label, option.id == QLatin1String("small") ? name : name + QStringLiteral("（需下载）"));
    }
    EXPECT_FALSE(modelOffersLineBreaks(QStringLiteral("moss-q5_k_m")));
    EXPECT_TRUE(modelOffersLineBreaks(QStringLiteral("small")));
    // An id outside the catalogue counts as offering line breaks, so the option is not withheld
    // for an unknown model.
    EXPECT_TRUE(modelOffersLineBreaks(QStringLiteral("not-in-catalogue")));

    EXPECT_EQ(recognizeAgainNote(false, false), QStringLiteral("新字幕好之前，现在的字幕照常显示。"));
    EXPECT_EQ(recognizeAgainNote(true, true), QStringLiteral("新字幕好之前，现在的字幕照常显示。"));
    // The warning that translations may stop matching needs true first and false second; the other
    // two pairs get the plain note.
    EXPECT_EQ(recognizeAgainNote(true, false), QStringLiteral("译文是照着现在的原文翻的，不重新翻译，可能会和新原文对不上。"));
    // Two versions of one language name it once.
    const QString label = retranslateLabel({track("ja", false, QStringLiteral("a")), track("ja", false, QStringLiteral("b"))});
    EXPECT_EQ(label, QStringLiteral("完成后重新翻译日本語"));
    EXPECT_TRUE(retranslateLabel({track("ja", false), track("zh-Hans", false)}).contains(QStringLiteral("简体中文")));
    EXPECT_EQ(recognizeAgainTitle(track("en", true)), QStringLiteral("重新识别 English"));
}

TEST(RecognizePanelState, ARedoTranslatesEachVersionAgainIntoItself)
{
    const SubtitleTrack made = translationMadeWith("ja", "deepseek", QStringLiteral("deepseek-chat"), false);
    SubtitleTrack platform = track("de", false);
    platform.origin = SubtitleOrigin::Platform;
    const MediaItem::Ptr item = film({track("en", true), made, platform});
    const RecognizeChoices choices{"en", "small", true};

    // Without retranslation the film's translations add no step, and the panel's choices pass
    // straight into one Transcribe.
    const QList<PipelineStep> alone = redoRecognitionSteps(*item, choices, false, defaults());
    ASSERT_EQ(alone.size(), 1);
    EXPECT_EQ(std::get<steps::Transcribe>(alone[0]), (steps::Transcribe{"en", QStringLiteral("small"), true}));

    const QList<PipelineStep> all = redoRecognitionSteps(*item, choices, true, defaults());
    ASSERT_EQ(all.size(), 2); // the platform subtitle is not translated
    const auto &translate = std::get<steps::Translate>(all[1]);
    EXPECT_EQ(translate.language, QStringLiteral("ja"));
    // The active provider is OpenAI, but the track was recorded with DeepSeek and the record wins.
    // The variant v below sends the result back into the same version.
    EXPECT_EQ(translate.provider, LLMProviderID::DeepSeek);
    EXPECT_EQ(translate.options.model, QStringLiteral("deepseek-chat"));
    EXPECT_EQ(translate.options.fullContext, false);
    EXPECT_EQ(translate.options.variant, QStringLiteral("v"));
    EXPECT_FALSE(translate.options.fresh);
}

TEST(TranslatePanelState, ModelGroupsKeepTheRecordedAndChosenModels)
{
    const SubtitleTrack made = translationMadeWith("ja", "deepseek", QStringLiteral("old-model"));
    const std::optional<ModelChoice> picked = ModelChoice{LLMProviderID::OpenAI, QStringLiteral("custom-pick")};
    const QList<ProviderGroup> groups = translateAgainModelGroups(made, {LLMProviderID::OpenAI}, picked, defaults());
    ASSERT_EQ(groups.size(), 2);
    // A provider no longer enabled still comes first, its recorded model first.
    EXPECT_EQ(groups[0].provider, LLMProviderID::DeepSeek);
    EXPECT_EQ(groups[0].models.first(), QStringLiteral("old-model"));
    // Putting the recorded model in front must not drop or repeat the provider's default one.
    EXPECT_EQ(groups[0].models.count(QStringLiteral("deepseek-chat")), 1);
    EXPECT_EQ(groups[1].provider, LLMProviderID::OpenAI);
    EXPECT_EQ(groups[1].models.first(), QStringLiteral("gpt-4o-mini"));
    // The current pick is kept at the end of its provider's group, behind the models that were
    // there anyway.
    EXPECT_EQ(groups[1].models.last(), QStringLiteral("custom-pick"));

    const QList<ModelOption> sectioned = providerModelMenu(groups);
    EXPECT_EQ(sectioned.first().section, LLMProviderPreset::byID(LLMProviderID::DeepSeek).name);
    // Headings tell providers apart, so a menu with a single group leaves the section empty.
    const QList<ModelOption> flat = providerModelMenu({groups[1]});
    EXPECT_TRUE(flat.first().section.isEmpty());
    EXPECT_EQ(flat.first().choice, (ModelChoice{LLMProviderID::OpenAI, QStringLiteral("gpt-4o-mini")}));
    EXPECT_TRUE(providerModelMenu({}).isEmpty());

    // With nothing enabled the stored provider is offered, even though the active one here is
    // OpenAI.
    const QList<ProviderGroup> none = newTranslationModelGroups({}, defaults());
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0].provider, LLMProviderID::DeepSeek); // the stored provider alone
}

TEST(TranslatePanelState, DefaultsComeFromTheRecordThenTheSettings)
{
    const SubtitleTrack recorded = translationMadeWith("ja", "deepseek", QStringLiteral("r1"), false);
    // The recorded false beats the true passed as the third argument; the next case has no
    // recorded value and takes the true.
    EXPECT_EQ(translateAgainDefaults(recorded, defaults(), true),
              (TranslateChoices{ModelChoice{LLMProviderID::DeepSeek, "r1"}, false, {}}));
    const SubtitleTrack noModel = translationMadeWith("ja", "deepseek", std::nullopt);
    EXPECT_EQ(translateAgainDefaults(noModel, defaults(), true),
              (TranslateChoices{ModelChoice{LLMProviderID::DeepSeek, "deepseek-chat"}, true, {}}));
    EXPECT_EQ(translateAgainDefaults(track("ja", false), defaults(), true),
              (TranslateChoices{ModelChoice{LLMProviderID::OpenAI, "gpt-4o-mini"}, true, {}}));
    // With neither a record nor an active provider, a redo starts with no model chosen. A new
    // translation below differs: it falls back to the stored DeepSeek.
    EXPECT_EQ(translateAgainDefaults(track("ja", false), defaults(std::nullopt), false), (TranslateChoices{std::nullopt, false, {}}));

    const QList<SubtitleLanguage> languages{SubtitleLanguage::forCode("ja"), SubtitleLanguage::forCode("fr")};
    // The first language of the list, ja, is preselected; an empty list gives an empty code.
    EXPECT_EQ(newTranslationDefaults(languages, defaults(std::nullopt), true),
              (TranslateChoices{ModelChoice{LLMProviderID::DeepSeek, "deepseek-chat"}, true, "ja"}));
    EXPECT_EQ(newTranslationDefaults({}, defaults(), false).language, QString());
    EXPECT_EQ(translateAgainTitle(track("ja", false)), QStringLiteral("重新翻译 日本語"));
}
