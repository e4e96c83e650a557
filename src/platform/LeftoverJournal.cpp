#include "platform/LeftoverJournal.h"

#include "common/FileSystemError.h"
#include "platform/AppDirectories.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelko::LeftoverJournal {
namespace {

enum class Kind : char { File = 'F', Folder = 'D' };

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString randomLetters(int count)
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString made;
    for (int i = 0; i < count; ++i)
        made += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
    return made;
}

QByteArray encoded(const QString &path) { return QFile::encodeName(path).toPercentEncoding("/"); }

// This process's journal: opened on the first note, removed once nothing it names is left.
class OwnJournal {
public:
    static OwnJournal &instance()
    {
        static auto *journal = new OwnJournal; // never destroyed: exit handlers still forget folders
        return *journal;
    }

    void note(Kind kind, const QString &path)
    {
        std::lock_guard lock(m_mutex);
        if (m_fd < 0)
            open();
        if (m_fd >= 0 && append(QByteArray(1, char(kind)) + ' ' + encoded(path) + '\n'))
            m_outstanding.insert(path, kind);
    }

    void forget(const QString &path)
    {
        std::lock_guard lock(m_mutex);
        if (!m_outstanding.remove(path))
            return;
        if (m_outstanding.isEmpty()) {
            // Unlinked before it is let go: a start that locks it next finds it gone.
            ::unlink(QFile::encodeName(m_path).constData());
            ::close(std::exchange(m_fd, -1));
            return;
        }
        append("- " + encoded(path) + '\n');
    }

private:
    void open()
    {
        const QString base = AppDirectories::createDirectory(folder());
        const QString name = QStringLiteral("%1-%2.journal").arg(::getpid()).arg(randomLetters(8));
        // Locked under a name no start looks at, then renamed: a start never takes a journal
        // this process has not locked yet.
        const QByteArray staging = QFile::encodeName(base + QStringLiteral("/.") + name);
        const int fd = ::open(staging.constData(), O_CREAT | O_EXCL | O_WRONLY | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const QByteArray final = QFile::encodeName(base + QLatin1Char('/') + name);
        if (::flock(fd, LOCK_EX) != 0 || ::rename(staging.constData(), final.constData()) != 0) {
            ::unlink(staging.constData());
            ::close(fd);
            return;
        }
        m_fd = fd;
        m_path = QFile::decodeName(final);
    }

    bool append(const QByteArray &line)
    {
        const char *data = line.constData();
        qsizetype left = line.size();
        while (left > 0) {
            const ssize_t n = ::write(m_fd, data, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            left -= n;
        }
        return true;
    }

    std::mutex m_mutex;
    int m_fd = -1;
    QString m_path;
    QHash<QString, Kind> m_outstanding;
};

template <typename Make>
QString createNamed(const QString &pattern, Kind kind, Make make)
{
    const qsizetype marks = pattern.lastIndexOf(QLatin1String("XXXXXX"));
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString path = pattern;
        if (marks >= 0)
            path.replace(marks, 6, randomLetters(6));
        OwnJournal::instance().note(kind, path);
        if (make(QFile::encodeName(path)))
            return path;
        const int error = errno;
        OwnJournal::instance().forget(path);
        if (error != EEXIST || marks < 0) {
            if (kind == Kind::Folder)
                throw FileSystemError::cannotCreateFolder(path, errorText(error));
            throw FileSystemError::cannotWrite(path, errorText(error));
        }
    }
    throw FileSystemError::cannotWrite(pattern, errorText(EEXIST));
}

// Removes `path` when it is still what a journal says was made there, by this user.
bool removeIfOurs(Kind kind, const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || info.st_uid != ::geteuid())
        return false;
    if (kind == Kind::File && S_ISREG(info.st_mode))
        return ::unlink(QFile::encodeName(path).constData()) == 0;
    if (kind == Kind::Folder && S_ISDIR(info.st_mode))
        return QDir(path).removeRecursively(); // removes links inside, never what they point to
    return false;
}

// What a journal still names once its forgets are applied.
QList<std::pair<Kind, QString>> outstandingIn(const QByteArray &journal)
{
    QList<std::pair<Kind, QString>> named;
    for (const QByteArray &line : journal.split('\n')) {
        if (line.size() < 3 || line.at(1) != ' ')
            continue;
        const QString path = QFile::decodeName(QByteArray::fromPercentEncoding(line.mid(2)));
        named.removeIf([&path](const auto &entry) { return entry.second == path; });
        if (line.at(0) == char(Kind::File) || line.at(0) == char(Kind::Folder))
            named.append({Kind(line.at(0)), path});
    }
    return named;
}

} // namespace

QString folder() { return AppDirectories::cacheFolder() + QStringLiteral("/leftovers"); }

QString createFile(const QString &pattern, unsigned mode)
{
    return createNamed(pattern, Kind::File, [mode](const QByteArray &path) {
        const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode_t(mode));
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    });
}

QString createFolder(const QString &pattern)
{
    return createNamed(pattern, Kind::Folder, [](const QByteArray &path) { return ::mkdir(path.constData(), 0700) == 0; });
}

void forget(const QString &path) { OwnJournal::instance().forget(path); }

QStringList removeLeftoversOfEndedRuns()
{
    QStringList removed;
    const QDir journals(folder());
    for (const QString &name : journals.entryList({QStringLiteral("*.journal")}, QDir::Files)) {
        const QByteArray path = QFile::encodeName(journals.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat info {};
        // Locked: its run goes on. Unlinked once locked: another start has taken it.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &info) != 0 || info.st_nlink == 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            continue;
        }
        QFile reading;
        QByteArray contents;
        if (reading.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            contents = reading.read(4 * 1024 * 1024);
        for (const auto &[kind, leftover] : outstandingIn(contents))
            if (removeIfOurs(kind, leftover))
                removed << leftover;
        ::unlink(path.constData());
        ::close(fd);
    }
    return removed;
}

} // namespace pelko::LeftoverJournal
