/*
 * Turns a command line into one decision: start with a list of requests, print something, or
 * refuse. withoutToolkitOptions() has to run before parse(), which refuses a dash option it does
 * not know, such as "-platform". parse() reads the arguments once from left to right and returns
 * at the first that asks for the usage or version or cannot be accepted, dropping the requests
 * gathered so far. The work is on text alone: whether a file exists is not checked here.
 */
#include "shell/LaunchArguments.h"

#include "feedback/FeedbackSender.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace pelko {
namespace {

bool startsWith(const QString &argument, const char *prefix)
{
    return argument.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

QString tr(const char *text) { return QCoreApplication::translate("LaunchArguments", text); }

LaunchArguments refused(QString refusal)
{
    LaunchArguments refusedLaunch;
    refusedLaunch.action = LaunchArguments::Action::Refuse;
    refusedLaunch.refusal = std::move(refusal);
    return refusedLaunch;
}

QString fileRequest(const QString &path, const QString &workingFolder)
{
    return QUrl::fromLocalFile(QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path))).toString(QUrl::FullyEncoded);
}

} // namespace

LaunchArguments LaunchArguments::parse(const QStringList &arguments, const QString &workingFolder)
{
    static const QRegularExpression otherScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    LaunchArguments launch;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (!optionsEnded && argument.startsWith(QLatin1Char('-'))) {
            if (argument == QLatin1String("--")) {
                // From here a leading dash is part of a file name, as in "-- -clip.mp4"; links are
                // still recognised.
                optionsEnded = true;
            } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
                return {Action::ShowUsage, {}, {}};
            } else if (argument == QLatin1String("--version")) {
                return {Action::ShowVersion, {}, {}};
            } else {
                return refused(tr("无法识别的选项“%1”。").arg(argument));
            }
        } else if (argument.isEmpty()) {
            // An empty argument would otherwise resolve to the working folder itself.
            continue;
        } else if (startsWith(argument, "pelko:") || startsWith(argument, "http://") || startsWith(argument, "https://")) {
            launch.requests.append(argument);
        } else if (startsWith(argument, "file:")) {
            const QUrl url(argument);
            const bool onThisMachine = url.host().isEmpty() || url.host() == QLatin1String("localhost");
            if (!url.isValid() || !url.isLocalFile() || !onThisMachine || url.path().isEmpty())
                return refused(tr("无法打开“%1”：只能打开本机上的文件。").arg(argument));
            // The decoded path goes through the same steps as a plain one, so "file:clip.mp4" is
            // also taken from the working folder.
            launch.requests.append(fileRequest(url.path(), workingFolder));
        } else if (otherScheme.match(argument).hasMatch()) {
            return refused(tr("不支持的链接“%1”：只能打开 http、https 和 pelko 链接。").arg(argument));
        } else {
            launch.requests.append(fileRequest(argument, workingFolder));
        }
    }
    return launch;
}

QStringList LaunchArguments::withoutToolkitOptions(const QStringList &arguments)
{
    // With one dash or two, as the toolkit reads them; the X11 ones are the xcb platform's.
    static const QStringList withValue{
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("session"), QStringLiteral("style"),
        QStringLiteral("display"), QStringLiteral("name"), QStringLiteral("title"), QStringLiteral("geometry"),
        QStringLiteral("icon"), QStringLiteral("visual")};
    static const QStringList alone{QStringLiteral("reverse"), QStringLiteral("testability"), QStringLiteral("dograb"),
                                   QStringLiteral("nograb")};
    QStringList left;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--")) {
            // The "--" stays in the list, since parse() needs it to treat the rest as files and
            // links.
            left.append(arguments.mid(i));
            break;
        }
        // Only this copy loses its dashes; an option that is kept goes on as it was typed, for
        // parse() to judge.
        QString name = argument;
        if (name.startsWith(QLatin1String("--")))
            name.remove(0, 2);
        else if (name.startsWith(QLatin1Char('-')))
            name.remove(0, 1);
        else {
            left.append(argument);
            continue;
        }
        // The value is skipped whatever it looks like: "-platform xcb a.mp4" leaves "a.mp4". When
        // the option comes last, the index just passes the end and the loop stops.
        if (withValue.contains(name))
            ++i; // and its value
        else if (!alone.contains(name) && !name.startsWith(QLatin1String("style=")) && !name.startsWith(QLatin1String("qmljsdebugger=")))
            left.append(argument);
    }
    return left;
}

QString LaunchArguments::usage()
{
    return tr("用法：pelko [选项] [文件或链接…]\n"
              "\n"
              "打开 Pelko；它已经在运行时，把文件和链接交给正在运行的窗口。\n"
              "\n"
              "  视频文件                     导入资料库（同“本地文件”）并打开\n"
              "  http:// 或 https:// 链接     如同粘贴到链接栏：下载，或在内置浏览器中打开\n"
              "  pelko://open?path=/文件路径  打开这个文件，不在资料库中时以链接方式导入\n"
              "  pelko://open?id=影片 ID      打开资料库中的这部影片\n"
              "\n"
              "选项：\n"
              "  -h, --help                   显示这段说明后退出\n"
              "  --version                    显示版本后退出\n");
}

QString LaunchArguments::versionLine()
{
    return QStringLiteral("Pelko %1 (%2)\n").arg(FeedbackSender::appVersion(), FeedbackSender::appBuild());
}

} // namespace pelko
