#pragma once

#include "feedback/FeedbackContext.h"
#include "settings/SettingsChoices.h"
#include "add/WorkflowMenus.h"

#include <QString>

#include <optional>
#include <utility>

namespace pelko::ClipFinderBar {

// "少一些", "适中", "多一些".
QString amountTitle(ClipAmount amount);
// "2–3 段", "4–6 段", "8–12 段".
QString amountRangeText(ClipAmount amount);
// An item of the amount menu: "少一些 · 2–3 段".
QString amountItemText(ClipAmount amount);

// The model menu: a section per usable provider, marking only the chosen provider's chosen model.
QList<WorkflowMenus::Section> modelSections(const QList<WorkflowMenus::UsableProvider> &usable,
                                            std::optional<LLMProviderID> provider, const QString &model);
// The n-th model over all sections, with its provider; none past the end.
std::optional<std::pair<LLMProviderID, QString>> modelAt(const QList<WorkflowMenus::UsableProvider> &usable, int index);
QString manageProviders();
// The amount menu's heading: "大约挑几段".
QString amountHeading();

enum class Layout { NoProvider, Running, Ready, Compact };
enum class Message { None, Error, NothingFound, Hint };

// What the bar reads of the studio, the film and the settings.
struct Inputs {
    bool hasChoice = false;
    QString providerName; // the chosen provider's display name
    QString model;
    ClipAmount amount = ClipAmount::Some;
    bool hasSuggestions = false;
    bool isSuggesting = false;
    QString error; // empty: the last request did not fail
    QString errorAdvice; // what to do about it; empty: try again or another model
    bool foundNothing = false;
    qsizetype transcriptLines = 0;
    qsizetype sentLines = 0; // what the running or last request sent of them
    QString notice;          // the request's word that only the start of the transcript was sent
    bool isAudioOnly = false;
};

// What the bar shows for those inputs.
struct State {
    Layout layout = Layout::NoProvider;
    QString status;        // the header's line (full layout)
    QString prompt;        // without a provider
    QString settingsButton;
    QString runningLine;   // provider · model · amount
    QString stopButton;
    bool menusEnabled = true;
    double menusOpacity = 1;
    QString findButton;    // "找精彩片段" or, after a problem, "重试"
    bool findIsRetry = false;
    bool findEnabled = true;
    double findOpacity = 1;
    Message message = Message::None;
    QString messageText;
    // A failure and an empty result carry "反馈", which reports them with feedbackContext().
    bool offersFeedback = false;
    QString feedbackTitle;
    // Under the running line, the menus or the compact row: said while it holds.
    QString notice;
    // The compact layout's re-run button: a spinner while a request runs, which then stops it.
    bool rerunSpins = false;
    QString rerunTooltip;
    bool operator==(const State &) const = default;
};

State state(const Inputs &in);

// The report a failure's or an empty result's feedback link sends: the source, then
// "AI 找片段 · <provider> · <model>" and the error's first line or "没有找到合适的片段".
FeedbackContext feedbackContext(const QString &providerName, const QString &model, const QString &error);

} // namespace pelko::ClipFinderBar
