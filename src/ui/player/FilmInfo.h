#pragma once

#include "AlertPresenter.h" // IWYU pragma: export

#include <QQuickWindow> // the presenter keeps a QPointer to one
#include "model/SubtitleTrack.h"
#include "pipeline/PipelineStep.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace pelko {

class MediaItem;
class PipelineJob;

// The facts of the film information panel, computed afresh from the film each time.
namespace FilmInfo {

// "YOUTUBE · UPLOADER · 1:02:05": source, uploader and duration, each left out when absent.
QString metaLine(const MediaItem &item);

struct Fact {
    QString label;
    QString value;
    QUrl link;        // the source page; only http and https
    QString revealPath; // a path shown in the file manager on click
    bool warning = false;
    bool operator==(const Fact &) const = default;
};

// What the film's file holds of subtitles besides its tracks: picture subtitles the player
// cannot draw, text streams that were not taken in. Counted from the file's header.
struct EmbeddedCount {
    int textStreams = 0;
    int pictureStreams = 0;
    bool operator==(const EmbeddedCount &) const = default;
};

// With `embedded`, a row "内嵌" says what the file holds that the film's tracks do not:
// "1 条文字字幕未加入" (too large, beyond the count, or empty), "2 条图形字幕无法显示".
QList<Fact> facts(const MediaItem &item, const std::optional<EmbeddedCount> &embedded = std::nullopt);
// That row's text; empty when the tracks hold all the file's subtitles.
QString embeddedSubtitleNote(const MediaItem &item, const EmbeddedCount &embedded);

// What the file manager selects for the film: its video while it can play, else its folder.
QString revealTarget(const MediaItem &item);

// The tracks that deleting `track` takes away: the track alone, or for the original also every
// track that did not come from the platform, in the film's order.
QList<SubtitleTrack> tracksDeletedWith(const MediaItem &item, const SubtitleTrack &track);
// The label of the track's item in the deletion submenu.
QString deleteTrackLabel(const SubtitleTrack &track);
// The question asked before the tracks go; it names every one of them.
Alert deleteTracksQuestion(const MediaItem &item, const SubtitleTrack &track);
// The question before the film goes: to the Trash ("trash"), for good ("permanent") or not.
Alert deleteFilmQuestion(const MediaItem &item);

// The More menu's first item for a linked film: relocating a lost original, or copying it in.
enum class OriginalAction { None, Relocate, Copy };
OriginalAction originalAction(const MediaItem &item);
// "拷贝到资料库", or "正在拷贝到资料库…" while the copy runs (and the item is disabled).
QString copyIntoLibraryText(bool importing);
QString relocateText(); // "重新定位原文件…"

// "重新生成原声字幕": one recognition of the original in the spoken language ("auto" to detect
// it), with the pipeline's own model and line-break choices, named and pictured as the film.
std::shared_ptr<PipelineJob> regenerationJob(const MediaItem &item, const QString &spokenLanguage);
// The recognition a regeneration runs: the spoken language given, the settings' model.
steps::Transcribe regenerationStep(const QString &spokenLanguage);
QString regenerateTitle();        // "重新生成原声字幕"
QString regenerateAutoText();     // "自动识别语言"
QString regenerateSectionTitle(); // "视频里说的是"

} // namespace FilmInfo
} // namespace pelko
