/*
 * Works out what the import sheet and its failure alert say, and which subtitle plan remains once
 * blocked steps are taken away. The functions keep no state and depend only on their arguments and
 * the installed translation. importSheetTexts() gets file sizes through a callback, for which
 * fileSize() is the version that asks the disk.
 */
#include "ImportSheetState.h"

#include "common/TextFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace pelko {

namespace {

QString libraryText(const char *text)
{
    // The Chinese text is the lookup key and comes back unchanged when no translation is found, so
    // placeholders are filled in only after this call.
    return QCoreApplication::translate("Library", text);
}

} // namespace

std::optional<std::int64_t> fileSize(const QUrl &url)
{
    // A URL that is not a local file gives an empty path, which does not exist, and so no size.
    const QFileInfo info(url.toLocalFile());
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    return info.size();
}

ImportSheetTexts importSheetTexts(const QList<QUrl> &urls,
                                  const std::function<std::optional<std::int64_t>(const QUrl &)> &sizeOf)
{
    std::int64_t total = 0;
    QSet<QString> seen;
    for (const QUrl &url : urls) {
        // Cleaning makes /a/./b.mp4 and /a/b.mp4 one key, so a file listed twice adds its size
        // once. A file without a size adds 0.
        const QString key = QDir::cleanPath(url.toLocalFile());
        if (seen.contains(key))
            continue;
        seen.insert(key);
        total += sizeOf(url).value_or(0);
    }

    ImportSheetTexts texts;
    texts.title = urls.size() == 1
        ? libraryText("导入视频")
        : libraryText("导入 %lld 个视频").replace(QLatin1String("%lld"), QString::number(urls.size()));
    if (!urls.isEmpty()) {
        const QString first = urls.first().fileName();
        texts.summary = urls.size() >= 2 ? libraryText("%@ 等").replace(QLatin1String("%@"), first) : first;
        if (total > 0)
            texts.summary += QStringLiteral(" · ") + formatByteCount(total);
    }
    texts.copyTitle = libraryText("拷贝到资料库");
    texts.copyCaption = total > 0 ? libraryText("占用 %@").replace(QLatin1String("%@"), formatByteCount(total))
                                  : libraryText("占用空间");
    texts.linkTitle = libraryText("链接原文件");
    texts.linkCaption = libraryText("不占空间");
    texts.hint = libraryText("拷贝后原文件可以删除；链接的原文件删除后就无法播放。");
    texts.confirmTitle = libraryText("导入");
    texts.cancelTitle = libraryText("取消");
    return texts;
}

std::optional<ImportFailureAlert> importFailureAlert(const QList<ImportFailure> &failures)
{
    if (failures.isEmpty())
        return std::nullopt;
    ImportFailureAlert alert;
    if (failures.size() == 1)
        alert.message = libraryText("无法导入「%@」").replace(QLatin1String("%@"), failures.first().fileName);
    else
        alert.message = libraryText("有 %lld 个视频没能导入").replace(QLatin1String("%lld"), QString::number(failures.size()));
    QStringList lines;
    for (const ImportFailure &failure : failures) {
        // The empty name is ruled out first because every string contains the empty string.
        if (!failure.fileName.isEmpty() && failure.message.contains(failure.fileName)) {
            lines.append(failure.message); // it names its file already
            continue;
        }
        // Both values are put in at once, so a "%@" inside a file name stays as it is.
        QString line = libraryText("%@：%@");
        // In the untranslated text the placeholders stand at 0 and 3, so the middle part is the
        // one character at 2. A translation must keep both, with the file name first.
        const qsizetype first = line.indexOf(QLatin1String("%@"));
        const qsizetype second = line.indexOf(QLatin1String("%@"), first + 2);
        line = line.left(first) + failure.fileName + line.mid(first + 2, second - first - 2) + failure.message +
               line.mid(second + 2);
        lines.append(line);
    }
    alert.informative = lines.join(QLatin1Char('\n'));
    return alert;
}

DownloadSubtitlePlan importSubtitlePlan(DownloadSubtitlePlan wanted, bool recognitionBlocked, bool translationBlocked)
{
    // Blocked recognition alone does not stop a translated plan. With translation blocked it falls
    // back to Original, and with both blocked to None.
    if (wanted == DownloadSubtitlePlan::Translated && !translationBlocked)
        return DownloadSubtitlePlan::Translated;
    if (wanted != DownloadSubtitlePlan::None && !recognitionBlocked)
        return DownloadSubtitlePlan::Original;
    return DownloadSubtitlePlan::None;
}

} // namespace pelko
