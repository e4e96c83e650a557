/*
 * Checks how a page's questions (alert, confirm, prompt, leaving, signing in) become sheets with
 * fixed wording, and how the page gets its answer back. An Asker plays the page: it builds
 * requests whose callback records what comes back, and a test drives PageDialogs by hand with ask,
 * accept, cancel and pageLeft. The later tests put a BrowserModel with a fake view in between, so
 * questions arrive through the view and are dropped by navigation or closing. Because the sheets
 * answer open questions when they are destroyed, an Asker has to outlive whatever still holds one
 * of its requests.
 */
#include "browser/BrowserModel.h"
#include "browser/FakeBrowserParts.h"
#include "browser/PageDialogs.h"
#include "support/TestTask.h"

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

using Kind = PageDialogRequest::Kind;

// What the page was told, question by question.
struct Answer {
    // The defaults matter: an empty Answer{} stands for "cancelled, with nothing typed" in the
    // expectations below, and Answer{true} for a bare acceptance.
    bool accepted = false;
    QString text;
    QString password;
    bool operator==(const Answer &) const = default;
};

// Stands in for the page and keeps its answers in the order they arrive. The requests it hands out
// capture this object's address, so it must not be moved, copied over or destroyed while one is
// still waiting.
struct Asker {
    QList<Answer> answers;
    // The page asks again as soon as it is answered, as `while (true) confirm(…)` does.
    std::function<void()> onAnswer;

    PageDialogRequest request(Kind kind, const QString &message = {}, const QString &defaultText = {})
    {
        PageDialogRequest asked;
        asked.kind = kind;
        // The port is part of the origin on purpose: the titles expected below read
        // "shop.test:8080". The same origin ties these requests to the site in the test about
        // leaving for another site.
        asked.origin = QUrl("http://shop.test:8080/cart");
        asked.message = message;
        asked.defaultText = defaultText;
        asked.answer = [this](bool accepted, const QString &text, const QString &password) {
            // Recorded before onAnswer runs, because onAnswer may ask again and be answered within
            // the same call. Appending afterwards would store the answers of such a loop in
            // reverse order.
            answers.append({accepted, text, password});
            if (onAnswer)
                onAnswer();
        };
        return asked;
    }
    // Starts from a plain request, so the origin stays shop.test while host names the server or
    // proxy that wants the credentials. The two may differ, and the sheet's message names host.
    PageDialogRequest signIn(Kind kind, const QString &host, const QString &realm)
    {
        PageDialogRequest asked = request(kind);
        asked.host = host;
        asked.realm = realm;
        return asked;
    }
};

TEST(PageDialogs, EachQuestionReadsAsTheProgramsOwnSheet)
{
    struct Case {
        Kind kind;
        const char *shownKind;
        const char *title;
        const char *message;
        const char *confirm;
        const char *cancel;
    };
    // An empty cancel text means the sheet has one button, as for an alert. The leave case expects
    // a fixed sentence although the page passes its own message, so a page cannot choose the words
    // of that sheet.
    for (const Case &c : {Case{Kind::Alert, "alert", "shop.test:8080 显示", "已加入购物车", "确定", ""},
                          Case{Kind::Confirm, "confirm", "shop.test:8080 显示", "已加入购物车", "确定", "取消"},
                          Case{Kind::Prompt, "prompt", "shop.test:8080 显示", "已加入购物车", "确定", "取消"},
                          Case{Kind::Leave, "leave", "离开此网页？", "你所做的更改可能不会保存。", "离开", "留下"}}) {
        Asker page; // outlives the sheets, which answer what is left open as they go
        PageDialogs dialogs;
        dialogs.ask(page.request(c.kind, QString::fromUtf8("已加入购物车"), "3"));
        ASSERT_TRUE(dialogs.shown()) << c.shownKind;
        EXPECT_EQ(dialogs.kind(), QLatin1String(c.shownKind));
        EXPECT_EQ(dialogs.title(), QString::fromUtf8(c.title)) << c.shownKind;
        EXPECT_EQ(dialogs.message(), QString::fromUtf8(c.message)) << c.shownKind;
        EXPECT_EQ(dialogs.confirmText(), QString::fromUtf8(c.confirm)) << c.shownKind;
        EXPECT_EQ(dialogs.cancelText(), QString::fromUtf8(c.cancel)) << c.shownKind;
        // Every kind is given "3" as default text, yet it may surface for a prompt alone; the
        // other kinds must report an empty string.
        EXPECT_EQ(dialogs.defaultText(), c.kind == Kind::Prompt ? QString("3") : QString()) << c.shownKind;
        EXPECT_FALSE(dialogs.offersSilence()) << "the first question of a page: " << c.shownKind;
        // The arguments are the typed text, the password and whether to silence the page. The text
        // reaches the callback unchanged even for kinds that have no input field.
        dialogs.accept("5", {}, false);
        EXPECT_FALSE(dialogs.shown());
        EXPECT_EQ(page.answers, (QList<Answer>{Answer{true, "5", {}}})) << c.shownKind;
    }
}

