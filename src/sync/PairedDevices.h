#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace pelko {

class UserDefaults;

// One paired phone. The token itself is never kept, only its SHA-256 in hexadecimal.
struct PairedDevice {
    QUuid id;
    QString name;
    QString tokenHash;
    QDateTime pairedAt;
    std::optional<QDateTime> lastSeen;
    bool operator==(const PairedDevice &) const = default;

    QJsonValue toJson() const;
    // Throws RecordJsonError for a missing key, a wrong kind, or a date with fractions.
    static PairedDevice fromJson(const QJsonValue &value);
};

// The phones paired for sharing, kept under "syncPairedDevices" as one JSON array. Records are
// read one by one: a record that cannot be read is kept as it was, hidden from the list, and
// written back unchanged by the next save; stored text that is no array at all is moved aside
// under "syncPairedDevices.unreadable" (".2", ".3", … when an earlier one is there) before a
// save replaces it. Main thread.
class PairedDevices : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY devicesChanged)

public:
    static constexpr const char *key = "syncPairedDevices";
    static constexpr const char *asideKey = "syncPairedDevices.unreadable";

    explicit PairedDevices(UserDefaults &defaults, QObject *parent = nullptr);

    QList<PairedDevice> devices() const;
    int count() const { return int(devices().size()); }
    // Records that could not be read, as stored.
    int unreadableCount() const;
    std::optional<QDateTime> lastSaved() const { return m_lastSaved; }

    void save();
    // Drops every record with this id (notifying even when none went) and saves.
    void remove(const QUuid &id);

signals:
    void devicesChanged();

private:
    struct Entry {
        std::optional<PairedDevice> device;
        QJsonValue stored; // the record as read, for one that could not be
    };

    UserDefaults &m_defaults;
    QList<Entry> m_entries;
    std::optional<QByteArray> m_unreadableBlob;
    std::optional<QDateTime> m_lastSaved;
};

} // namespace pelko
