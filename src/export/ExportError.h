#pragma once

#include "common/AppError.h"

namespace pelko {

// A render that is refused or cannot be prepared. Messages are shown as they are.
class ExportError : public AppError {
public:
    using AppError::AppError;

    // "视频文件不存在"
    static ExportError videoMissing();
    // "原视频文件已被移动或删除"
    static ExportError linkedVideoMissing();
    // "没有可烧录的字幕"
    static ExportError noSubtitlesToBurn();
    // "导出文件不能覆盖原视频"
    static ExportError outputIsSource();
    // "导出范围太短，不足一帧"
    static ExportError rangeTooShort();
    // "导出范围无效"
    static ExportError invalidRange();
    // "没有选择导出文件"
    static ExportError noOutput();
};

} // namespace pelko
