/*
 * Serves reads from an in-memory object and carries each assignment to a JSON file. A setter
 * changes memory first, then merges its one key into what readFile finds on disk and hands the
 * result to writeFile. readFile is also where a missing, unreadable or damaged file is dealt with:
 * it records the outcome in m_readFailure and m_keepsDamagedFile, and writeFile refuses to write
 * once either is set. Reading must therefore come before writing, and even a plain reload can
 * move, copy or rewrite the file.
 */
#include "settings/UserDefaults.h"

#include "common/DamagedJson.h"
#include "library/LibraryFiles.h"

#include <QDir>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelko {

UserDefaults::UserDefaults(QString filePath)
    : m_filePath(std::move(filePath))
{
    // m_values is still empty here, so if the file cannot be opened the store starts empty and the
    // typed readers give no values.
    m_values = readFile();
}

QString UserDefaults::standardFilePath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask; otherwise the
    // settings would depend on the working directory.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/Pelko/settings.json");
}

UserDefaults &UserDefaults::standard()
{
    // The path is worked out once, on the first call; a later change of the environment does not
    // move the store.
    static UserDefaults store(standardFilePath());
    return store;
}

void UserDefaults::setValue(const QString &key, const QJsonValue &value)
{
    // JSON cannot hold an undefined value, so assigning one removes the key. Null is an ordinary
    // value and is stored.
    if (value.isUndefined()) {
        remove(key);
        return;
    }
    m_values.insert(key, value);
    // Only this key is merged, and keys found on disk are not taken into memory. With a=1 in
    // memory and b=2 added by another process, setting a=3 writes a=3 and b=2, but b stays unseen
    // here until reload.
    QJsonObject onDisk = readFile();
    onDisk.insert(key, value);
    writeFile(onDisk);
}

void UserDefaults::remove(const QString &key)
{
    m_values.remove(key);
    QJsonObject onDisk = readFile();
    // Without the key on disk there is nothing to change, so no file is created or rewritten just
    // to remove it.
    if (!onDisk.contains(key))
        return;
    onDisk.remove(key);
    writeFile(onDisk);
}

void UserDefaults::reload()
{
    // Memory is replaced, not merged: an assignment whose write failed is dropped if the file
    // itself reads well.
    m_values = readFile();
}

