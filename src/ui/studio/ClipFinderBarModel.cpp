/*
 * Keeps what the clip finder bar shows in step with the studio, its item and the settings, and
 * passes the user's choices back to them. The connected signals all lead to refresh(), which
 * gathers the inputs, has ClipFinderBar derive the state and emits changed() only when a compared
 * value differs. Choosing a model or amount doesn't touch the stored state: it writes to the
 * settings, whose signals bring the new value back through refresh(). A search goes from find() to
 * the studio, and its outcome returns the same way.
 */
#include "ClipFinderBarModel.h"

#include "settings/AppSettings.h"
#include "settings/TranslationProviderSettings.h"
#include "studio/ClipFinderEndpoint.h"
#include "studio/StudioModel.h"
#include "translation/LLMProviderPreset.h"

#include <QVariantMap>

#include <array>

namespace pelko {
namespace {

constexpr std::array amounts{ClipAmount::Few, ClipAmount::Some, ClipAmount::Many};

} // namespace

ClipFinderBarModel::ClipFinderBarModel(StudioModel &studio, AppSettings &settings,
                                       std::function<void()> openProviderSettings, QObject *parent)
    : QObject(parent), m_studio(studio), m_settings(settings), m_openProviderSettings(std::move(openProviderSettings))
{
    // The braced list needs signals of one member pointer type, so one from another class is
    // connected apart.
    for (auto signal : {&StudioModel::isSuggestingChanged, &StudioModel::suggestionErrorChanged,
                        &StudioModel::suggestionNoticeChanged, &StudioModel::foundNoSuggestionsChanged})
        connect(&m_studio, signal, this, &ClipFinderBarModel::refresh);
    connect(&m_studio.item(), &MediaItem::clipSuggestionsChanged, this, &ClipFinderBarModel::refresh);
    for (auto signal : {&AppSettings::clipFinderProviderChanged, &AppSettings::clipFinderModelChanged,
                        &AppSettings::clipFinderAmountChanged})
        connect(&m_settings, signal, this, &ClipFinderBarModel::refresh);
    // The choice falls back on whichever provider is usable: switching one on or off in the
    // settings, or giving it its key or address, changes what the bar offers.
    if (TranslationProviderSettings *providers = m_settings.providers()) {
        for (auto signal : {&TranslationProviderSettings::translationProviderChanged,
                            &TranslationProviderSettings::enabledProvidersChanged,
                            &TranslationProviderSettings::providerOptionsChanged,
                            &TranslationProviderSettings::providerKeysChanged})
            connect(providers, signal, this, &ClipFinderBarModel::refresh);
    }
    // Filled directly rather than through refresh(), so construction emits nothing and the first
    // refresh() has values to compare with.
    m_inputs = readInputs();
    m_state = ClipFinderBar::state(m_inputs);
    m_modelItems = modelItems();
}

ClipFinderBar::Inputs ClipFinderBarModel::readInputs() const
{
    ClipFinderBar::Inputs in;
    if (const auto choice = m_settings.clipFinderChoice()) {
        in.hasChoice = true;
        in.providerName = LLMProviderPreset::byID(choice->provider).name;
        in.model = choice->model;
    }
    in.amount = m_settings.clipFinderAmount();
    in.hasSuggestions = !m_studio.item().clipSuggestions().isEmpty();
    in.isSuggesting = m_studio.isSuggesting();
    in.error = m_studio.suggestionError();
    in.errorAdvice = m_studio.suggestionErrorAdvice();
    in.foundNothing = m_studio.foundNoSuggestions();
    in.transcriptLines = m_studio.player().transcript().size();
    in.sentLines = m_studio.suggestionSentLines();
    in.notice = m_studio.suggestionNotice();
    in.isAudioOnly = m_studio.item().isAudioOnly();
    return in;
}

void ClipFinderBarModel::refresh()
{
    ClipFinderBar::Inputs in = readInputs();
    ClipFinderBar::State next = ClipFinderBar::state(in);
    QVariantList models = modelItems();
    // The amount is compared on its own since amountItems() ticks it from m_inputs. The comparison
    // must come before the moves below, after which the new values can no longer be relied on.
    const bool differs = next != m_state || in.model != m_inputs.model || in.amount != m_inputs.amount
                         || models != m_modelItems;
    // Stored even when nothing differs, so that feedbackContext() and find() work with the latest
    // error and transcript size.
    m_inputs = std::move(in);
    m_state = std::move(next);
    m_modelItems = std::move(models);
    if (differs)
        emit changed();
}

QVariantList ClipFinderBarModel::amountItems() const
{
    QVariantList items;
    for (ClipAmount amount : amounts)
        items.append(QVariantMap{{QStringLiteral("text"), ClipFinderBar::amountItemText(amount)},
                                 {QStringLiteral("checked"), amount == m_inputs.amount}});
    return items;
}

// Builds a flat list in which headings carry no index and models are numbered across sections: two
// sections with 2 and 1 models give heading, 0, 1, heading, 2. chooseModel() takes that number,
// not the row position, so the last model is 2 although it stands in row 4.
QVariantList ClipFinderBarModel::modelItems() const
{
    const std::optional<AppSettings::ClipFinderChoice> choice = m_settings.clipFinderChoice();
    QVariantList items;
    int index = 0;
    for (const WorkflowMenus::Section &section :
         ClipFinderBar::modelSections(WorkflowMenus::usableProviders(m_settings),
                                      choice ? std::optional(choice->provider) : std::nullopt,
                                      choice ? choice->model : QString())) {
        items.append(QVariantMap{{QStringLiteral("text"), section.heading}, {QStringLiteral("heading"), true}});
        for (const WorkflowMenus::Choice &model : section.choices)
            items.append(QVariantMap{{QStringLiteral("text"), model.name}, {QStringLiteral("heading"), false},
                                     {QStringLiteral("checked"), model.checked}, {QStringLiteral("index"), index++}});
    }
    return items;
}

void ClipFinderBarModel::chooseModel(int index)
{
    // The index is resolved against the providers usable now; when nothing is found, the choice
    // stays as it was.
    if (const auto found = ClipFinderBar::modelAt(WorkflowMenus::usableProviders(m_settings), index))
        m_settings.setClipFinderChoice(AppSettings::ClipFinderChoice{found->first, found->second});
}

void ClipFinderBarModel::find()
{
    // No transcript signal is connected here, so the line count could be old without this refresh;
    // an empty transcript then ends the call.
    refresh();
    if (m_studio.isSuggesting() || m_inputs.transcriptLines == 0)
        return;
    const std::optional<ClipFinderEndpoint> target = clipFinderEndpoint(m_settings);
    if (!target)
        return;
    m_studio.findSuggestions(target->endpoint, m_settings.clipFinderAmount(), target->concurrency);
}

void ClipFinderBarModel::stop()
{
    m_studio.stopSuggesting();
}

// Acts as a toggle: a running search is only stopped, and a further call is needed to start a new
// one.
void ClipFinderBarModel::rerun()
{
    if (m_studio.isSuggesting())
        stop();
    else
        find();
}

// The index is a position in amounts, the order amountItems() lists: 0 is Few and 2 is Many;
// others are ignored.
void ClipFinderBarModel::setAmount(int index)
{
    if (index >= 0 && index < int(amounts.size()))
        m_settings.setClipFinderAmount(amounts[size_t(index)]);
}

void ClipFinderBarModel::openSettings()
{
    // Calling an empty std::function would throw.
    if (m_openProviderSettings)
        m_openProviderSettings();
}

// Uses the inputs of the last refresh() rather than reading the studio again, so provider, model
// and error come from the same moment.
FeedbackContext ClipFinderBarModel::feedbackContext() const
{
    return ClipFinderBar::feedbackContext(m_inputs.providerName, m_inputs.model, m_inputs.error);
}

QVariantMap ClipFinderBarModel::feedbackReport() const
{
    const FeedbackContext context = feedbackContext();
    return {{QStringLiteral("source"), context.sourceText()}, {QStringLiteral("lines"), context.lines}};
}

} // namespace pelko
