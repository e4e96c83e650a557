#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelko {

// The user-defaults store: one JSON object whose members are the keys with their typed values,
// kept in a file the program owns. Every write re-reads the file, changes the one key and
// rewrites the file atomically, so two processes sharing it do not drop each other's keys.
// Main thread only. Write failures are not reported to callers (the store has none to give),
// and the in-memory value keeps the assignment. Anything but a regular file under the file's
// name (a folder, a FIFO, a device) is moved aside at once, as a damaged file's copy is, so that
// the settings can be written again; it is never read.
class UserDefaults {
public:
    explicit UserDefaults(QString filePath);

    // $XDG_CONFIG_HOME/Pelko/settings.json.
    static QString standardFilePath();
    // The process's store over the standard file, created on first use.
    static UserDefaults &standard();

    const QString &filePath() const { return m_filePath; }
    QJsonObject snapshot() const { return m_values; }

    bool contains(const QString &key) const { return m_values.contains(key); }
    // Undefined when the key is absent.
    QJsonValue value(const QString &key) const { return m_values.value(key); }
    void setValue(const QString &key, const QJsonValue &value);
    void remove(const QString &key);
    // Re-reads the file (for a second process's changes).
    void reload();

    // Where the copy of a settings file that no longer parsed was kept, once one was found; the
    // file then holds the values that could still be read. Empty while the file was sound.
    const QString &damagedCopyPath() const { return m_damagedCopyPath; }
    // Set when what was kept aside was no file at all (a folder in its place): nothing of it was read.
    bool damagedCopyWasNoFile() const { return m_damagedCopyWasNoFile; }
    // Why a settings file that is there could not be opened (an errno: EACCES for a file the
    // account may not read). Once set, the store runs on the values it holds in memory and
    // never writes over the file for the rest of the run, since its content is unknown.
    std::optional<int> readFailure() const { return m_readFailure; }

    // Typed readers; each gives no value when the key is absent or holds another type.
    std::optional<QString> string(const QString &key) const;
    std::optional<QStringList> stringList(const QString &key) const; // every element a text
    std::optional<bool> boolean(const QString &key) const;          // a boolean or a number
    std::optional<qint64> integer(const QString &key) const;        // an integral number
    std::optional<double> number(const QString &key) const;
    // Data is kept as text; an object or array member is handed back as its compact JSON.
    std::optional<QByteArray> data(const QString &key) const;
    void setData(const QString &key, const QByteArray &data);

    // The lenient boolean conversion: absent gives false, numbers are true unless 0, texts are
    // true when they start with Y, y, T, t or a digit 1–9.
    bool boolReading(const QString &key) const;

private:
    // A damaged file is copied aside and replaced by what could be read of it.
    QJsonObject readFile();
    void writeFile(const QJsonObject &values) const;

    QString m_filePath;
    QJsonObject m_values;
    QString m_damagedCopyPath;
    bool m_damagedCopyWasNoFile = false;
    // The damaged file could not be copied: it is left as it is, and nothing is written over it.
    bool m_keepsDamagedFile = false;
    std::optional<int> m_readFailure;
};

} // namespace pelko
