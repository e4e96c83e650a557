/*
 * Loads the paired phones from one settings value and writes the whole list back on save(). Each
 * entry holds either a parsed device or the raw JSON that failed to parse, so saving loses
 * neither. The constructor only reads; a value that is no array waits in m_unreadableBlob until
 * the first save() moves it.
 */
#include "sync/PairedDevices.h"

#include "common/RecordJson.h"
#include "settings/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

namespace pelko {

namespace {
Q_LOGGING_CATEGORY(lcSync, "pelko.sync")
}

QJsonValue PairedDevice::toJson() const
{
    QJsonObject object{{"id", RecordJson::formatUuid(id)},
                       {"name", name},
                       {"tokenHash", tokenHash},
                       {"pairedAt", RecordJson::formatDate(pairedAt)}};
    // Left out rather than written as null when the phone was never seen.
    if (lastSeen)
        object.insert(QStringLiteral("lastSeen"), RecordJson::formatDate(*lastSeen));
    return object;
}

PairedDevice PairedDevice::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        throw RecordJsonError(QStringLiteral("配对的设备记录不是对象"));
    const RecordReader reader(value.toObject(), QStringLiteral("PairedDevice"));
    // The values are matched to the struct's fields by position, so both orders must change
    // together.
    return {reader.uuid("id"), reader.string("name"), reader.string("tokenHash"), reader.date("pairedAt"),
            reader.optionalDate("lastSeen")};
}

PairedDevices::PairedDevices(UserDefaults &defaults, QObject *parent) : QObject(parent), m_defaults(defaults)
{
    const std::optional<QByteArray> stored = m_defaults.data(QString::fromLatin1(key));
    if (!stored)
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*stored, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        qCWarning(lcSync) << "the paired phones are unreadable; they are kept aside at the next save";
        m_unreadableBlob = *stored;
        return;
    }
    for (const QJsonValue &value : document.array()) {
        try {
            // The try sits inside the loop so that one bad record does not cost the ones after it.
            m_entries.append({PairedDevice::fromJson(value), {}});
        } catch (const RecordJsonError &failure) {
            qCWarning(lcSync).noquote() << "a paired phone's record is unreadable and kept as it is:" << failure.userMessage();
            // Appended in its turn, which keeps the array's order through a load and a save.
            m_entries.append({std::nullopt, value});
        }
    }
}

QList<PairedDevice> PairedDevices::devices() const
{
    QList<PairedDevice> devices;
    for (const Entry &entry : m_entries) {
        if (entry.device)
            devices.append(*entry.device);
    }
    return devices;
}

int PairedDevices::unreadableCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry &e) { return !e.device; }));
}

void PairedDevices::save()
{
    // This has to happen before the list's own key is overwritten below, as that key still holds
    // the only copy.
    if (m_unreadableBlob) {
        // Beside what an earlier run moved aside, never over it.
        QString aside = QString::fromLatin1(asideKey);
        // Stops at the first name that is free or already holds these same bytes. With other
        // contents under the plain name and ".2", the text goes to ".3".
        for (int n = 2; m_defaults.contains(aside) && m_defaults.data(aside) != m_unreadableBlob; ++n)
            aside = QString::fromLatin1(asideKey) + QLatin1Char('.') + QString::number(n);
        m_defaults.setData(aside, *m_unreadableBlob);
        m_unreadableBlob.reset();
    }
    QJsonArray array;
    for (const Entry &entry : std::as_const(m_entries))
        array.append(entry.device ? entry.device->toJson() : entry.stored);
    m_defaults.setData(QString::fromLatin1(key), RecordJson::encode(array));
}

void PairedDevices::remove(const QUuid &id)
{
    // An entry without a parsed device never matches, so unreadable records survive a removal.
    m_entries.removeIf([&id](const Entry &entry) { return entry.device && entry.device->id == id; });
    // Slots run before the save: they see the shortened list while the settings still hold the old
    // one.
    emit devicesChanged();
    save();
}

} // namespace pelko
