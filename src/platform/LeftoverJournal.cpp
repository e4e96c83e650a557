#include "platform/LeftoverJournal.h"

#include "common/FileSystemError.h"
#include "platform/AppDirectories.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/sysmacros.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcLeftovers, "pelko.platform.leftovers")

namespace pelko::LeftoverJournal {
namespace {

// One line per record: "KIND PATH [DEVICE INODE] CHECK\n", the path percent-encoded (so that it
// holds no space or line end), CHECK the first 16 hex digits of the SHA-256 of what precedes
// it on the line.
//   F  a file is about to be made at PATH
//   D  a folder is about to be made at PATH
//   M  the folder at PATH was made, with this device, inode and birth time ("-" where the file
//      system keeps none): an inode number freed by a removal is soon given to the next folder
//   -  PATH took its final name or is gone
enum class Kind : char { File = 'F', Folder = 'D', FolderMade = 'M', Forget = '-' };

constexpr qsizetype checkLength = 16;

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString randomLetters(int count)
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString made;
    for (int i = 0; i < count; ++i)
        made += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
    return made;
}

// The names the program gives what it notes, "XXXXXX" standing for the random letters. Nothing
// of another name is ever removed, whatever a journal says.
bool isOwnName(Kind kind, const QString &path)
{
    static const QRegularExpression partialFile(QStringLiteral("^\\..*-[A-Za-z0-9]{6}\\.part\\.[^/]+$"),
                                                QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression workFolder(QStringLiteral("^Pelko-[A-Za-z0-9]{6}$"));
    const QString name = QFileInfo(path).fileName();
    return (kind == Kind::File ? partialFile : workFolder).match(name).hasMatch();
}

QByteArray checkOf(const QByteArray &body)
{
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex().left(checkLength);
}

QByteArray record(Kind kind, const QString &path, const QByteArray &extra = {})
{
    QByteArray body = QByteArray(1, char(kind)) + ' ' + QFile::encodeName(path).toPercentEncoding("/");
    if (!extra.isEmpty())
        body += ' ' + extra;
    return body + ' ' + checkOf(body) + '\n';
}

struct FolderIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    QByteArray birth; // "SECONDS.NANOSECONDS", or "-" where the file system keeps none

    bool operator==(const FolderIdentity &) const = default;
    QByteArray text() const { return QByteArray::number(device) + ' ' + QByteArray::number(inode) + ' ' + birth; }
};

// The identity of the folder at `path` itself (a link is not followed); nullopt when it is no
// folder of this user.
std::optional<FolderIdentity> folderIdentity(const QByteArray &path)
{
    struct statx info {};
    if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_UID | STATX_BTIME, &info) != 0
        || !S_ISDIR(info.stx_mode) || info.stx_uid != ::geteuid())
        return std::nullopt;
    FolderIdentity identity;
    identity.device = quint64(makedev(info.stx_dev_major, info.stx_dev_minor));
    identity.inode = quint64(info.stx_ino);
    identity.birth = (info.stx_mask & STATX_BTIME)
                         ? QByteArray::number(qint64(info.stx_btime.tv_sec)) + '.' + QByteArray::number(info.stx_btime.tv_nsec)
                         : QByteArrayLiteral("-");
    return identity;
}

// This process's journal: opened on the first note, removed once nothing it names is left.
class OwnJournal {
public:
    static OwnJournal &instance()
    {
        static auto *journal = new OwnJournal; // never destroyed: exit handlers still forget folders
        return *journal;
    }

    void note(Kind kind, const QString &path, const QByteArray &extra = {})
    {
        std::lock_guard lock(m_mutex);
        if (m_fd < 0)
            open();
        if (m_fd >= 0 && append(record(kind, path, extra)))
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
            m_torn = false;
            return;
        }
        append(record(Kind::Forget, path));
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
        if (fd < 0) {
            qCWarning(lcLeftovers) << "no journal of leftovers:" << errorText(errno);
            return;
        }
        const QByteArray final = QFile::encodeName(base + QLatin1Char('/') + name);
        if (::flock(fd, LOCK_EX) != 0 || ::rename(staging.constData(), final.constData()) != 0) {
            ::unlink(staging.constData());
            ::close(fd);
            return;
        }
        m_fd = fd;
        m_path = QFile::decodeName(final);
    }

    // A write cut short (a full disk) leaves part of a line; the next record starts on a line of
    // its own so that only the torn one fails its check.
    bool append(QByteArray line)
    {
        if (m_torn)
            line.prepend('\n');
        const char *data = line.constData();
        qsizetype left = line.size();
        while (left > 0) {
            const ssize_t n = ::write(m_fd, data, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                const int error = n < 0 ? errno : ENOSPC;
                if (left < line.size())
                    m_torn = true;
                qCWarning(lcLeftovers) << "a record of the journal of leftovers was not written:" << errorText(error);
                return false;
            }
            data += n;
            left -= n;
        }
        m_torn = false;
        return true;
    }

    std::mutex m_mutex;
    int m_fd = -1;
    bool m_torn = false;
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
        if (!isOwnName(kind, path))
            qCWarning(lcLeftovers) << "not a name a start would remove, so not noted:" << path;
        else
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

