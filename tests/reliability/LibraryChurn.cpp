// A child process for the crash-safety test: saves, imports, re-saves and removes films and
// their subtitle tracks in an endless loop until it is killed. It appends one line to a
// journal after each film is fully on disk ("complete <id>") and before a removal starts
// ("removing <id>"); every line is one write(), so a kill leaves at most a line without "\n".
//
// Usage: pelko_library_churn <library> <journal> <video> <seed>
//        pelko_library_churn crash-import <library> <video> copy|link
// The second form imports the video once and kills itself the moment the film's first record
// is on disk, before any of the video is copied.

#include "async/BlockingWait.h"
#include "library/LibraryService.h"
#include "common/RecordJson.h"

#include <QGuiApplication>
#include <QRandomGenerator>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace pelko;

namespace {

int journal = -1;

void note(const char *what, const QUuid &id)
{
    const QByteArray line = QByteArray(what) + ' ' + RecordJson::formatUuid(id).toUtf8() + '\n';
    if (::write(journal, line.constData(), size_t(line.size())) != line.size())
        std::_Exit(3);
}

// The last cue says the file is whole; the checker looks for it in every SRT of the library.
SubtitleTrackContent track(const QString &code, bool original, int cueCount)
{
    SubtitleTrackContent content;
    for (int i = 0; i < cueCount; ++i)
        content.cues << SubtitleCue{i + 1, i * 2.0, i * 2.0 + 1.5, QStringLiteral("第 %1 行 line %1").arg(i + 1)};
    content.cues << SubtitleCue{cueCount + 1, cueCount * 2.0, cueCount * 2.0 + 1, QStringLiteral("完整结束")};
    content.languageCode = code;
    content.isOriginal = original;
    content.origin = original ? SubtitleOrigin::Recognized : SubtitleOrigin::Translated;
    if (!original)
        content.variant = QStringLiteral("openai-gpt-4o");
    return content;
}

void saveTracks(LibraryService &library, const MediaItem::Ptr &item, QRandomGenerator &random)
{
    blockingWait(library.saveSubtitleTrack(track(QStringLiteral("en"), true, 20 + random.bounded(400)), item));
    blockingWait(library.saveSubtitleTrack(track(QStringLiteral("zh"), false, 20 + random.bounded(400)), item));
}

} // namespace

int crashImport(const QString &root, const QString &video, VideoImportMode mode)
{
    LibraryService library;
    library.open(root);
    blockingWait(library.waitForReload());
    QObject::connect(&library, &LibraryService::itemsChanged, [&library] {
        if (!library.items().isEmpty())
            ::kill(::getpid(), SIGKILL);
    });
    blockingWait(library.importVideo(video, mode));
    return 4; // never reached
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("crash-import"))
        return crashImport(args[2], args[3], args[4] == QLatin1String("link") ? VideoImportMode::Link : VideoImportMode::Copy);
    if (args.size() != 5)
        return 2;
    journal = ::open(args[2].toLocal8Bit().constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (journal < 0)
        return 2;
    const QString video = args[3];
    QRandomGenerator random(args[4].toUInt());

    LibraryService library;
    library.open(args[1]);
    blockingWait(library.waitForReload());
    std::printf("ready\n");
    std::fflush(stdout);

    for (int round = 1;; ++round) {
        MediaItem::Ptr film = library.createItem(QStringLiteral("Churn %1").arg(random.generate()));
        saveTracks(library, film, random);
        library.rename(film, film->title() + QStringLiteral(" 改名"));
        blockingWait(library.saveAndWait(film));
        note("complete", film->id());

        if (round % 3 == 1) {
            MediaItem::Ptr imported = blockingWait(library.importVideo(video, VideoImportMode::Copy));
            saveTracks(library, imported, random);
            blockingWait(library.saveAndWait(imported));
            note("complete", imported->id());
        }

        // Re-save a film made earlier, maybe by an earlier process.
        const QList<MediaItem::Ptr> items = library.items();
        const MediaItem::Ptr earlier = items.at(random.bounded(items.size()));
        saveTracks(library, earlier, random);
        earlier->setPlaybackPosition(random.bounded(100.0));
        blockingWait(library.saveAndWait(earlier));

        if (items.size() > 12) {
            const MediaItem::Ptr oldest = items.last();
            note("removing", oldest->id());
            blockingWait(library.deletePermanently(oldest));
        }
    }
}
