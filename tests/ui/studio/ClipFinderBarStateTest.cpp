/*
 * Checks how the finder bar turns its inputs into what it displays. A test fills an Inputs value,
 * hands it to state() and compares fields of the State that comes back, so no window, player or
 * server takes part. ready() supplies the usual starting point and the tests change a few fields
 * of it, while a plain Inputs{} stands for a bar with no provider chosen. The last tests cover the
 * helpers beside state(): the amount texts, the model menu with its index lookup, and the context
 * attached to feedback.
 */
#include "ClipFinderBarState.h"

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

using namespace ClipFinderBar;

// The baseline is a chosen provider and model with 120 transcript lines, which state() answers
// with Layout::Ready and a hint. Passing 0 keeps the choice but takes the transcript away.
Inputs ready(qsizetype lines = 120)
{
    Inputs in;
    in.hasChoice = true;
    in.providerName = QStringLiteral("DeepSeek");
    in.model = QStringLiteral("deepseek-chat");
    in.amount = ClipAmount::Some;
    in.transcriptLines = lines;
    return in;
}

// The rows together fix which input wins. Without a choice the layout is NoProvider; existing
// suggestions give Compact; a request without suggestions gives Running; the rest is Ready. Within
// Ready and Compact, an error or an empty result takes the place of the hint.
TEST(ClipFinderBarState, LayoutsAndTheirTexts)
{
    struct Case {
        const char *name;
        Inputs in;
        Layout layout;
        QString status;
        Message message;
        QString messageText;
    };
    // This one has lines but no choice, so it shows that the missing choice alone leads to the
    // prompt.
    Inputs noProvider;
    noProvider.transcriptLines = 12;
    Inputs running = ready(57);
    running.isSuggesting = true;
    Inputs failed = ready();
    failed.error = QStringLiteral("服务器没有回应。");
    Inputs empty = ready();
    empty.foundNothing = true;
    Inputs compact = ready();
    compact.hasSuggestions = true;
    // Copied after the error was set, so it differs from the failed case by hasSuggestions alone.
    // In the compact layout the error stands without the advice to retry or change the model.
    Inputs compactFailed = failed;
    compactFailed.hasSuggestions = true;
    Inputs compactEmpty = empty;
    compactEmpty.hasSuggestions = true;
    // Both have a provider and no lines. They differ in isAudioOnly, which moves the hint's
    // pointer to the subtitle button from the left to the middle.
    Inputs noLinesVideo = ready(0);
    Inputs noLinesAudio = ready(0);
    noLinesAudio.isAudioOnly = true;
    // With both an error and no lines, the error is expected: it outranks the hint about missing
    // subtitles.
    Inputs noLinesFailed = failed;
    noLinesFailed.transcriptLines = 0;

    // The status stays the same in all rows but the running one; errors and empty results go to
    // messageText and leave it alone.
    const QString idle = QStringLiteral("从字幕里挑出能单独发的段落");
    // Numbers in the texts come from the inputs: ready() has 120 lines and its hint says 120,
    // while the running row sets no sentLines and so counts its 57 transcript lines.
    const QList<Case> cases = {
        {"no provider", noProvider, Layout::NoProvider, idle, Message::None, {}},
        {"running", running, Layout::Running, QStringLiteral("正在读 57 句字幕…"), Message::None, {}},
        {"ready", ready(), Layout::Ready, idle, Message::Hint, QStringLiteral("120 句字幕，大约半分钟。")},
        {"failed", failed, Layout::Ready, idle, Message::Error,
         QStringLiteral("服务器没有回应。 可以重试，或换一个模型。")},
        {"found nothing", empty, Layout::Ready, idle, Message::NothingFound,
         QStringLiteral("没有找到合适的片段，换个模型试试。")},
        {"compact", compact, Layout::Compact, idle, Message::None, {}},
        {"compact failed: the error alone", compactFailed, Layout::Compact, idle, Message::Error,
         QStringLiteral("服务器没有回应。")},
        {"compact found nothing", compactEmpty, Layout::Compact, idle, Message::NothingFound,
         QStringLiteral("没有找到新的片段，换个模型试试。")},
        {"no lines, video", noLinesVideo, Layout::Ready, idle, Message::Hint,
         QStringLiteral("有了字幕才能找：先点左边的「识别字幕」。")},
        {"no lines, audio only", noLinesAudio, Layout::Ready, idle, Message::Hint,
         QStringLiteral("有了字幕才能找：先点中间的「识别字幕」。")},
        {"no lines after a failure", noLinesFailed, Layout::Ready, idle, Message::Error,
         QStringLiteral("服务器没有回应。 可以重试，或换一个模型。")},
    };
    for (const Case &c : cases) {
        // Adds the row's name to a failure of any of the four checks below.
        SCOPED_TRACE(c.name);
        const State s = state(c.in);
        EXPECT_EQ(s.layout, c.layout);
        EXPECT_EQ(s.status, c.status);
        EXPECT_EQ(s.message, c.message);
        EXPECT_EQ(s.messageText, c.messageText);
    }
}

