#pragma once

#include "model/SubtitleChoices.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>

namespace pelko {

// The texts of the import sheet for its files.
struct ImportSheetTexts {
    QString title;       // "导入视频" / "导入 3 个视频"
    QString summary;     // "a.mp4 等 · 6 MB"
    QString copyTitle;   // "拷贝到资料库"
    QString copyCaption; // "占用 6 MB" / "占用空间"
    QString linkTitle;   // "链接原文件"
    QString linkCaption; // "不占空间"
    QString hint;
    QString confirmTitle; // "导入"
    QString cancelTitle;  // "取消"
    friend bool operator==(const ImportSheetTexts &, const ImportSheetTexts &) = default;
};

// `sizeOf` gives a file's size, or none when it cannot be read (counted as 0). Each distinct
// file counts once towards the total.
ImportSheetTexts importSheetTexts(const QList<QUrl> &urls,
                                  const std::function<std::optional<std::int64_t>(const QUrl &)> &sizeOf);
std::optional<std::int64_t> fileSize(const QUrl &url);

// One file that could not be imported.
struct ImportFailure {
    QString fileName;
    QString message;
};

// The one alert after an import run: none when nothing failed.
struct ImportFailureAlert {
    QString message;     // "无法导入「a.mp4」" / "有 2 个视频没能导入"
    QString informative; // "a.mp4：…" one line per failure
    friend bool operator==(const ImportFailureAlert &, const ImportFailureAlert &) = default;
};
std::optional<ImportFailureAlert> importFailureAlert(const QList<ImportFailure> &failures);

// The subtitle work after an import: the translation when it is wanted and can run, else the
// recognition when it is wanted and can run, else nothing.
DownloadSubtitlePlan importSubtitlePlan(DownloadSubtitlePlan wanted, bool recognitionBlocked, bool translationBlocked);

} // namespace pelko
