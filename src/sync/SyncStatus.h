#pragma once

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace pelko {

class SyncServer;

// What the sync link and popover derive from: the sharing state at one moment.
struct SyncSnapshot {
    bool enabled = false;
    bool blocked = false;
    QList<QDateTime> videoRequests; // when each phone last asked for a video
    int deviceCount = 0;

    static SyncSnapshot of(const SyncServer &server);
};

// How long a video request counts as activity.
inline constexpr qint64 syncActivityMilliseconds = 10'000;
// Whether a request stamped `at` is still activity at `now` (one stamped later counts too).
bool isRecentVideoRequest(const QDateTime &at, const QDateTime &now);

// The one-line summary of the link: off, blocked, syncing, waiting for a phone, or connected.
struct SyncLinkStatus {
    enum class Kind { Connected, Off, Waiting, Syncing, Blocked };
    Kind kind = Kind::Off;
    int count = 0; // the paired phones, for Connected

    bool operator==(const SyncLinkStatus &) const = default;

    QString text() const;     // "1 台", "关", "等 iPhone", "同步中", "被挡住"
    QColor dotColor() const;
    QColor textColor() const;

    // The first that holds: off, blocked, a video request under ten seconds old, no phone, the count.
    static SyncLinkStatus of(const SyncSnapshot &snapshot, const QDateTime &now);
};

// The popover's screens and rows.
namespace SyncPopover {

enum class State { Request, Off, Waiting, Devices, Blocked };
QString stateName(State state); // "request", "off", …

// A pending request first, whatever the switch says; then off, blocked, no phone, phones.
State stateOf(bool hasRequest, const SyncSnapshot &snapshot);

struct Device {
    enum class Activity { Downloading, Playing };
    QUuid id;
    QString name;
    QDateTime pairedAt;
    std::optional<QDateTime> lastSeen;
    std::optional<Activity> activity;
    QDateTime now;
};

// The paired phones, most recent pairing first (equal times keep their order), each with its
// activity at `now`.
QList<Device> devicesOf(const SyncServer &server, const QDateTime &now);

// "正在播放 · 3月1日配对", "刚刚同步 · 3月1日配对", "2小时前同步 · 3月1日配对" … in `locale`
// (an ICU locale name such as "zh_CN").
QString deviceStatusLine(const Device &device, const QString &locale);
// Month and day ("3月1日") of the local date.
QString monthDay(const QDateTime &date, const QString &locale);
// "3分钟前", "昨天": the platform's relative phrase of `then` seen from `now`.
QString relativePhrase(const QDateTime &then, const QDateTime &now, const QString &locale);

// A phone's name as the popover shows it: plain text without control or direction-override
// characters, at most 40 characters (then "…").
QString displayName(const QString &name);

} // namespace SyncPopover

} // namespace pelko
