// What ffmpeg and mpv write when they fail, as the user reads it.
#include "common/ToolOutputReason.h"

#include <gtest/gtest.h>

namespace pelko {
namespace {

TEST(ToolOutputReason, CommonCausesOfMediaToolsReadInChinese)
{
    const struct {
        const char *output;
        const char *reason; // nullptr: none known
    } table[] = {
        // ffmpeg onto a full disk, a read-only or forbidden folder, past the file-size limit
        {"av_interleaved_write_frame(): No space left on device\nError writing trailer of /m/.a.part.mp4: No space left on device",
         "磁盘空间不足"},
        {"[mp4 @ 0x55d] Disk quota exceeded", "磁盘空间不足"},
        // yt-dlp passing on Python's words, with the file's name after them
        {"ERROR: unable to open for writing: [Errno 28] No space left on device: '/v/Permission denied.part'",
         "磁盘空间不足"},
        {"/media/ro/Talk.mp4: Read-only file system", "磁盘是只读的"},
        {"/root/out/.Talk.part.mp4: Permission denied", "没有权限"},
        {"av_interleaved_write_frame(): File too large", "文件太大"},
        {"gone.mp4: No such file or directory", "文件或文件夹不存在"},
        // a damaged or foreign input, in ffmpeg's and in mpv's words
        {"x.mp4: Invalid data found when processing input", "文件已损坏，或不是可以识别的音视频格式"},
        {"[mov,mp4,m4a,3gp,3g2,mj2 @ 0x5] moov atom not found", "文件已损坏，或不是可以识别的音视频格式"},
        {"Failed to recognize file format.\nunrecognized file format", "文件已损坏，或不是可以识别的音视频格式"},
        {"avformat_open_input() failed\nloading failed", "文件已损坏，或不是可以识别的音视频格式"},
        // the network beneath a stream
        {"tcp://127.0.0.1:9: Connection refused", "连接被拒绝"},
        {"https://cdn.example/v.m3u8: Connection timed out", "连接超时"},
        {"Operation timed out", "连接超时"},
        // the disk comes first when both are said
        {"Invalid argument\nav_interleaved_write_frame(): No space left on device", "磁盘空间不足"},
        // nothing known: the tool's own words stand
        {"Error while opening encoder for output stream #0:0 - maybe incorrect parameters", nullptr},
        {"", nullptr},
    };
    for (const auto &row : table) {
        const std::optional<QString> reason = toolOutputReason(QString::fromUtf8(row.output));
        if (row.reason)
            EXPECT_EQ(reason, QString::fromUtf8(row.reason)) << row.output;
        else
            EXPECT_EQ(reason, std::nullopt) << row.output;
    }
}

// A file may be called anything: a name that holds a phrase the table knows never decides the
// reason. Every row is a damaged file, told in the shapes in which ffmpeg and mpv quote it.
TEST(ToolOutputReason, NamesInTheOutputNeverDecideTheCause)
{
    const char *phrases[] = {"No space left on device", "Disk quota exceeded", "Read-only file system",
                             "Permission denied", "Operation not permitted", "File too large",
                             "No such file or directory", "Connection refused", "timed out",
                             "Invalid data found when processing input", "moov atom not found",
                             "could not find codec parameters", "avformat_open_input() failed"};
    const char *shapes[] = {
        "%1: Invalid data found when processing input",
        "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '%1':\n  Metadata:\n    title           : %2\n"
        "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55d] moov atom not found",
        "Error opening input file %1.\n%1: Invalid data found when processing input",
        "Playing: %1\nFailed to open %1.\nFailed to recognize file format.",
        "[ffmpeg/demuxer] mov,mp4,m4a,3gp,3g2,mj2: moov atom not found\nFailed to open %1.",
    };
    const QString damaged = QStringLiteral("文件已损坏，或不是可以识别的音视频格式");
    for (const char *phrase : phrases) {
        const QString words = QString::fromUtf8(phrase);
        for (const QString &name : {words + QStringLiteral(".mp4"), words + QStringLiteral(" - vlog.mp4"),
                                    QStringLiteral("%1 (2019).mp4").arg(words.toUpper()), words}) {
            const QString path = QStringLiteral("/home/u/视频/") + name;
            for (const char *shape : shapes) {
                const QString output = QString::fromUtf8(shape).replace(QLatin1String("%2"), words).replace(QLatin1String("%1"), path);
                EXPECT_EQ(toolOutputReason(output), damaged) << output.toStdString();
            }
        }
    }
}

} // namespace
} // namespace pelko
