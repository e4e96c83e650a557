/*
 * Turns a snapshot of the studio and settings into everything the clip finder bar shows, and
 * builds its menus' texts and its feedback report. state() tries the layouts in a fixed order (no
 * provider, suggestions present, request running, ready) and returns as soon as one fits, leaving
 * the fields it has not reached at their defaults. The functions keep nothing between calls, so a
 * changed input shows only once state() is called again.
 */
#include "ClipFinderBarState.h"

#include "studio/ClipSuggester.h"
#include "translation/LLMProviderPreset.h"

#include <QCoreApplication>

namespace pelko::ClipFinderBar {
namespace {

// Looks texts up in the "Studio" context; the feedback texts belong to "Feedback" and so call
// translate directly.
QString tr(const char *text, const char *comment = nullptr)
{
    return QCoreApplication::translate("Studio", text, comment);
}

} // namespace

QString amountTitle(ClipAmount amount)
{
    switch (amount) {
    case ClipAmount::Few:
        return tr("少一些", "How many clips to find");
    case ClipAmount::Some:
        return tr("适中", "How many clips to find");
    case ClipAmount::Many:
        return tr("多一些", "How many clips to find");
    }
    // Reached only by a value outside the three amounts.
    return {};
}

QString amountRangeText(ClipAmount amount)
{
    return tr("%1–%2 段", "About how many clips to find").arg(ClipSuggester::minimumCount(amount)).arg(ClipSuggester::maximumCount(amount));
}

QString amountItemText(ClipAmount amount)
{
    return amountTitle(amount) + QStringLiteral(" · ") + amountRangeText(amount);
}

QList<WorkflowMenus::Section> modelSections(const QList<WorkflowMenus::UsableProvider> &usable,
                                            std::optional<LLMProviderID> provider, const QString &model)
{
    QList<WorkflowMenus::Section> sections;
    for (const WorkflowMenus::UsableProvider &entry : usable) {
        WorkflowMenus::Section section{LLMProviderPreset::byID(entry.provider).name, {}};
        // An empty `provider` equals no entry, so nothing is marked; comparing the provider too
        // keeps a model name that two providers share from being marked under both.
        for (const QString &name : entry.models)
            section.choices << WorkflowMenus::Choice{name, {}, provider == entry.provider && name == model};
        sections << section;
    }
    return sections;
}

std::optional<std::pair<LLMProviderID, QString>> modelAt(const QList<WorkflowMenus::UsableProvider> &usable, int index)
{
    if (index < 0)
        return std::nullopt;
    for (const WorkflowMenus::UsableProvider &entry : usable) {
        if (index < entry.models.size())
            return std::pair{entry.provider, entry.models[index]};
        // Carries the rest of the index into the next provider: with 2 and 3 models, index 3
        // becomes 1 and gives the second provider's second model, while index 5 runs out of
        // providers and gives none.
        index -= int(entry.models.size());
    }
    return std::nullopt;
}

QString manageProviders()
{
    return tr("管理 AI 服务…");
}

QString amountHeading()
{
    return tr("大约挑几段");
}

State state(const Inputs &in)
{
    State s;
    // While a request runs it reads what it sent, which for a long film is only the start.
    const qsizetype reading = in.sentLines > 0 ? in.sentLines : in.transcriptLines;
    s.status = in.isSuggesting ? tr("正在读 %1 句字幕…").arg(reading) : tr("从字幕里挑出能单独发的段落");
    // Only the status, the prompt and the settings button are filled here; an error or a notice in
    // the inputs is not passed on.
    if (!in.hasChoice) {
        s.layout = Layout::NoProvider;
        s.prompt = tr("还没接入 AI 服务。接入任意一家后，就能选它的模型来挑片段。");
        s.settingsButton = tr("去设置里接入");
        return s;
    }
    s.notice = in.notice;
    s.feedbackTitle = QCoreApplication::translate("Feedback", "反馈");
    s.runningLine = in.providerName + QStringLiteral(" · ") + in.model + QStringLiteral(" · ") + amountRangeText(in.amount);
    s.stopButton = tr("停止");
    const bool hasTranscript = in.transcriptLines > 0;
    const bool hadProblem = !in.error.isEmpty() || in.foundNothing;
    // Tested before isSuggesting, so a re-run over existing suggestions stays compact with a
    // spinner instead of switching to Running.
    if (in.hasSuggestions) {
        s.layout = Layout::Compact;
        s.rerunSpins = in.isSuggesting;
        s.rerunTooltip = in.isSuggesting ? tr("停止找片段") : tr("再找一次：会替换这些建议，收进的片段不受影响。");
        // An error outranks an empty result; its advice is left out here, unlike in the Ready
        // layout.
        if (!in.error.isEmpty()) {
            s.message = Message::Error;
            s.messageText = in.error;
        } else if (in.foundNothing) {
            s.message = Message::NothingFound;
            s.messageText = tr("没有找到新的片段，换个模型试试。");
        }
        s.offersFeedback = s.message == Message::Error || s.message == Message::NothingFound;
        return s;
    }
    if (in.isSuggesting) {
        s.layout = Layout::Running;
        return s;
    }
    s.layout = Layout::Ready;
    // Without transcript lines the controls are dimmed as well as disabled, and unless a problem
    // takes the message line, the hint says that subtitles come first.
    s.menusEnabled = hasTranscript;
    s.menusOpacity = hasTranscript ? 1 : 0.45;
    s.findEnabled = hasTranscript;
    s.findOpacity = hasTranscript ? 1 : 0.35;
    s.findIsRetry = hadProblem;
    s.findButton = hadProblem ? tr("重试") : tr("找精彩片段");
    if (!in.error.isEmpty()) {
        s.message = Message::Error;
        s.messageText = in.error + QLatin1Char(' ') + (in.errorAdvice.isEmpty() ? tr("可以重试，或换一个模型。") : in.errorAdvice);
    } else if (in.foundNothing) {
        s.message = Message::NothingFound;
        s.messageText = tr("没有找到合适的片段，换个模型试试。");
    } else {
        s.message = Message::Hint;
        if (hasTranscript)
            s.messageText = tr("%1 句字幕，大约半分钟。").arg(in.transcriptLines);
        else if (in.isAudioOnly)
            s.messageText = tr("有了字幕才能找：先点中间的「识别字幕」。");
        else
            s.messageText = tr("有了字幕才能找：先点左边的「识别字幕」。");
    }
    s.offersFeedback = s.message == Message::Error || s.message == Message::NothingFound;
    return s;
}

FeedbackContext feedbackContext(const QString &providerName, const QString &model, const QString &error)
{
    const QString head = QCoreApplication::translate("Feedback", "AI 找片段") + QStringLiteral(" · ") + providerName
                         + QStringLiteral(" · ") + model;
    // An empty error is taken to mean that the request found nothing, so a caller has to pass the
    // error whenever there was one.
    if (!error.isEmpty())
        return FeedbackContext::make(FeedbackContext::Source::ClipsFailed, {head, firstLineTrimmed(error)});
    return FeedbackContext::make(FeedbackContext::Source::ClipsEmpty,
                                 {head, QCoreApplication::translate("Feedback", "没有找到合适的片段")});
}

} // namespace pelko::ClipFinderBar
