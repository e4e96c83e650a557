/*
 * Picks export file names that clash with neither the disk nor names already claimed. Claims
 * gather in m_taken, which starts with the reserved paths, so one object must serve a whole batch:
 * exportOutputURLs() does this by calling take() once per clip. No file is created here, so a
 * claim lasts only as long as the object. Clips without a length are sorted out by
 * exportableClips() and reported by skippedClipsNote().
 */
#include "export/ExportOutputNames.h"

#include "common/FileNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace pelko {

namespace {
// Paths must pass through here both when stored in m_taken and when looked up, or a lookup would
// miss them.
QString lowered(const QString &path)
{
    return QDir::cleanPath(path).toLower();
}
} // namespace

ExportOutputNames::ExportOutputNames(QString folder, const QSet<QString> &reservedPaths)
    : m_folder(QDir::cleanPath(std::move(folder)))
{
    for (const QString &path : reservedPaths)
        m_taken.insert(lowered(path));
}

bool ExportOutputNames::isFreePath(const QString &path) const
{
    return !m_taken.contains(lowered(path)) && !QFileInfo::exists(path);
}

bool ExportOutputNames::isFree(const QString &candidate, const QString &extension,
                               const QStringList &besideExtensions) const
{
    const QDir dir(m_folder);
    if (!isFreePath(dir.filePath(candidate + u'.' + extension)))
        return false;
    for (const QString &beside : besideExtensions) {
        if (!isFreePath(dir.filePath(candidate + u'.' + beside)))
            return false;
    }
    return true;
}

QString ExportOutputNames::take(const QString &title, const QString &extension, const QStringList &besideExtensions)
{
    const QString base = sanitizeFileName(title);
    QString candidate = base;
    // If "Film.mp4" is free but "Film.srt" exists, both move on to "Film 2", which keeps their
    // numbers equal.
    for (int n = 2; !isFree(candidate, extension, besideExtensions); ++n)
        candidate = base + u' ' + QString::number(n);
    const QDir dir(m_folder);
    // Claimed before returning, so that a second clip with the same title gets the next number.
    m_taken.insert(lowered(dir.filePath(candidate + u'.' + extension)));
    for (const QString &beside : besideExtensions)
        m_taken.insert(lowered(dir.filePath(candidate + u'.' + beside)));
    return dir.filePath(candidate + u'.' + extension);
}

QString ExportOutputNames::takeBeside(const QString &outputPath, const QString &extension)
{
    const QFileInfo output(outputPath);
    const QString outputExtension = output.suffix();
    // For "a.b.mp4" the base is "a.b"; without a suffix the whole file name is kept.
    const QString base = outputExtension.isEmpty() ? output.fileName() : output.completeBaseName();
    const QDir dir(m_folder);
    const auto pathOf = [&](const QString &candidate, const QString &ext) {
        return dir.filePath(ext.isEmpty() ? candidate : candidate + u'.' + ext);
    };
    // The output's own name was chosen by the user; a numbered name must not be another output.
    const auto usable = [&](const QString &candidate) {
        // For Film.mp4 with Film.srt taken, "Film 2" needs both Film 2.srt and Film 2.mp4 to be
        // free.
        return isFreePath(pathOf(candidate, extension))
            && (candidate == base || isFreePath(pathOf(candidate, outputExtension)));
    };
    QString candidate = base;
    for (int n = 2; !usable(candidate); ++n)
        candidate = base + u' ' + QString::number(n);
    const QString path = pathOf(candidate, extension);
    // Claims the beside file alone; outputPath itself is not recorded.
    m_taken.insert(lowered(path));
    return path;
}

QList<ClipOutput> exportOutputURLs(const QList<Clip> &clips, const QString &filmTitle, const QString &folder,
                                   const QString &extension, const QSet<QString> &reservedPaths,
                                   const QStringList &besideExtensions)
{
    ExportOutputNames names(folder, reservedPaths);
    QList<ClipOutput> outputs;
    outputs.reserve(clips.size());
    for (const Clip &clip : clips) {
        const QString path = names.take(filmTitle + QStringLiteral(" · ") + clip.title, extension, besideExtensions);
        outputs.append({clip, QUrl::fromLocalFile(path)});
    }
    return outputs;
}

ExportableClips exportableClips(const QList<Clip> &clips)
{
    ExportableClips result;
    for (const Clip &clip : clips)
        (clip.end > clip.start ? result.clips : result.skipped).append(clip);
    return result;
}

QString skippedClipsNote(const QList<Clip> &skipped)
{
    if (skipped.isEmpty())
        return {};
    QStringList titles;
    for (const Clip &clip : skipped)
        titles << clip.title;
    // The titles go in last, so a "%1" inside a title is not replaced by the count.
    return QCoreApplication::translate("Studio", "已跳过 %1 个没有时长的片段：%2")
        .arg(skipped.size())
        .arg(titles.join(QStringLiteral("、")));
}

} // namespace pelko
