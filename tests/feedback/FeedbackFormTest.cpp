/*
 * Takes the feedback form through its phases: editing, sending, then either sent or failed, with a
 * retry leading back to sending. Each form is built from a context and a bundle of services whose
 * network end is a loopback server, whose usage events land in a list and whose link opener merely
 * records. The tests compare what the form shows with what really left it: the request body, the
 * captured events and the opened links. The services point into the fixture, so it has to outlive
 * both the forms and any report still on its way.
 */
#include "feedback/FeedbackForm.h"

#include "platform/UsageEvents.h"
#include "settings/UserDefaults.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko {
namespace {

using test::HttpResponse;
using test::LoopbackServer;
using Phase = FeedbackForm::Phase;

// Claims to be started and keeps each event in the order it was captured, so a test can check
// names, properties and that nothing was recorded.
struct Events : UsageEvents {
    QList<std::pair<QString, QVariantMap>> captured;
    bool isStarted() const override { return true; }
    void capture(const QString &event, const QVariantMap &properties) override { captured.append({event, properties}); }
};

class FeedbackFormTest : public ::testing::Test {
protected:
    LoopbackServer server;
    UserDefaults defaults{test::TestEnvironment::makeFolder("form") + "/settings.json"};
    Events events;
    QList<QUrl> opened;
    bool openerWorks = true;

    // Built anew for each form, yet all bundles share the fixture's settings, event list and link
    // list. The opener reads openerWorks when it is called, so a test can switch the outcome while
    // a form is already open.
    FeedbackServices services()
    {
        return {{server.url(QStringLiteral("/api/feedback"))}, &defaults, &events,
                [this](const QUrl &url) { opened << url; return openerWorks; }, QUrl("https://chat.example/")};
    }
    // Its two lines plus the app line make the three attachment lines expected further down.
    FeedbackContext failed = FeedbackContext::make(FeedbackContext::Source::DownloadFailed, {"下载失败 · 下载", "HTTP 403"});
};

TEST_F(FeedbackFormTest, TextsFollowTheSource)
{
    FeedbackForm general(FeedbackContext::generalContext(), services());
    EXPECT_EQ(general.title(), QStringLiteral("写给开发者"));
    EXPECT_EQ(general.subtitle(), QStringLiteral("问题、建议、想要的功能都可以"));
    EXPECT_EQ(general.placeholder(), QStringLiteral("想说什么？"));
    EXPECT_FALSE(general.showsAttachmentToggle());
    // A general report carries no lines of its own, so there is nothing to leave out and no
    // toggle, but the app line is still listed.
    EXPECT_EQ(general.attachmentLines(), QStringList({FeedbackSender::appInfoLine()}));

    FeedbackForm form(failed, services());
    EXPECT_EQ(form.title(), QStringLiteral("反馈这个问题"));
    EXPECT_EQ(form.subtitle(), QStringLiteral("直接发给开发者，每一条都会看"));
    EXPECT_EQ(form.placeholder(), QStringLiteral("发生了什么？你原本想做什么？"));
    EXPECT_TRUE(form.showsAttachmentToggle());
    EXPECT_EQ(form.attachmentToggleTitle(), QStringLiteral("不附带"));
    EXPECT_EQ(form.attachmentLines().size(), 3);
    form.toggleAttachment();
    EXPECT_EQ(form.attachmentToggleTitle(), QStringLiteral("附带"));
    // Switching the attachment off drops the context's lines only; the app line stays.
    EXPECT_EQ(form.attachmentLines(), QStringList({FeedbackSender::appInfoLine()}));
}

TEST_F(FeedbackFormTest, AWhiteSpaceMessageHidesThePlaceholderButCannotBeSent)
{
    FeedbackForm form(failed, services());
    EXPECT_TRUE(form.showsPlaceholder());
    EXPECT_FALSE(form.canSend());
    // Two different tests of emptiness meet here: the placeholder goes by the raw text, sending by
    // the text without surrounding white space.
    form.setMessage(QStringLiteral("  \n\t"));
    EXPECT_FALSE(form.showsPlaceholder());
    EXPECT_FALSE(form.canSend());
    EXPECT_DOUBLE_EQ(form.sendOpacity(), 0.4);
    // Calling send directly shows that it checks for itself and does not rely on a disabled
    // button.
    form.send();
    EXPECT_EQ(form.phase(), Phase::Editing);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(FeedbackFormTest, SendsThenThanksAndClosesItselfAfterAMoment)
{
    server.route(QStringLiteral("/api/feedback"), HttpResponse::text(204, ""));
    FeedbackForm form(failed, services());
    form.shown();
    // A second call must not count as a second opening; the event list below holds a single
    // feedback_opened.
    form.shown();
    // The spaces are deliberate. The form shows and remembers the address as typed, and trims it
    // only for the request.
    form.setEmail(QStringLiteral(" me@example.com\t"));
    form.setMessage(QStringLiteral("  点了没反应 \n"));
    QSignalSpy closed(&form, &FeedbackForm::closeRequested);
    form.send();
    // The phase changes inside send itself, before any answer, which is what makes the second call
    // below harmless.
    EXPECT_EQ(form.phase(), Phase::Sending);
    EXPECT_EQ(form.sendTitle(), QStringLiteral("发送中…"));
    EXPECT_FALSE(form.canSend());
    EXPECT_FALSE(form.inputsEnabled());
    EXPECT_DOUBLE_EQ(form.sendOpacity(), 0.7);
    form.send(); // ignored while sending
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.phase() == Phase::Sent; }, 5000));
    EXPECT_EQ(form.replyLine(), QStringLiteral("回复会发到  me@example.com\t"));
    // The report went out once: the thank-you face takes no second send.
    EXPECT_FALSE(form.inputsEnabled());
    EXPECT_FALSE(form.canSend());
    form.send();
    EXPECT_EQ(form.phase(), Phase::Sent);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(closed.wait(10000));
    // The clock starts once the wait above has noticed the Sent phase, a little after the form's
    // own timer began, hence the allowance of 100 ms.
    EXPECT_GE(clock.elapsed(), FeedbackForm::thanksMilliseconds - 100);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(requests[0].body).object();
    EXPECT_EQ(body.value("message").toString(), QStringLiteral("点了没反应"));
    EXPECT_EQ(body.value("email").toString(), QStringLiteral("me@example.com"));
    ASSERT_EQ(events.captured.size(), 2);
    EXPECT_EQ(events.captured[0].first, QStringLiteral("feedback_opened"));
    EXPECT_EQ(events.captured[0].second, QVariantMap({{"source", "download_failed"}}));
    EXPECT_EQ(events.captured[1].first, QStringLiteral("feedback_sent"));
    EXPECT_EQ(events.captured[1].second,
              QVariantMap({{"source", "download_failed"}, {"with_attachment", true}, {"with_email", true}}));
    // The next form starts with the address.
    EXPECT_EQ(FeedbackForm(failed, services()).email(), QStringLiteral(" me@example.com\t"));
}