std::optional<QString> UserDefaults::string(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QStringList> UserDefaults::stringList(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &element : value.toArray()) {
        // One element of another type rejects the list: ["a", 1] gives no value, not a shortened
        // list.
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

std::optional<bool> UserDefaults::boolean(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    return std::nullopt;
}

std::optional<qint64> UserDefaults::integer(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Checked before the cast, which is undefined for a double outside the range of qint64. The
    // limit stays under 2^53, where whole numbers are exact: 3.0 gives 3, 3.5 gives no value.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(number);
}

std::optional<double> UserDefaults::number(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

std::optional<QByteArray> UserDefaults::data(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    if (value.isString())
        return value.toString().toUtf8();
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return std::nullopt;
}

void UserDefaults::setData(const QString &key, const QByteArray &data)
{
    // Stored as a JSON text, so only valid UTF-8 comes back from data() unchanged.
    setValue(key, QString::fromUtf8(data));
}

bool UserDefaults::boolReading(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return false;
        // Only the first character after trimming counts: " yes" and "7x" are true, "01" and "-1"
        // are false.
        const QChar first = text.at(0);
        return first == QLatin1Char('Y') || first == QLatin1Char('y') || first == QLatin1Char('T')
            || first == QLatin1Char('t') || (first >= QLatin1Char('1') && first <= QLatin1Char('9'));
    }
    return false;
}

namespace {

bool moveWithoutReplacing(const QString &from, const QString &to) { return LibraryFiles::moveWithoutReplacing(from, to); }

} // namespace

QJsonObject UserDefaults::readFile()
{
    // Without blocking, so that a FIFO is seen for what it is; the type is asked of the opened file.
    const int fd = ::open(QFile::encodeName(m_filePath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        // A missing file is the normal first start and leaves writing allowed. After an earlier
        // read failure, though, the values in memory stay in use.
        if (error == ENOENT)
            return m_readFailure ? m_values : QJsonObject();
        // EISDIR goes on to the branch for things that are no file, with fd still negative; hence
        // the tests of fd below.
        if (error != EISDIR) {
            if (!m_readFailure)
                qWarning("Pelko: cannot read the settings file %s: %s; running on defaults, nothing is written over it",
                         qPrintable(m_filePath), std::strerror(error));
            // Nothing clears this again, so the store stays in memory for the rest of the run. The
            // test above keeps the warning to one.
            m_readFailure = error;
            return m_values;
        }
    }
    struct stat info {};
    const bool isFile = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!isFile) {
        if (fd >= 0)
            ::close(fd);
        // Moving aside has already failed once, or a damaged file is being kept, so it is not
        // tried again on each read.
        if (m_keepsDamagedFile)
            return m_values;
        // A folder (or a FIFO, a device) in the file's place: kept aside, never read, and the
        // settings are written anew where they can be kept.
        m_damagedCopyPath = DamagedJson::moveAside(m_filePath, &moveWithoutReplacing);
        if (m_damagedCopyPath.isEmpty()) {
            qWarning("Pelko: the settings file %s is no file and cannot be moved aside; nothing is saved", qPrintable(m_filePath));
            m_keepsDamagedFile = true;
            return m_values;
        }
        qWarning("Pelko: the settings file %s was no file; it was moved to %s", qPrintable(m_filePath), qPrintable(m_damagedCopyPath));
        m_damagedCopyWasNoFile = true;
        return {};
    }
    QFile file;
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON with another root, such as an array, is treated as damaged too, since it has no
    // keys.
    if (error.error == QJsonParseError::NoError && document.isObject())
        return document.object();
    // The salvage was done on an earlier read. Memory holds its result plus later assignments,
    // which reading the same bytes again would lose.
    if (m_keepsDamagedFile)
        return m_values;
    // A damaged file (cut short by a full disk or a power cut, a flipped byte): every member that
    // still reads is kept, and the damaged file is copied aside before it is replaced.
    const QJsonObject readable = DamagedJson::readableMembers(bytes);
    qWarning("Pelko: the settings file %s is damaged (%s at %d); %d values could still be read",
             qPrintable(m_filePath), qPrintable(error.errorString()), error.offset, int(readable.size()));
    try {
        // The copy must exist before writeFile replaces the original. If keepCopy throws, the
        // salvaged values are used for this run and the flag stops later writes.
        m_damagedCopyPath = DamagedJson::keepCopy(m_filePath, bytes);
        m_damagedCopyWasNoFile = false;
    } catch (const std::exception &copyError) {
        qWarning("Pelko: no copy of the damaged settings file could be kept, so it is left alone: %s", copyError.what());
        m_keepsDamagedFile = true;
        return readable;
    }
    writeFile(readable);
    return readable;
}

void UserDefaults::writeFile(const QJsonObject &values) const
{
    // The flag may have been set moments ago by the readFile of the same setValue call.
    if (m_keepsDamagedFile) {
        qWarning("Pelko: the settings are not written over the damaged file %s", qPrintable(m_filePath));
        return;
    }
    if (m_readFailure) {
        qWarning("Pelko: the settings are not written over the unreadable file %s", qPrintable(m_filePath));
        return;
    }
    // QSaveFile does not create folders, and on a new account this one is missing.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning("Pelko: cannot write the settings file %s", qPrintable(m_filePath));
        return;
    }
    // The result needs no check here: QSaveFile remembers a failed write and commit then returns
    // false, leaving the old file in place.
    file.write(QJsonDocument(values).toJson(QJsonDocument::Indented));
    if (!file.commit())
        qWarning("Pelko: cannot write the settings file %s", qPrintable(m_filePath));
}

} // namespace pelko
