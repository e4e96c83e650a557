// The wait of the browser's first page for the content blocker's rules, measured in the
// program's own start: its environment, started after a window's first frame as the program
// starts it (the blocker loads its stored rules while the web engine's profile is made), and a
// page asked for a set time after that frame. The anchor is the same open with the rules already
// loaded. One line asks a second after the frame (the soonest a person reaches the browser and
// enters an address), one at the frame itself (quicker than any hand).
// The profile is a returning user's: its lists were downloaded by the blocker itself (from a
// loopback server) and checked recently, so a start only loads the stored rules.
#include "Benchmarks.h"

#include "BenchProcess.h"
#include "BlockerProfile.h"
#include "async/BlockingWait.h"
#include "async/TaskHandle.h"
#include "blocker/ContentBlocker.h"
#include "blocker/RuleStore.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserWebView.h"
#include "platform/AppDirectories.h"
#include "platform/KeychainStore.h"
#include "settings/UserDefaults.h"
#include "shell/AppEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

namespace pelko::bench {
namespace {

const QString easyListFolder = QStringLiteral("/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist");
constexpr double targetMs = 300;

// Counts the moment the page is loaded; nothing else.
class TimedView : public BrowserWebView {
public:
    QUrl url() const override { return m_url; }
    bool isLoading() const override { return false; }
    double progress() const override { return 0; }
    bool canGoBack() const override { return false; }
    bool canGoForward() const override { return false; }
    void load(const QUrl &url) override
    {
        m_url = url;
        if (onLoad)
            onLoad();
    }
    void openFromPage(const QUrl &url) override { load(url); }
    void stop() override {}
    void reload() override {}
    void goBack() override {}
    void goForward() override {}
    void runScript(const QString &, ScriptResult done) override { done(false); }
    void setNavigationPolicy(NavigationPolicy) override {}
    void setAudioMuted(bool) override {}
    std::function<void()> onLoad;

private:
    QUrl m_url;
};

} // namespace

int browserFirstPageSetupChild(const QStringList &arguments)
{
    // The catalogue's lists come from a loopback server: EasyList and EasyPrivacy as Debian
    // ships them, the lists beside them empty. The scriptlet release host refuses.
    QHttpServer server;
    const auto serve = [&server](const char *path, const QString &file) {
        server.route(QString::fromLatin1(path), [file] {
            QFile list(file);
            const QByteArray body = file.isEmpty() || !list.open(QIODevice::ReadOnly) ? QByteArray("! Title: empty\n") : list.readAll();
            return QHttpServerResponse("text/plain", body);
        });
    };
    serve("/easylist/easylist.txt", easyListFolder + QStringLiteral("/easylist.txt"));
    serve("/easylist/easyprivacy.txt", easyListFolder + QStringLiteral("/easyprivacy.txt"));
    for (const char *path : {"/uAssets/filters/filters.txt", "/uAssets/filters/badware.txt",
                             "/uAssets/filters/unbreak.txt", "/uAssets/filters/privacy.txt"})
        serve(path, QString());
    const quint16 port = server.listen(QHostAddress::LocalHost);
    if (port == 0)
        return 5;
    for (const char *file : {"/easylist.txt", "/easyprivacy.txt"}) {
        if (!QFile::exists(easyListFolder + QLatin1String(file)))
            return 3;
    }
    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(port);
    qputenv("PELKO_FILTER_LISTS_BASE", base);
    qputenv("PELKO_RELEASE_API_HOST", "http://127.0.0.1:9/");

    BlockerProfile profile(arguments.value(0));
    // The sources a list was fetched from are part of its record: the measured starts name the
    // same ones, or they would fetch the lists again.
    QFile baseFile(arguments.value(0) + QStringLiteral("/lists-base.txt"));
    if (!baseFile.open(QIODevice::WriteOnly) || baseFile.write(base) != base.size())
        return 6;
    baseFile.close();
    profile.defaults.setValue(QStringLiteral("blockerEnabledLists"), QJsonArray{"ads", "privacy"});
    ContentBlocker blocker(profile.lists, profile.defaults, RuleStore(RuleStore::standardFolder()));
    QEventLoop loop;
    QObject::connect(&blocker, &ContentBlocker::rulesChanged, &loop, [&] {
        if (!blocker.rules().isEmpty())
            loop.quit();
    });
    QObject::connect(&blocker, &ContentBlocker::statusChanged, &loop, [&](const QString &id) {
        if (blocker.status(id).kind == ContentBlocker::Status::Kind::Failed)
            loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    blocker.prepare();
    loop.exec();
    if (blocker.rules().isEmpty())
        return 4;
    return QFile::exists(profile.lists + QStringLiteral("/ads.txt")) ? 0 : 7;
}

int browserFirstPageChild(const QStringList &arguments)
{
    if (!enterReturningBlockerProfile(arguments.value(0)))
        return 4;
    BlockerProfile profile(arguments.value(0));
    const int openAfterMs = arguments.value(1).toInt();
    const bool loadedFirst = arguments.value(2) == QLatin1String("loaded");
    InMemoryKeychain keychain;
    AppEnvironment environment(profile.defaults, keychain, nullptr, nullptr, AppEnvironment::Start::AfterFirstWindow);
    BrowserModel &browser = environment.browser();

    QElapsedTimer waited;
    QEventLoop loop;
    QQuickWindow window;
    window.resize(960, 600);
    // The program's hook after the first frame, then the page asked for from that frame on.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&] {
            environment.startDeferredServices();
            browser.setViewFactory([&loop] {
                auto view = std::make_unique<TimedView>();
                view->onLoad = [&loop] { loop.quit(); };
                return view;
            });
            ContentBlocker *blocker = environment.contentBlocker();
            if (loadedFirst && blocker)
                blockingWait(blocker->prepare());
            QTimer::singleShot(loadedFirst ? 0 : openAfterMs, &loop, [&] {
                waited.start();
                browser.open(QUrl(QStringLiteral("https://example.com/")));
            });
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    window.show();
    QTimer::singleShot(60000, &loop, [&loop] { loop.exit(6); });
    if (loop.exec() != 0 || !environment.contentBlocker())
        return 6;
    const double ms = double(waited.nsecsElapsed()) / 1e6;
    std::printf("%.3f\n", ms);
    // A start that fetched its lists again measured a first start, not a returning user's.
    const ContentBlocker &blocker = *environment.contentBlocker();
    for (const char *id : {"ads", "privacy"}) {
        if (blocker.status(QLatin1String(id)).kind != ContentBlocker::Status::Kind::Ready)
            return 5;
    }
    return blocker.rules().isEmpty() ? 3 : 0;
}

QString returningBlockerProfile(const BenchContext &context, QString &folder)
{
    folder = context.workFolder + QStringLiteral("/browser-first-page");
    if (QFile::exists(folder + QStringLiteral("/XDG_DATA_HOME/Pelko/FilterLists/ads.txt")))
        return {};
    const ChildRun setup = spawnAndWait(context.self, {QStringLiteral("--child"), QStringLiteral("browser-first-page-setup"), folder});
    if (setup.exitCode != 0)
        return QStringLiteral("setup failed (exit %1; webext-ublock-origin-chromium?)").arg(setup.exitCode);
    return {};
}

namespace {

BenchRow measure(const BenchContext &context, const QString &name, int openAfterMs)
{
    BenchRow row;
    row.name = name;
    // The web engine refuses its sandbox to root, as the window start-up's bench knows.
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    QString folder;
    row.failure = returningBlockerProfile(context, folder);
    if (!row.failure.isEmpty())
        return row;
    const auto wait = [&](const QString &mode) -> std::optional<double> {
        const ChildRun run = spawnAndWait(context.self,
                                          {QStringLiteral("--child"), QStringLiteral("browser-first-page"), folder,
                                           QString::number(openAfterMs), mode},
                                          true);
        bool ok = false;
        const double ms = QString::fromLatin1(run.output).trimmed().toDouble(&ok);
        if (run.exitCode != 0 || !ok)
            return std::nullopt;
        return ms;
    };
    alternate(context.runs,
        [&](bool counted) {
            const std::optional<double> ms = wait(QStringLiteral("ahead"));
            if (!ms)
                row.failure = QStringLiteral("the first page never loaded");
            else if (counted)
                row.oursMs << *ms;
        },
        [&](bool counted) {
            const std::optional<double> ms = wait(QStringLiteral("loaded"));
            if (ms && counted)
                row.anchorMs << *ms;
        });
    if (row.failure.isEmpty() && (row.oursMs.isEmpty() || row.anchorMs.isEmpty()))
        row.failure = QStringLiteral("no measured run");
    return row;
}

} // namespace

BenchRow browserFirstPage(const BenchContext &context)
{
    BenchRow row = measure(context, QStringLiteral("browser first page wait"), 1000);
    row.target = QStringLiteral("< 300 ms");
    if (row.failure.isEmpty()) {
        row.extraConditionsHold = median(row.oursMs) < targetMs;
        row.notes << QStringLiteral("page asked for 1 s after the window's first frame");
    }
    return row;
}

BenchRow browserRulesLoad(const BenchContext &context)
{
    BenchRow row = measure(context, QStringLiteral("blocker rules load"), 0);
    row.target = QStringLiteral("< 300 ms");
    if (row.failure.isEmpty()) {
        row.extraConditionsHold = median(row.oursMs) < targetMs;
        row.notes << QStringLiteral("page asked for at the window's first frame, while the web engine starts");
    }
    return row;
}

} // namespace pelko::bench