TEST(PageDialogs, SignInNamesTheHostAndRealmAndSaysSoWhenTheAnswerWasWrong)
{
    struct Case {
        Kind kind;
        const char *host;
        const char *realm;
        const char *message;
    };
    // With an empty realm the brackets disappear together with their content, instead of leaving
    // an empty pair. A proxy gets its own sentence but the same "signIn" kind and title.
    for (const Case &c : {Case{Kind::SignIn, "intranet.test:8080", "Staff only", "“intranet.test:8080”要求输入用户名和密码（Staff only）。"},
                          Case{Kind::SignIn, "intranet.test", "", "“intranet.test”要求输入用户名和密码。"},
                          Case{Kind::ProxySignIn, "proxy.test", "Squid", "代理服务器“proxy.test”要求输入用户名和密码（Squid）。"}}) {
        Asker page; // outlives the sheets, which answer what is left open as they go
        PageDialogs dialogs;
        dialogs.ask(page.signIn(c.kind, c.host, c.realm));
        EXPECT_EQ(dialogs.kind(), QLatin1String("signIn"));
        EXPECT_EQ(dialogs.title(), QString::fromUtf8("登录"));
        EXPECT_EQ(dialogs.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(dialogs.confirmText(), QString::fromUtf8("登录"));
        EXPECT_EQ(dialogs.cancelText(), QString::fromUtf8("取消"));
        EXPECT_TRUE(dialogs.retryNote().isEmpty());
        dialogs.accept("ann", "wrong", false);
        // For a sign-in the first argument of accept travels as the answer's text, so the user
        // name arrives there and the password in its own field.
        EXPECT_EQ(page.answers.last(), (Answer{true, "ann", "wrong"}));
        // The server refused it and asks again.
        dialogs.ask(page.signIn(c.kind, c.host, c.realm));
        // The note depends on what went before: the same host and realm asking again right after
        // an accepted answer means that answer was refused. The cancel that follows clears this
        // memory, so the third request shows no note.
        EXPECT_EQ(dialogs.retryNote(), QString::fromUtf8("用户名或密码不对，请再试一次。")) << c.host;
        dialogs.cancel(false);
        EXPECT_EQ(page.answers.last(), Answer{});
        // Cancelled, the next sign-in starts anew.
        dialogs.ask(page.signIn(c.kind, c.host, c.realm));
        EXPECT_TRUE(dialogs.retryNote().isEmpty()) << c.host;
        EXPECT_FALSE(dialogs.offersSilence()) << "a sign-in is no question of the page's script";
    }
}

// Runs a page script that asks again from inside its own answer. The first cancel answers question
// one and the loop shows question two. The second cancel silences the page, so questions three to
// 200 are answered without a sheet before that call returns.
TEST(PageDialogs, AQuestionLoopCanBeSilencedUntilThePageIsLeft)
{
    Asker page;
    PageDialogs dialogs;
    int asked = 0;
    page.onAnswer = [&] {
        // The bound ends the loop: silenced questions are answered at once, so without it the
        // callback and ask would call each other without end. The 200th answer asks nothing more,
        // which makes the final count exactly 200.
        if (++asked < 200)
            dialogs.ask(page.request(Kind::Confirm, "again?"));
    };
    dialogs.ask(page.request(Kind::Confirm, "again?"));
    EXPECT_FALSE(dialogs.offersSilence());
    dialogs.cancel(true); // not offered yet: no silence
    ASSERT_TRUE(dialogs.shown()) << "the loop asks again at once";
    EXPECT_TRUE(dialogs.offersSilence()) << "from the page's second question on";
    EXPECT_EQ(dialogs.silenceText(), QString::fromUtf8("不再显示此网页的对话框"));
    dialogs.cancel(true);
    EXPECT_FALSE(dialogs.shown()) << "the rest of the loop goes unseen";
    EXPECT_EQ(asked, 200);
    EXPECT_TRUE(std::all_of(page.answers.cbegin(), page.answers.cend(), [](const Answer &a) { return !a.accepted; }))
        << "every silenced question is answered as cancelled";

    // Silenced, a question before leaving lets the page go; a sign-in still shows.
    page.onAnswer = {};
    dialogs.ask(page.request(Kind::Leave));
    // Silence answers a leave question with yes, unlike the other silenced questions, which count
    // as cancelled. Answering no here would trap the user on a page whose sheets are hidden.
    EXPECT_EQ(page.answers.last(), Answer{true});
    dialogs.ask(page.signIn(Kind::SignIn, "intranet.test", "Staff"));
    EXPECT_TRUE(dialogs.shown());
    dialogs.cancel(false);

    // Another page asks anew.
    dialogs.pageLeft();
    // Leaving the page lifts the silence and also restarts the count of questions, which is why
    // this one shows but does not yet offer to silence.
    dialogs.ask(page.request(Kind::Alert, "hello"));
    EXPECT_TRUE(dialogs.shown());
    EXPECT_FALSE(dialogs.offersSilence());
}

// A page left for another site may still run its script for a while as it goes: nothing it
// asks shows over the next page; its site asks again once one of its pages loads anew.
TEST(PageDialogs, APageLeftForAnotherSiteAsksNoMore)
{
    Asker page;
    PageDialogs dialogs;
    dialogs.pageLeft(QUrl("http://shop.test:8080/cart"));
    // The first call makes shop.test the current site; this one replaces it, so requests with the
    // shop.test:8080 origin now come from a site already left.
    dialogs.pageLeft(QUrl("https://news.test/"));
    dialogs.ask(page.request(Kind::Confirm, "still here?"));
    EXPECT_FALSE(dialogs.shown());
    // The question is not dropped: the old page still gets a cancelled answer at once, so its
    // script is not left waiting.
    EXPECT_EQ(page.answers, QList<Answer>{Answer{}});
    // Another path on the same site is enough to let it ask again, so the match is by site and not
    // by full address.
    dialogs.pageLeft(QUrl("http://shop.test:8080/again"));
    dialogs.ask(page.request(Kind::Alert, "hello"));
    EXPECT_TRUE(dialogs.shown());
}

TEST(PageDialogs, QuestionsWaitTheirTurnAndAreAnsweredWhenThePageGoes)
{
    Asker first;
    Asker second;
    Asker leaving;
    PageDialogs dialogs;
    dialogs.ask(first.signIn(Kind::SignIn, "a.test", "A"));
    dialogs.ask(second.signIn(Kind::ProxySignIn, "proxy.test", "P"));
    EXPECT_EQ(dialogs.message(), QString::fromUtf8("“a.test”要求输入用户名和密码（A）。"));
    // Taken while the first sheet is showing. The serial has to change when the next question
    // takes its place, even though both are sign-ins and share the same kind.
    const int serial = dialogs.serial();
    dialogs.accept("u", "p", false);
    EXPECT_NE(dialogs.serial(), serial) << "the next one starts afresh";
    EXPECT_EQ(dialogs.message(), QString::fromUtf8("代理服务器“proxy.test”要求输入用户名和密码（P）。"));
    dialogs.pageLeft();
    EXPECT_FALSE(dialogs.shown());
    EXPECT_EQ(second.answers, QList<Answer>{Answer{}}) << "a question left open is answered as cancelled";

    // The user turning to the toolbar lets a page's question before leaving go as "leave".
    dialogs.ask(leaving.request(Kind::Leave));
    EXPECT_TRUE(dialogs.dismissForNavigation());
    EXPECT_EQ(leaving.answers, QList<Answer>{Answer{true}});
    // Nothing is open any more, so the call reports that it dismissed nothing and the page gets no
    // second answer.
    EXPECT_FALSE(dialogs.dismissForNavigation());
}

// The browser model hands the view's questions to its sheets and drops them with the page.
TEST(PageDialogsInTheBrowser, AQuestionGoesWithItsPageAndNeverHoldsTheTab)
{
    // Services stores only this object's address, so it is declared before the model and is
    // destroyed after it.
    FakeBlocking blocking;
    blocking.ready.open();
    // Filled in when the model calls makeView, and owned by the model from then on. It is null
    // until that happens, so the test awaits waitForOpen before touching it.
    FakeWebView *view = nullptr;
    BrowserModel::Services services;
    services.makeView = [&] {
        auto made = std::make_unique<FakeWebView>();
        view = made.get();
        return made;
    };
    services.blocking = &blocking;
    BrowserModel model(std::move(services));
    model.open(QUrl("https://shop.test/cart"));
    await(model.waitForOpen());
    view->finish();

    Asker page;
    view->ask(page.request(Kind::Leave));
    EXPECT_TRUE(model.dialogs()->shown());
    // A typed address: the question gives way, as "leave".
    model.open(QUrl("https://news.test/"));
    EXPECT_EQ(page.answers, QList<Answer>{Answer{true}});
    await(model.waitForOpen());

    view->ask(page.request(Kind::Confirm, "sure?"));
    view->ask(page.signIn(Kind::SignIn, "news.test", "N"));
    view->load(QUrl("https://news.test/next")); // the page goes on by itself
    EXPECT_FALSE(model.dialogs()->shown());
    // One answer from the leave question, plus one for the visible confirm and one for the sign-in
    // queued behind it: a navigation answers the waiting questions too, not just the one on
    // screen.
    EXPECT_EQ(page.answers.size(), 3);

    view->ask(page.request(Kind::Alert, "hi"));
    // Closing must answer what is open before the test ends: page is declared after the model and
    // is destroyed first, so a later answer would call into a dead object.
    model.close();
    EXPECT_FALSE(model.dialogs()->shown());
    EXPECT_EQ(page.answers.size(), 4) << "⌂ answers what the page asked";
}

TEST(PageDialogsInTheBrowser, ADownloadThatIsNoVideoIsSaidByName)
{
    FakeBlocking blocking;
    blocking.ready.open();
    FakeWebView *view = nullptr;
    BrowserModel::Services services;
    services.makeView = [&] {
        auto made = std::make_unique<FakeWebView>();
        view = made.get();
        return made;
    };
    services.blocking = &blocking;
    BrowserModel model(std::move(services));
    model.open(QUrl("https://files.test/"));
    await(model.waitForOpen());

    struct Case {
        const char *url;
        const char *name;
        const char *type;
        const char *refused;
    };
    // An empty last field marks a download taken as a video. Either sign suffices: "film.mp4"
    // counts by its suffix despite a generic type, and "clip" by its video/webm type despite
    // having no suffix. When no name is given, the last part of the address is used, so /dl reads
    // as "dl".
    for (const Case &c : {Case{"https://files.test/get?id=7", "report.zip", "application/zip", "report.zip"},
                          Case{"https://files.test/manual.pdf", "manual.pdf", "application/pdf", "manual.pdf"},
                          Case{"https://files.test/dl", "", "application/octet-stream", "dl"},
                          Case{"https://files.test/film", "film.mp4", "application/octet-stream", ""},
                          Case{"https://files.test/clip", "clip", "video/webm", ""}}) {
        // A fresh load clears the previous case's notice; otherwise the empty text expected for
        // the videos could not be told from a leftover one.
        view->load(QUrl("https://files.test/"));
        view->finish();
        emit view->downloadRefused(QUrl(c.url), c.name, c.type);
        EXPECT_EQ(model.refusedDownload(), QString::fromUtf8(c.refused)) << c.url;
        if (!*c.refused) {
            ASSERT_FALSE(model.sightings().isEmpty()) << c.url;
            EXPECT_EQ(model.sightings().last().sighting.url, QString::fromLatin1(c.url)) << "a video is offered instead";
        }
    }
    emit view->downloadRefused(QUrl("https://files.test/b.zip"), "b.zip", "application/zip");
    view->load(QUrl("https://files.test/other"));
    EXPECT_TRUE(model.refusedDownload().isEmpty()) << "the notice goes with the page";
}

} // namespace
