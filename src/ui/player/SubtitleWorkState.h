#pragma once

#include "pipeline/SubtitleWork.h"
#include "speech/SpeechModelStore.h"

#include <QHash>

#include <QList>
#include <QString>
#include <QUuid>

namespace pelko {

// Whether the transcript tab says that subtitles are being made or waited for, and how its bar
// shows it.
namespace SubtitleWorkState {

// What the waiting state offers besides 取消: 下载, or 重试 after a failed download.
enum class Offer { None, InstallSetup, Retry };

// The speech-model downloads a job held for a model reads: SpeechModelStore's.
struct ModelDownloads {
    QHash<QString, SpeechModelStore::DownloadState> downloads;
    QHash<QString, QString> failures;
};

struct State {
    bool generating = false; // some work of the film is running, blocked or waiting
    double progress = 0;     // 0 … 1: the first such work while it runs with a known progress
    double barOpacity = 0.35;
    QString title;           // "正在生成字幕…", "等待下载语音模型…", "排队等待…"
    QString detail;
    Offer offer = Offer::None;
    QUuid job;               // the work's job, which 取消 stops
    bool operator==(const State &) const = default;
};

// A job held for a speech model shows that model's download: its progress while it runs, its
// failure's reason with 重试 after it failed.
State of(const QList<SubtitleWork> &work, const ModelDownloads &downloads = {});

QString title();  // "正在生成字幕…"
QString detail(); // "生成好的部分会出现在这里"
QString offerTitle(Offer offer); // "下载", "重试", or empty
QString cancelTitle();           // "取消"

} // namespace SubtitleWorkState
} // namespace pelko
