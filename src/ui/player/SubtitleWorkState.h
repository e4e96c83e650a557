#pragma once

#include "pipeline/SubtitleWork.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace pelko {

// Whether the transcript tab says that subtitles are being made or waited for, and how its bar
// shows it.
namespace SubtitleWorkState {

// What the waiting state offers besides 取消.
enum class Offer { None, InstallSetup };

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

State of(const QList<SubtitleWork> &work);

QString title();  // "正在生成字幕…"
QString detail(); // "生成好的部分会出现在这里"
QString offerTitle(Offer offer); // "下载", or empty
QString cancelTitle();           // "取消"

} // namespace SubtitleWorkState
} // namespace pelko
