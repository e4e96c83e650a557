// The desktop portal's file chooser over the session bus, met by a portal of the test's own
// that answers as the real one does.
#include "platform/PortalFileChooser.h"

#include "support/FakeFilePortal.h"

#include <QDBusArgument>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace pelko;
using pelko::test::FakeFilePortal;

namespace {

struct Result {
    PortalFileChooser::Outcome outcome;
    QList<QUrl> files;
};

// Turns the callback into a return value. qWaitFor keeps the event loop running, which the D-Bus
// answer needs to arrive, for at most ten seconds. An empty optional means that the callback never
// ran, which is different from an answer without files.
std::optional<Result> choose(const PortalFileChooser &chooser, const PortalFileChooser::Request &request)
{
    std::optional<Result> result;
    chooser.openFiles(request, [&](PortalFileChooser::Outcome outcome, const QList<QUrl> &files) {
        result = Result{outcome, files};
    });
    QTest::qWaitFor([&] { return result.has_value(); }, 10000);
    return result;
}

} // namespace

TEST(PortalFileChooser, AsksForSeveralFilesAndReadsTheAnswer)
{
    // Without a bus, or without a portal on it, nobody is asked.
    EXPECT_FALSE(PortalFileChooser(QDBusConnection(QString())).isAvailable());
    // Even with no bus the callback must run, with Unavailable, so that a caller waiting for it is
    // not left hanging.
    const std::optional<Result> none = choose(PortalFileChooser(QDBusConnection(QString())), {});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->outcome, PortalFileChooser::Outcome::Unavailable);

    FakeFilePortal portal;
    ASSERT_TRUE(portal.isRegistered());
    const PortalFileChooser chooser(portal.clientBus());
    EXPECT_TRUE(chooser.isAvailable());

    // The second address is percent-encoded UTF-8: E5 A4 9C is 夜 and E8 88 AA is 航, so the answer
    // must decode to /films/夜航.mkv.
    portal.uris = {"file:///films/a.mp4", "file:///films/%E5%A4%9C%E8%88%AA.mkv", "file:///films/c.webm"};
    PortalFileChooser::Request request{"x11:1a", "", "视频和音频", {"*.mp4", "*.mkv"}, "/films/家", true};
    const std::optional<Result> chosen = choose(chooser, request);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->outcome, PortalFileChooser::Outcome::Chosen);
    EXPECT_EQ(chosen->files, (QList<QUrl>{QUrl::fromLocalFile("/films/a.mp4"), QUrl::fromLocalFile("/films/夜航.mkv"),
                                          QUrl::fromLocalFile("/films/c.webm")}));
    ASSERT_EQ(portal.calls.size(), 1);
    const FakeFilePortal::Call &call = portal.calls.first();
    EXPECT_EQ(call.parentWindow, "x11:1a");
    EXPECT_TRUE(call.options.value("multiple").toBool());
    // The portal takes the folder as bytes ending in a NUL. The length is given because the
    // literal would otherwise be read only up to that NUL: 7 bytes for "/films/", 3 for 家 and 1
    // for the NUL make 11.
    EXPECT_EQ(call.options.value("current_folder").toByteArray(), QByteArray("/films/家\0", 11));
    const QDBusArgument filters = call.options.value("filters").value<QDBusArgument>();
    // An array of filters, each a name with an array of number and pattern pairs. D-Bus matches
    // arguments by signature, so another integer type would not fit.
    EXPECT_EQ(filters.currentSignature(), "a(sa(us))");

    // Both endings carry no files, so only the outcome tells a user who cancelled from a desktop
    // that has no chooser to show.
    for (auto [answer, outcome] : {std::pair{FakeFilePortal::Answer::Cancel, PortalFileChooser::Outcome::Cancelled},
                                   std::pair{FakeFilePortal::Answer::NoChooser, PortalFileChooser::Outcome::Unavailable}}) {
        portal.answer = answer;
        const std::optional<Result> ended = choose(chooser, request);
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->outcome, outcome);
        EXPECT_TRUE(ended->files.isEmpty());
    }
}