TEST_F(FeedbackFormTest, AFormClosedWhileSendingStillDeliversItsReport)
{
    server.route(QStringLiteral("/api/feedback"), HttpResponse::text(201, ""));
    auto form = std::make_unique<FeedbackForm>(failed, services());
    form->setMessage(QStringLiteral("关掉也要发出去"));
    form->send();
    ASSERT_EQ(form->phase(), Phase::Sending);
    // Deleting the form must not cancel the request. The event is recorded after the answer, so
    // that step has to work without the form, through the services alone.
    form.reset(); // the popover closed before the answer came
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.captured.isEmpty(); }, 5000));
    EXPECT_EQ(events.captured[0].first, QStringLiteral("feedback_sent"));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(server.requests()[0].body).object().value("message").toString(),
              QStringLiteral("关掉也要发出去"));
}

TEST_F(FeedbackFormTest, AFailureKeepsTheTextAndRetrySendsItAgain)
{
    int answers = 0;
    server.route(QStringLiteral("/api/feedback"), [&answers](const test::HttpRequest &) {
        // The first request gets 500 and later ones 201, so one route serves both the failure and
        // the retry.
        return HttpResponse::text(++answers == 1 ? 500 : 201, "");
    });
    FeedbackForm form(failed, services());
    form.setMessage(QStringLiteral("再试一次"));
    form.toggleAttachment();
    form.send();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.phase() == Phase::Failed; }, 5000));
    // The notice is put together from a fixed opening, the sender's sentence and the assurance
    // that the text is kept.
    EXPECT_EQ(form.notice(), QStringLiteral("没发出去：服务器暂时收不到。写的内容还在。"));
    EXPECT_EQ(form.sendTitle(), QStringLiteral("重试"));
    EXPECT_EQ(form.sideLinkTitle(), QStringLiteral("改用邮件发送"));
    EXPECT_EQ(form.message(), QStringLiteral("再试一次"));
    EXPECT_FALSE(form.includesAttachment());
    // A failed attempt is not reported as sent; the one event comes with the successful retry.
    EXPECT_TRUE(events.captured.isEmpty());
    form.send();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.phase() == Phase::Sent; }, 5000));
    EXPECT_EQ(server.requests().size(), 2);
    // The choice to leave out the attachment survives the failure, so the retried body has no
    // context either.
    EXPECT_FALSE(QJsonDocument::fromJson(server.requests()[1].body).object().contains("context"));
    EXPECT_EQ(events.captured.value(0).second.value("with_attachment"), false);
    EXPECT_EQ(events.captured.value(0).second.value("with_email"), false);
}

TEST_F(FeedbackFormTest, AFailureTextGetsItsFullStop)
{
    // No server at all: the sender's own sentence already ends in "。".
    FeedbackServices none = services();
    // Clears the address in this copy alone; the failure still arrives through the same phase
    // change as a network error.
    none.endpoint = {};
    FeedbackForm form(failed, none);
    form.setMessage(QStringLiteral("x"));
    form.send();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.phase() == Phase::Failed; }, 5000));
    // The sentence must be joined on without a second "。".
    EXPECT_EQ(form.notice(), QStringLiteral("没发出去：这个版本没有配置反馈服务器，可以改用邮件发送。写的内容还在。"));
}

TEST_F(FeedbackFormTest, TheMailFallbackClosesOnlyWhenAMailProgramOpened)
{
    FeedbackForm form(failed, services());
    form.setMessage(QStringLiteral(" 邮件 "));
    QSignalSpy closed(&form, &FeedbackForm::closeRequested);
    // A failed opening leaves the form open with its text untouched, since closing it would lose
    // what was written.
    openerWorks = false;
    form.useMail();
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(form.notice().startsWith(QStringLiteral("没有找到邮件程序。")));
    EXPECT_EQ(form.message(), QStringLiteral(" 邮件 "));
    openerWorks = true;
    form.useMail();
    EXPECT_EQ(closed.count(), 1);
    // The opener records a link before it reports its result, so the refused attempt counts too
    // and the successful one is at index 1.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].scheme(), QStringLiteral("mailto"));
    form.openChat();
    EXPECT_EQ(opened.last(), QUrl("https://chat.example/"));
}

} // namespace
} // namespace pelko
