// Subcommands over library storage and the media probe.
#include "CommandRegistry.h"

#include "async/BlockingWait.h"
#include "library/LibraryError.h"
#include "library/LibraryService.h"
#include "library/MediaProbeTasks.h"
#include "common/RecordJson.h"

#include <QJsonArray>
#include <QJsonObject>

namespace pelkoctl {
namespace {

// Opens the library and waits for its first rescan, so the films are known.
void openLibrary(pelko::LibraryService &service, const QString &path)
{
    service.open(path);
    pelko::blockingWait(service.waitForReload());
}

// Only builds the text; the callers throw it as an AppError, so a wrong call ends before a library
// is touched.
QString usageError(const QString &usage)
{
    return QStringLiteral("用法：pelkoctl %1").arg(usage);
}

// Exactly one argument is accepted, so an unquoted path with a space is refused instead of a
// library being created at its first word.
const RegisterCommand create({{"library", "create"}, "library create PATH", AppKind::Core,
    [](CommandContext &context) {
        if (context.args().size() != 1)
            throw pelko::AppError(usageError(QStringLiteral("library create PATH")));
        context.print(pelko::LibraryService::create(context.arg(0)));
        return 0;
    }});

const RegisterCommand list({{"library", "list"}, "library list LIB", AppKind::Core,
    [](CommandContext &context) {
        if (context.args().size() != 1)
            throw pelko::AppError(usageError(QStringLiteral("library list LIB")));
        pelko::LibraryService service;
        openLibrary(service, context.arg(0));
        QJsonArray films;
        for (const pelko::MediaItem::Ptr &item : service.items()) {
            // The stored record is the base, and three values asked of the live item are added to
            // it. An insert replaces a key of the same name, so the item's answer wins over the
            // record's.
            QJsonObject film = item->record().toJson();
            film.insert(QStringLiteral("isVideoMissing"), item->isVideoMissing());
            film.insert(QStringLiteral("isLinkBroken"), item->isLinkBroken());
            film.insert(QStringLiteral("folder"), item->folderPath());
            films.append(film);
        }
        context.printJson(films);
        return 0;
    }});

const RegisterCommand import({{"library", "import"}, "library import LIB FILE… [--link]", AppKind::Core,
    [](CommandContext &context) {
        // The flag is taken before the arguments are counted, because the check below expects only
        // LIB and the files to be left.
        const bool link = context.takeFlag(QStringLiteral("link"));
        if (context.args().size() < 2)
            throw pelko::AppError(usageError(QStringLiteral("library import LIB FILE… [--link]")));
        pelko::LibraryService service;
        openLibrary(service, context.arg(0));
        int failures = 0;
        // The first argument is the library, so the files start at index 1. They are imported one
        // after another, and each has its own try block: a file that fails is reported and the
        // next one still gets its turn.
        for (const QString &file : context.args().mid(1)) {
            try {
                const pelko::MediaItem::Ptr item = pelko::blockingWait(service.importVideo(
                    file, link ? pelko::VideoImportMode::Link : pelko::VideoImportMode::Copy, context.interruptToken()));
                // The subtitles inside the file join the film after it; they are part of the import.
                pelko::blockingWait(service.waitForEmbeddedSubtitles(item));
                // The subtitle wait is not given the token, so an interrupt during it is noticed
                // here, before the film is printed as imported.
                context.interruptToken().throwIfCancelled();
                context.print(QStringLiteral("%1 %2").arg(pelko::RecordJson::formatUuid(item->id()), item->folderPath()));
            } catch (const pelko::AppError &error) {
                // The file name is put in front, since one call can report several failures.
                context.printError(QStringLiteral("%1: %2").arg(file, error.userMessage()));
                ++failures;
            }
        }
        // One failure is enough for exit code 1, even if other films were imported: with three
        // files and one AppError, two lines are printed and the result is 1.
        return failures ? 1 : 0;
    }});

const RegisterCommand remove({{"library", "remove"}, "library remove LIB ID [--permanent]", AppKind::Core,
    [](CommandContext &context) {
        const bool permanent = context.takeFlag(QStringLiteral("permanent"));
        if (context.args().size() != 2)
            throw pelko::AppError(usageError(QStringLiteral("library remove LIB ID [--permanent]")));
        pelko::LibraryService service;
        openLibrary(service, context.arg(0));
        const auto id = pelko::RecordJson::parseUuid(context.arg(1));
        // A malformed ID and an ID that no film has both end as a null item, so they share the
        // error below.
        const pelko::MediaItem::Ptr item = id ? service.item(*id) : nullptr;
        if (!item)
            throw pelko::AppError(QStringLiteral("资料库中没有这部影片：%1").arg(context.arg(1)));
        // Without the flag the film goes to the trash; only --permanent chooses the deletion.
        // Either way the command waits for the operation to end before the service is destroyed on
        // return.
        if (permanent)
            pelko::blockingWait(service.deletePermanently(item));
        else
            pelko::blockingWait(service.moveToTrash(item));
        return 0;
    }});

const RegisterCommand probe({{"probe"}, "probe FILE", AppKind::Core,
    [](CommandContext &context) {
        if (context.args().size() != 1)
            throw pelko::AppError(usageError(QStringLiteral("probe FILE")));
        const pelko::MediaProbe::Result result = pelko::blockingWait(pelko::MediaProbe::duration(context.arg(0)));
        QJsonObject json;
        // Values that are not known are left out instead of written as 0. A result with duration
        // 12.5, no picture size and frame rate 0 prints only the duration, so a reader must test
        // for each key.
        if (result.duration > 0)
            json.insert(QStringLiteral("duration"), result.duration);
        if (result.pictureSize) {
            json.insert(QStringLiteral("width"), result.pictureSize->width());
            json.insert(QStringLiteral("height"), result.pictureSize->height());
        }
        if (result.frameRate > 0)
            json.insert(QStringLiteral("frameRate"), double(result.frameRate));
        context.printJson(json);
        return 0;
    }});

} // namespace
} // namespace pelkoctl