// A failure and an empty result carry "反馈", in either layout; a hint or nothing does not.
TEST(ClipFinderBarState, FailuresAndEmptyResultsOfferFeedback)
{
    Inputs failed = ready();
    failed.error = QStringLiteral("服务器没有回应。");
    Inputs empty = ready();
    empty.foundNothing = true;
    Inputs compactFailed = failed;
    compactFailed.hasSuggestions = true;
    Inputs compactEmpty = empty;
    compactEmpty.hasSuggestions = true;
    Inputs compact = ready();
    compact.hasSuggestions = true;
    Inputs running = ready();
    running.isSuggesting = true;
    // The last two rows cover a request under way and a bar without a provider, neither of which
    // has an outcome to report on.
    const QList<std::pair<Inputs, bool>> cases{{failed, true},  {empty, true},    {compactFailed, true},
                                               {compactEmpty, true}, {ready(), false}, {compact, false},
                                               {running, false}, {Inputs{}, false}};
    // The rows have no names, so the index is printed to tell which one failed.
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const State s = state(cases[i].first);
        EXPECT_EQ(s.offersFeedback, cases[i].second) << i;
        // The title matters only where feedback is offered; for the other rows nothing is required
        // of it.
        if (s.offersFeedback)
            EXPECT_EQ(s.feedbackTitle, QStringLiteral("反馈")) << i;
    }
}

// A request reads the lines it sent, which for a long film are only the first; the notice
// that says so shows in every layout but the prompt for a service.
TEST(ClipFinderBarState, ARequestCountsTheLinesItSent)
{
    const QString notice = QStringLiteral("字幕较长，只发送了前 980 句（到 32:40）");
    Inputs running = ready(1500);
    running.isSuggesting = true;
    // 980 of 1500 lines were sent, so the running status must say 980 and not the length of the
    // transcript.
    running.sentLines = 980;
    running.notice = notice;
    State s = state(running);
    EXPECT_EQ(s.status, QStringLiteral("正在读 980 句字幕…"));
    EXPECT_EQ(s.notice, notice);

    // The finished request keeps its notice while the layout changes from Running to Compact.
    Inputs done = running;
    done.isSuggesting = false;
    done.hasSuggestions = true;
    EXPECT_EQ(state(done).notice, notice);
    // Before a request nothing has been sent, so the hint counts the whole transcript. The time
    // estimate reads the same for 1500 lines as for 120.
    EXPECT_EQ(state(ready(1500)).messageText, QStringLiteral("1500 句字幕，大约半分钟。"));

    // When all 57 lines were sent and no notice was given, state() does not make one up.
    Inputs whole = ready(57);
    whole.isSuggesting = true;
    whole.sentLines = 57;
    EXPECT_EQ(state(whole).status, QStringLiteral("正在读 57 句字幕…"));
    EXPECT_EQ(state(whole).notice, QString());
    EXPECT_EQ(amountHeading(), QStringLiteral("大约挑几段"));
}

TEST(ClipFinderBarState, NoProviderLeadsToTheSettings)
{
    const State s = state(Inputs{});
    EXPECT_EQ(s.prompt, QStringLiteral("还没接入 AI 服务。接入任意一家后，就能选它的模型来挑片段。"));
    EXPECT_EQ(s.settingsButton, QStringLiteral("去设置里接入"));
}

TEST(ClipFinderBarState, FindButtonAfterProblemsAndWithoutLines)
{
    const State fresh = state(ready());
    EXPECT_EQ(fresh.findButton, QStringLiteral("找精彩片段"));
    EXPECT_TRUE(fresh.findEnabled);
    EXPECT_TRUE(fresh.menusEnabled);

    // An error and a missing transcript meet here: the button changes its label to a retry, yet it
    // stays disabled and dimmed, and so do the menus, because there are no lines to send.
    Inputs failedNoLines = ready(0);
    failedNoLines.error = QStringLiteral("超时");
    const State s = state(failedNoLines);
    EXPECT_EQ(s.findButton, QStringLiteral("重试"));
    EXPECT_TRUE(s.findIsRetry);
    EXPECT_FALSE(s.findEnabled);
    EXPECT_DOUBLE_EQ(s.findOpacity, 0.35);
    EXPECT_FALSE(s.menusEnabled);
    EXPECT_DOUBLE_EQ(s.menusOpacity, 0.45);
}

