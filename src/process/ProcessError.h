#pragma once

#include "common/AppError.h"

namespace pelko {

// A child that ended other than with a normal exit of status 0. The message reads
// "sh 执行失败（退出码 3）" followed by "：" and the standard-error tail when there is one;
// a child killed by a signal reads "sh 异常终止（信号 9）" in the same way.
class ProcessError : public AppError {
public:
    ProcessError(QString command, int exitCode, QString errorTail, bool crashed = false);

    const QString &command() const { return m_command; }   // last path component
    int exitCode() const { return m_exitCode; }             // status, or the signal number
    bool crashed() const { return m_crashed; }
    const QString &errorTail() const { return m_errorTail; }

    static QString describe(const QString &command, int exitCode, const QString &errorTail, bool crashed);

    // The same failure told by the cause its standard error names, in Chinese, when it names a
    // known one ("ffmpeg 执行失败（退出码 1）：磁盘空间不足"); else unchanged. The tail stays
    // the detail, for the log and for reports. For media tools, whose output the program does
    // not read itself.
    ProcessError toldByCause() const;
    // The same, for the disk's causes only ("磁盘空间不足"): yt-dlp's other failures (a sign-in,
    // cookies, the network) are read in its own words to offer their fixes.
    ProcessError toldByDiskCause() const;

private:
    ProcessError(QString message, QString command, int exitCode, QString errorTail, bool crashed);

    QString m_command;
    int m_exitCode;
    QString m_errorTail;
    bool m_crashed;
};

// The program could not be started: missing, not executable, or refused.
// "无法启动 yt-dlp：REASON"
class ProcessLaunchError : public AppError {
public:
    ProcessLaunchError(QString command, QString reason);
    const QString &command() const { return m_command; }

private:
    QString m_command;
};

} // namespace pelko
