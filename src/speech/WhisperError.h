#pragma once

#include "common/AppError.h"

#include <QCoreApplication>

namespace pelko {

// The user-facing failure of both speech engines and of the audio they are given.
class WhisperError : public AppError {
public:
    explicit WhisperError(QString message, QString reasonCode = QStringLiteral("speech"))
        : AppError(std::move(message), std::move(reasonCode))
    {
    }

    static WhisperError noAudio()
    {
        return WhisperError(QCoreApplication::translate("Subtitles", "视频里没有音轨"), QStringLiteral("no_audio"));
    }
    static WhisperError modelNotLoaded()
    {
        return WhisperError(QCoreApplication::translate("Subtitles", "无法加载语音模型，文件可能已损坏，请在设置中重新下载。"),
                            QStringLiteral("model_load"));
    }
    // A model that loads but that the library cannot recognise anything with.
    static WhisperError modelUnusable()
    {
        return WhisperError(QCoreApplication::translate("Subtitles", "识别失败：这个语音模型无法使用，文件里缺少识别所需的数据，请在 设置 › 语音识别 中删除后重新下载。"),
                            QStringLiteral("model_unusable"));
    }
    static WhisperError failureCode(int status)
    {
        return WhisperError(QCoreApplication::translate("Subtitles", "语音识别失败（错误码 %1）").arg(status),
                            QStringLiteral("engine_status"));
    }
    static WhisperError whisperUnavailable()
    {
        return WhisperError(engineMissingText(), QStringLiteral("engine_missing"));
    }
    // What a build without libwhisper says wherever a whisper model would be offered.
    static QString engineMissingText()
    {
        return QCoreApplication::translate("Subtitles", "这个版本不能用 Whisper 识别语音：构建时没有找到 libwhisper（whisper.cpp）。"
                                                        "装上 libwhisper 后重新构建 Pelko 就能用。");
    }
    static QString engineMissingTitle() { return QCoreApplication::translate("Subtitles", "这个版本不能用 Whisper 识别语音"); }
    // The short form, under that title.
    static QString engineMissingHint()
    {
        return QCoreApplication::translate("Subtitles", "需要装上 libwhisper 后重新构建");
    }
    // What the model list says beside MOSS models where the MOSS engine's library is missing.
    static QString mossEngineMissingText()
    {
        return QCoreApplication::translate("Subtitles", "这台电脑上没有 MOSS 语音引擎（CTranscribe 库 libctranscribe.so），"
                                                        "MOSS 模型下载了也用不了，所以不提供下载。");
    }
    static WhisperError mossUnavailable()
    {
        return WhisperError(QCoreApplication::translate("Subtitles", "找不到 MOSS 语音引擎（CTranscribe 库），无法使用 MOSS 模型。"),
                            QStringLiteral("engine_missing"));
    }
    // The library failed in a way it does not report by a status: an exception, an abort, a
    // crash of the recognition helper. `reason` is the library's own words, when it gave any.
    static WhisperError recognitionFailed(const QString &reason)
    {
        const QString failed = QCoreApplication::translate("Subtitles", "识别失败");
        return WhisperError(reason.isEmpty() ? failed : failed + QStringLiteral("：") + reason, QStringLiteral("engine_failed"));
    }
    static WhisperError libraryVersionMismatch()
    {
        return WhisperError(QCoreApplication::translate("Subtitles", "已安装的语音识别库与本程序版本不符"),
                            QStringLiteral("engine_version"));
    }
    static WhisperError whisperLibraryMissing()
    {
        return WhisperError(QCoreApplication::translate("Subtitles", "找不到语音识别库 libwhisper，无法使用 whisper 模型。"),
                            QStringLiteral("engine_missing"));
    }
};

} // namespace pelko