TEST(ClipFinderBarState, RunningShowsProviderModelAndAmountWithAStop)
{
    Inputs in = ready();
    in.isSuggesting = true;
    // Differs from the Some of ready(), so the 8–12 in the running line must come from this input.
    in.amount = ClipAmount::Many;
    const State s = state(in);
    EXPECT_EQ(s.runningLine, QStringLiteral("DeepSeek · deepseek-chat · 8–12 段"));
    EXPECT_EQ(s.stopButton, QStringLiteral("停止"));
}

TEST(ClipFinderBarState, ACompactReRunCanBeStopped)
{
    Inputs in = ready();
    in.hasSuggestions = true;
    EXPECT_FALSE(state(in).rerunSpins);
    EXPECT_EQ(state(in).rerunTooltip, QStringLiteral("再找一次：会替换这些建议，收进的片段不受影响。"));
    // A request started over existing suggestions keeps the Compact layout instead of switching to
    // Running. The re-run button then doubles as the stop button, which its tooltip has to say,
    // and the menus stay enabled.
    in.isSuggesting = true;
    const State s = state(in);
    EXPECT_EQ(s.layout, Layout::Compact);
    EXPECT_TRUE(s.rerunSpins);
    EXPECT_EQ(s.rerunTooltip, QStringLiteral("停止找片段"));
    EXPECT_TRUE(s.menusEnabled);
}

TEST(ClipFinderBarState, AmountTexts)
{
    EXPECT_EQ(amountItemText(ClipAmount::Few), QStringLiteral("少一些 · 2–3 段"));
    EXPECT_EQ(amountItemText(ClipAmount::Some), QStringLiteral("适中 · 4–6 段"));
    EXPECT_EQ(amountItemText(ClipAmount::Many), QStringLiteral("多一些 · 8–12 段"));
}

TEST(ClipFinderBarState, ModelMenuMarksOnlyTheChosenProvidersModel)
{
    // Both providers offer a model called "shared", so a check mark set by model name alone would
    // appear twice.
    const QList<WorkflowMenus::UsableProvider> usable = {
        {LLMProviderID::OpenAI, {QStringLiteral("gpt-4o"), QStringLiteral("shared")}},
        {LLMProviderID::DeepSeek, {QStringLiteral("shared"), QStringLiteral("deepseek-chat")}},
    };
    const QList<WorkflowMenus::Section> sections = modelSections(usable, LLMProviderID::DeepSeek, QStringLiteral("shared"));
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[1].heading, QStringLiteral("DeepSeek"));
    EXPECT_FALSE(sections[0].choices[1].checked) << "the same name under another provider";
    EXPECT_TRUE(sections[1].choices[0].checked);
    EXPECT_FALSE(sections[1].choices[1].checked);

    // The index runs on through the providers in order: 0 and 1 belong to OpenAI, 2 and 3 to
    // DeepSeek. Index 3 is therefore DeepSeek's second model, 3 - 2 = 1.
    EXPECT_EQ(modelAt(usable, 0), std::pair(LLMProviderID::OpenAI, QStringLiteral("gpt-4o")));
    EXPECT_EQ(modelAt(usable, 3), std::pair(LLMProviderID::DeepSeek, QStringLiteral("deepseek-chat")));
    // Four models make 4 the first index past the end; it and -1 both give an empty result.
    EXPECT_FALSE(modelAt(usable, 4));
    EXPECT_FALSE(modelAt(usable, -1));
}

TEST(ClipFinderBarState, FeedbackCarriesTheFirstLineOfTheError)
{
    // The first line is empty and the second holds only spaces, so both are skipped. The third is
    // trimmed to "请求失败：429", and the details after it are dropped.
    const FeedbackContext failed = feedbackContext(QStringLiteral("OpenAI"), QStringLiteral("gpt-4o"),
                                                   QStringLiteral("\n   \n  请求失败：429  \n详细信息"));
    EXPECT_EQ(failed.source, FeedbackContext::Source::ClipsFailed);
    EXPECT_EQ(failed.lines, QStringList({QStringLiteral("AI 找片段 · OpenAI · gpt-4o"), QStringLiteral("请求失败：429")}));

    // An empty error text means the request worked but found nothing, which selects the other
    // source and a fixed second line.
    const FeedbackContext empty = feedbackContext(QStringLiteral("OpenAI"), QStringLiteral("gpt-4o"), {});
    EXPECT_EQ(empty.source, FeedbackContext::Source::ClipsEmpty);
    EXPECT_EQ(empty.lines.value(1), QStringLiteral("没有找到合适的片段"));
    // The provider and model are the same in both, so the ids have to differ for another reason
    // than these.
    EXPECT_NE(empty.id, failed.id);
}

} // namespace
} // namespace pelko::test
