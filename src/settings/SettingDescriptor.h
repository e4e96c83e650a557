#pragma once

#include "settings/SettingCodecs.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <any>
#include <functional>

namespace pelko {

// One persisted setting of an `Owner` (a settings object): its user-defaults key, the member
// holding its value, the signal announcing a change and the codec that reads and writes it.
// A table of these makes loading, saving, listing and assigning by key one loop each; the
// owner's setters pass their signal to identify the row.
template <class Owner>
struct SettingDescriptor {
    const char *key;
    void (Owner::*changed)();
    // The member, as `T Owner::*`, for the owner's typed setters.
    std::any field;
    // The stored value, else the default; quiet (nothing is notified or written).
    std::function<void(Owner &, const UserDefaults &)> load;
    // Writes the member's current value under the key.
    std::function<void(const Owner &, UserDefaults &)> save;
    std::function<QJsonValue(const Owner &)> toJson;
    // Assigns a JSON value to `self` (this row) as a setter would; throws AppError for a value
    // of the wrong kind.
    std::function<void(Owner &, UserDefaults &, const SettingDescriptor &self, const QJsonValue &)> assign;
    // Runs after every assignment (written or not), for a setting with side effects.
    std::function<void(Owner &)> afterWrite;
};

// Stores `value` in the row's member, notifying only on a real change, then writes it (even an
// unchanged value) and runs the row's after-write step.
template <class Owner, class T>
void writeSetting(Owner &owner, UserDefaults &defaults, const SettingDescriptor<Owner> &row, const T &value)
{
    T Owner::*field = std::any_cast<T Owner::*>(row.field);
    const bool changed = !(owner.*field == value);
    owner.*field = value;
    if (changed)
        emit(owner.*row.changed)();
    row.save(owner, defaults);
    if (row.afterWrite)
        row.afterWrite(owner);
}

// A row of the table: `Codec` is a SettingCodec<T> or one with the same four functions.
template <class Owner, class T, class Codec = SettingCodec<T>>
SettingDescriptor<Owner> settingRow(const char *key, T Owner::*field, void (Owner::*changed)(),
                                    std::function<T()> fallback, std::function<void(Owner &)> afterWrite = {})
{
    SettingDescriptor<Owner> row;
    row.key = key;
    row.changed = changed;
    row.field = field;
    const QString name = QString::fromLatin1(key);
    row.load = [name, field, fallback](Owner &owner, const UserDefaults &defaults) {
        owner.*field = Codec::read(defaults, name).value_or(fallback());
    };
    row.save = [name, field](const Owner &owner, UserDefaults &defaults) { Codec::write(defaults, name, owner.*field); };
    row.toJson = [field](const Owner &owner) { return Codec::toJson(owner.*field); };
    row.assign = [name](Owner &owner, UserDefaults &defaults, const SettingDescriptor<Owner> &self, const QJsonValue &value) {
        writeSetting(owner, defaults, self, Codec::parse(name, value));
    };
    row.afterWrite = std::move(afterWrite);
    return row;
}

template <class Owner, class T, class Codec = SettingCodec<T>>
SettingDescriptor<Owner> settingRow(const char *key, T Owner::*field, void (Owner::*changed)(), const T &fallback,
                                    std::function<void(Owner &)> afterWrite = {})
{
    return settingRow<Owner, T, Codec>(key, field, changed, std::function<T()>([fallback] { return fallback; }),
                                       std::move(afterWrite));
}

// The row whose signal is `changed`; every setter names one that is in the table.
template <class Owner>
const SettingDescriptor<Owner> &settingFor(const QList<SettingDescriptor<Owner>> &table, void (Owner::*changed)())
{
    for (const SettingDescriptor<Owner> &row : table) {
        if (row.changed == changed)
            return row;
    }
    Q_UNREACHABLE();
}

// The loops over a whole table: loading every row, listing every value as JSON under its key,
// and assigning one by key (false when no row has that key).
template <class Owner>
void loadSettings(const QList<SettingDescriptor<Owner>> &table, Owner &owner, const UserDefaults &defaults)
{
    for (const SettingDescriptor<Owner> &row : table)
        row.load(owner, defaults);
}

template <class Owner>
void insertSettingValues(const QList<SettingDescriptor<Owner>> &table, const Owner &owner, QJsonObject &values)
{
    for (const SettingDescriptor<Owner> &row : table)
        values.insert(QLatin1String(row.key), row.toJson(owner));
}

template <class Owner>
bool assignSetting(const QList<SettingDescriptor<Owner>> &table, Owner &owner, UserDefaults &defaults,
                   const QString &key, const QJsonValue &value)
{
    for (const SettingDescriptor<Owner> &row : table) {
        if (key == QLatin1String(row.key)) {
            row.assign(owner, defaults, row, value);
            return true;
        }
    }
    return false;
}

} // namespace pelko
