/*
 * Turns the stored subtitle plan and target language into one map that the views draw from, and
 * turns clicks into writes to the settings. A click does not touch the map itself: the settings
 * announce the change, the connections made in setSettings call refresh, and refresh rebuilds the
 * map and emits viewChanged if it differs. Until settings are given, the map is empty and clicks
 * do nothing.
 */
#include "SubtitleStepModel.h"

#include "OnboardingMetrics.h"
#include "SubtitleStep.h"
#include "model/SubtitleLanguage.h"
#include "DownloadWorkflow.h"
#include "settings/AppSettings.h"
#include "speech/SpeechModelStore.h"
#include "speech/WhisperError.h"

#include <QCoreApplication>

namespace pelko {

namespace {
// The note is Qt's disambiguation, which sets apart equal source texts with different meanings.
QString onboardingText(const char *text, const char *note = nullptr) { return QCoreApplication::translate("Onboarding", text, note); }
} // namespace

AppSettings *SubtitleStepModel::settings() const { return m_settings; }

void SubtitleStepModel::setSettings(AppSettings *settings)
{
    if (m_settings == settings)
        return;
    // The old settings object may live on, so its signals have to be cut off, or it would keep
    // calling refresh here.
    for (const auto &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_settings = settings;
    if (settings) {
        for (auto signal : {&AppSettings::downloadSubtitlePlanChanged, &AppSettings::targetLanguageCodeChanged})
            m_connections << connect(settings, signal, this, &SubtitleStepModel::refresh);
    }
    emit settingsChanged();
    refresh();
}

SpeechModelStore *SubtitleStepModel::models() const { return m_models; }

void SubtitleStepModel::setModels(SpeechModelStore *models)
{
    if (m_models == models)
        return;
    m_models = models;
    emit settingsChanged();
    refresh();
}

bool SubtitleStepModel::recognitionAvailable() const
{
    // Without a store or settings there is no engine to ask about, and the rows count as
    // available.
    return !m_models || !m_settings || m_models->engineAvailable(DownloadWorkflow::chosenModel(*m_settings));
}

void SubtitleStepModel::clickRow(int row)
{
    // Checked here as well as shown in the row's `available` entry, so a click on an unavailable
    // row cannot change the plan.
    if (!m_settings || !recognitionAvailable())
        return;
    if (row == 0)
        SubtitleStep::toggleTranscription(*m_settings);
    else if (row == 1)
        SubtitleStep::toggleTranslation(*m_settings);
}

void SubtitleStepModel::chooseTargetLanguage(int index)
{
    const auto &languages = SubtitleLanguage::all();
    // The index is a position in `languages`, which refresh fills in the order of
    // SubtitleLanguage::all().
    if (m_settings && index >= 0 && index < languages.size())
        m_settings->setTargetLanguageCode(languages[index].code);
}

void SubtitleStepModel::skip()
{
    if (m_settings)
        SubtitleStep::skip(*m_settings);
}

void SubtitleStepModel::refresh()
{
    QVariantMap view;
    if (m_settings) {
        const DownloadSubtitlePlan plan = m_settings->downloadSubtitlePlan();
        const bool available = recognitionAvailable();
        OnboardingHeaderLook header;
        header.prop = MascotModel::Prop::Subtitles;
        header.title = onboardingText("下载后要字幕吗？");
        header.subtitle = onboardingText("可以多选，之后随时可以在下载选项里改。");
        // Where recognition is unavailable, both rows show unticked whatever the plan holds, and
        // the stored plan is left as it is. Translation needs recognised text to work on, so it
        // shares the flag.
        const QVariantList rows{
            QVariantMap{{QStringLiteral("systemImage"), QStringLiteral("waveform")},
                        {QStringLiteral("title"), onboardingText("转译", "Transcribe, not translate")},
                        {QStringLiteral("caption"), available ? onboardingText("使用本地模型转译字幕")
                                                              : WhisperError::engineMissingTitle()},
                        {QStringLiteral("selected"), available && SubtitleStep::transcriptionSelected(plan)},
                        {QStringLiteral("hasMenu"), false},
                        {QStringLiteral("available"), available}},
            QVariantMap{{QStringLiteral("systemImage"), QStringLiteral("character.bubble")},
                        {QStringLiteral("title"), onboardingText("翻译字幕")},
                        {QStringLiteral("caption"), available ? onboardingText("使用你自己的 LLM 接口翻译字幕")
                                                              : onboardingText("翻译要先有识别出的原文")},
                        {QStringLiteral("selected"), available && SubtitleStep::translationSelected(plan)},
                        {QStringLiteral("hasMenu"), available && SubtitleStep::translationSelected(plan)},
                        {QStringLiteral("available"), available}},
        };
        QStringList languages;
        int languageIndex = -1;
        const QString code = m_settings->targetLanguageCode();
        for (const SubtitleLanguage &language : SubtitleLanguage::all()) {
            // The size before the append is this language's own position: a match on the third
            // gives 2. Without a match the index stays at -1.
            if (language.code == code)
                languageIndex = int(languages.size());
            languages << language.name;
        }
        view = {
            {QStringLiteral("header"), header.toMap()},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("languages"), languages},
            {QStringLiteral("languageIndex"), languageIndex},
            {QStringLiteral("languageName"), SubtitleLanguage::forCode(code).name},
            {QStringLiteral("languageLabel"), onboardingText("翻译为")},
            {QStringLiteral("continueTitle"), onboardingText("继续")},
            {QStringLiteral("skipTitle"), onboardingText("暂不需要")},
        };
    }
    // A rebuild that gives an equal map is dropped, so setters and signals can call refresh freely
    // without stirring the views.
    if (view == m_view)
        return;
    m_view = view;
    emit viewChanged();
}

} // namespace pelko