// What a journal still names once its forgets are applied, in the order first noted.
struct Outstanding {
    Kind kind;
    bool made = false; // a folder's identity was recorded
    FolderIdentity identity;
};

class JournalReading {
public:
    // One line with its end; a line without one is torn.
    void read(const QByteArray &line)
    {
        if (!line.endsWith('\n')) {
            ++m_rejected;
            return;
        }
        const QByteArray text = line.chopped(1);
        const QList<QByteArray> fields = text.split(' ');
        const qsizetype checkAt = text.size() - checkLength;
        if (fields.size() < 3 || fields.first().size() != 1 || checkAt < 1 || text.at(checkAt - 1) != ' '
            || checkOf(text.left(checkAt - 1)) != text.mid(checkAt)) {
            ++m_rejected;
            return;
        }
        const Kind kind = Kind(fields[0].at(0));
        const QString path = QFile::decodeName(QByteArray::fromPercentEncoding(fields[1]));
        switch (kind) {
        case Kind::File:
        case Kind::Folder:
            if (fields.size() != 3)
                break;
            if (!m_named.contains(path))
                m_order.append(path);
            m_named.insert(path, Outstanding{kind});
            return;
        case Kind::FolderMade: {
            if (fields.size() != 6)
                break;
            bool deviceOk = false;
            bool inodeOk = false;
            const Outstanding made{Kind::Folder, true,
                                   FolderIdentity{fields[2].toULongLong(&deviceOk), fields[3].toULongLong(&inodeOk), fields[4]}};
            if (!deviceOk || !inodeOk)
                break;
            if (!m_named.contains(path))
                m_order.append(path);
            m_named.insert(path, made);
            return;
        }
        case Kind::Forget:
            if (fields.size() != 3)
                break;
            m_named.remove(path);
            return;
        }
        ++m_rejected;
    }

    int rejected() const { return m_rejected; }

    template <typename Visit>
    void forEachOutstanding(Visit visit) const
    {
        QSet<QString> visited;
        for (const QString &path : m_order)
            if (const auto found = m_named.constFind(path); found != m_named.cend() && !visited.contains(path)) {
                visited.insert(path);
                visit(path, *found);
            }
    }

private:
    QHash<QString, Outstanding> m_named;
    QStringList m_order; // may name a path more than once, or a forgotten one
    int m_rejected = 0;
};

struct Removal {
    bool removed = false;
    QString keptBecause; // empty when removed or gone already
};

Removal removeIfOurs(const QString &path, const Outstanding &named)
{
    const auto kept = [](const char *why) { return Removal{false, QString::fromLatin1(why)}; };
    if (!isOwnName(named.kind, path))
        return kept("not a name of the program's own");
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(encoded.constData(), &info) != 0)
        return {}; // gone already
    if (info.st_uid != ::geteuid())
        return kept("another user's");
    if (named.kind == Kind::File) {
        if (!S_ISREG(info.st_mode))
            return kept("not a regular file");
        if (::unlink(encoded.constData()) != 0)
            return {false, errorText(errno)};
        return {true, {}};
    }
    if (!named.made)
        return kept("a folder whose making was never recorded");
    if (folderIdentity(encoded) != named.identity)
        return kept("not the folder that was made there");
    // Removes links inside, never what they point to.
    if (!QDir(path).removeRecursively())
        return kept("could not be removed whole");
    return {true, {}};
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
    return createNamed(pattern, Kind::Folder, [](const QByteArray &path) {
        if (::mkdir(path.constData(), 0700) != 0)
            return false;
        if (const std::optional<FolderIdentity> identity = folderIdentity(path))
            OwnJournal::instance().note(Kind::FolderMade, QFile::decodeName(path), identity->text());
        return true;
    });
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
        JournalReading reading;
        QFile journal;
        if (journal.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            while (!journal.atEnd())
                reading.read(journal.readLine());
        if (reading.rejected() > 0)
            qCWarning(lcLeftovers) << name << "has" << reading.rejected() << "torn or damaged records; what they name stays";
        reading.forEachOutstanding([&](const QString &leftover, const Outstanding &named) {
            const Removal removal = removeIfOurs(leftover, named);
            if (removal.removed)
                removed << leftover;
            else if (!removal.keptBecause.isEmpty())
                qCWarning(lcLeftovers) << "left in place:" << leftover << "-" << removal.keptBecause;
        });
        ::unlink(path.constData());
        ::close(fd);
    }
    return removed;
}

} // namespace pelko::LeftoverJournal
