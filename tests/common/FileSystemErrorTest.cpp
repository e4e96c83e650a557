#include "common/FileSystemError.h"

#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace pelko::test {
namespace {

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The system's reason for a failed file operation reads in Chinese for the errors a user meets
// often; any other keeps the system's own words.
TEST(FileSystemErrorReason, CommonSystemErrorsReadInChinese)
{
    const struct {
        int error;
        const char *reason;
    } cases[] = {
        {ENOENT, "文件或文件夹不存在"},
        {EACCES, "没有权限"},
        {EROFS, "磁盘是只读的"},
        {ENOSPC, "磁盘空间不足"},
        {EFBIG, "文件太大"},
        {EIO, nullptr},
    };
    for (const auto &c : cases) {
        const QString expected = c.reason ? QString::fromUtf8(c.reason) : systemText(c.error);
        EXPECT_EQ(FileSystemError::cannotWrite("/片库/a.json", systemText(c.error)).userMessage(),
                  "无法写入文件：/片库/a.json（" + expected + "）")
            << c.error;
        EXPECT_EQ(FileSystemError::cannotCreateFolder("/片库/b", systemText(c.error)).userMessage(),
                  "无法创建文件夹：/片库/b（" + expected + "）")
            << c.error;
    }
    EXPECT_EQ(FileSystemError::cannotRemove("/片库/c", {}).userMessage(), "无法删除文件：/片库/c") << "no reason, no brackets";
}

// A real failure: a file written into a folder that is not there.
TEST(FileSystemErrorReason, AFileInAMissingFolderSaysSoInChinese)
{
    const QString path = TestEnvironment::makeFolder("films") + "/不在/record.json";
    QFile file(path);
    ASSERT_FALSE(file.open(QIODevice::WriteOnly));
    const FileSystemError error = FileSystemError::cannotWrite(path, file.errorString());
    EXPECT_EQ(error.userMessage(), "无法写入文件：" + path + "（文件或文件夹不存在）");
    EXPECT_EQ(error.detail(), file.errorString()) << "the log keeps the system's words";
}

} // namespace
} // namespace pelko::test
