/*
 * Derives what the sync views show from a SyncServer, keeping no state of its own.
 * SyncSnapshot::of() copies out plain values, from which the link's status and the popover's state
 * are each chosen by a fixed order of precedence; devicesOf() reads the server directly and yields
 * the records that deviceStatusLine() words. Recency is measured against a time the caller passes
 * in, so one refresh can use the same moment throughout.
 */
#include "sync/SyncStatus.h"

#include "common/Darkroom.h"
#include "sync/PairedDevices.h"
#include "sync/SyncServer.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>

#include <unicode/dtptngen.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <memory>

namespace pelko {

namespace {

QString syncText(const char *text) { return QCoreApplication::translate("Sync", text); }

// Both ICU and Qt hold UTF-16, so the units are copied as they are. The length is passed because
// getBuffer() does not promise a terminating null.
QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

SyncSnapshot SyncSnapshot::of(const SyncServer &server)
{
    SyncSnapshot snapshot;
    snapshot.enabled = server.isEnabled();
    snapshot.blocked = server.isBlocked();
    for (const SyncServer::VideoActivity &activity : server.lastVideoRequest())
        snapshot.videoRequests.append(activity.at);
    snapshot.deviceCount = server.devices().count();
    return snapshot;
}

// A request exactly as old as the limit no longer counts. One dated after now gives a negative
// distance and does count.
bool isRecentVideoRequest(const QDateTime &at, const QDateTime &now)
{
    return at.msecsTo(now) < syncActivityMilliseconds;
}

// The first match wins: Off hides everything else, Blocked hides activity, and one recent request
// from whichever phone outranks the count. Enabled and unblocked with two phones and no recent
// request gives Connected with count 2, which text() shows as "2 台".
SyncLinkStatus SyncLinkStatus::of(const SyncSnapshot &snapshot, const QDateTime &now)
{
    if (!snapshot.enabled)
        return {Kind::Off};
    if (snapshot.blocked)
        return {Kind::Blocked};
    if (std::any_of(snapshot.videoRequests.begin(), snapshot.videoRequests.end(),
                    [&now](const QDateTime &at) { return isRecentVideoRequest(at, now); }))
        return {Kind::Syncing};
    if (snapshot.deviceCount == 0)
        return {Kind::Waiting};
    return {Kind::Connected, snapshot.deviceCount};
}

QString SyncLinkStatus::text() const
{
    switch (kind) {
    case Kind::Connected: return syncText("%1 台").arg(count);
    case Kind::Off: return syncText("关");
    case Kind::Waiting: return syncText("等 iPhone");
    case Kind::Syncing: return syncText("同步中");
    case Kind::Blocked: return syncText("被挡住");
    }
    return {};
}

QColor SyncLinkStatus::dotColor() const
{
    switch (kind) {
    case Kind::Connected: return Darkroom::green();
    case Kind::Off: return Darkroom::textFaint();
    case Kind::Waiting:
    case Kind::Syncing: return Darkroom::amber();
    case Kind::Blocked: return Darkroom::coral();
    }
    return Darkroom::textFaint();
}

// Waiting and Syncing share the amber dot; the text tells them apart, since only Syncing gets
// amberSoft.
QColor SyncLinkStatus::textColor() const
{
    switch (kind) {
    case Kind::Syncing: return Darkroom::amberSoft();
    case Kind::Blocked: return Darkroom::coral();
    default: return Darkroom::textTertiary();
    }
}

namespace SyncPopover {

QString stateName(State state)
{
    switch (state) {
    case State::Request: return QStringLiteral("request");
    case State::Off: return QStringLiteral("off");
    case State::Waiting: return QStringLiteral("waiting");
    case State::Devices: return QStringLiteral("devices");
    case State::Blocked: return QStringLiteral("blocked");
    }
    return {};
}

// A prompt comes first, even while sharing is off. Unlike the link's status, recent video activity
// plays no part here; it shows in the rows.
State stateOf(bool hasRequest, const SyncSnapshot &snapshot)
{
    if (hasRequest)
        return State::Request;
    if (!snapshot.enabled)
        return State::Off;
    if (snapshot.blocked)
        return State::Blocked;
    return snapshot.deviceCount == 0 ? State::Waiting : State::Devices;
}

QList<Device> devicesOf(const SyncServer &server, const QDateTime &now)
{
    QList<PairedDevice> paired = server.devices().devices();
    // Newest pairing first; the stable sort keeps phones paired at the same instant in their
    // stored order. It works on a local list, so the stored order is untouched.
    std::stable_sort(paired.begin(), paired.end(),
                     [](const PairedDevice &a, const PairedDevice &b) { return a.pairedAt > b.pairedAt; });
    QList<Device> devices;
    for (const PairedDevice &phone : paired) {
        Device device{phone.id, phone.name, phone.pairedAt, phone.lastSeen, std::nullopt, now};
        const auto found = server.lastVideoRequest().constFind(phone.id);
        // Old activity stays in the server's table and is merely passed over here, so the phone's
        // line falls back to its lastSeen.
        if (found != server.lastVideoRequest().cend() && isRecentVideoRequest(found->at, now))
            device.activity = found->isStreaming ? Device::Activity::Playing : Device::Activity::Downloading;
        devices.append(device);
    }
    return devices;
}

QString monthDay(const QDateTime &date, const QString &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where(locale.toLatin1().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(where, status));
    if (U_FAILURE(status))
        return date.toLocalTime().toString(QStringLiteral("M/d"));
    // "MMMd" is a skeleton, not a finished pattern: ICU picks the order and the literals of the
    // locale, such as "3月5日" for zh_CN and "Mar 5" for en_US.
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("MMMd"), status);
    icu::SimpleDateFormat format(pattern, where, status);
    // ICU calls do nothing once status holds a failure, so this one check covers both the pattern
    // and the formatter.
    if (U_FAILURE(status))
        return date.toLocalTime().toString(QStringLiteral("M/d"));
    icu::UnicodeString text;
    format.format(UDate(date.toMSecsSinceEpoch()), text);
    return fromIcu(text);
}

// Picks the largest unit that fits at least once and rounds down, so 90 minutes become 1 hour.
// Months count as 30 days and years as 365: 360 days give 12 months, 365 days 1 year. An ICU
// failure yields an empty string.
QString relativePhrase(const QDateTime &then, const QDateTime &now, const QString &locale)
{
    const double seconds = double(then.msecsTo(now)) / 1000.0; // positive: in the past
    const double magnitude = std::abs(seconds);
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    double amount = magnitude;
    if (magnitude >= 365 * 86400.0) {
        unit = UDAT_REL_UNIT_YEAR;
        amount = std::floor(magnitude / (365 * 86400.0));
    } else if (magnitude >= 30 * 86400.0) {
        unit = UDAT_REL_UNIT_MONTH;
        amount = std::floor(magnitude / (30 * 86400.0));
    } else if (magnitude >= 7 * 86400.0) {
        unit = UDAT_REL_UNIT_WEEK;
        amount = std::floor(magnitude / (7 * 86400.0));
    } else if (magnitude >= 86400.0) {
        unit = UDAT_REL_UNIT_DAY;
        amount = std::floor(magnitude / 86400.0);
    } else if (magnitude >= 3600.0) {
        unit = UDAT_REL_UNIT_HOUR;
        amount = std::floor(magnitude / 3600.0);
    } else if (magnitude >= 60.0) {
        unit = UDAT_REL_UNIT_MINUTE;
        amount = std::floor(magnitude / 60.0);
    } else {
        amount = std::floor(magnitude);
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icu::Locale(locale.toLatin1().constData()), nullptr, UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString text;
    // The sign carries the direction, negative for the past: three days ago is 259200 seconds,
    // amount 3, passed as -3. format() may also choose a word, such as "yesterday" for -1 day.
    formatter.format(seconds >= 0 ? -amount : amount, unit, text, status);
    return U_FAILURE(status) ? QString() : fromIcu(text);
}

QString deviceStatusLine(const Device &device, const QString &locale)
{
    const QString paired = monthDay(device.pairedAt, locale);
    if (device.activity == Device::Activity::Playing)
        return syncText("正在播放 · %1配对").arg(paired);
    if (device.activity == Device::Activity::Downloading)
        return syncText("正在下载 · %1配对").arg(paired);
    if (!device.lastSeen)
        return syncText("还没同步过 · %1配对").arg(paired);
    // Also catches a lastSeen later than now, whose difference is negative. relativePhrase() below
    // therefore gets at least a full minute in the past from here.
    if (device.lastSeen->msecsTo(device.now) < 60'000)
        return syncText("刚刚同步 · %1配对").arg(paired);
    // Both values go into one arg() call, so a "%" in the first is not taken for a placeholder.
    return syncText("%1同步 · %2配对").arg(relativePhrase(*device.lastSeen, device.now, locale), paired);
}

QString displayName(const QString &name)
{
    QString shown;
    for (const QChar c : name) {
        // Looks at single UTF-16 units. The halves of a surrogate pair have the category
        // Other_Surrogate and pass, so emoji outside the basic plane survive.
        const QChar::Category category = c.category();
        // Line breaks become blanks; other controls and format characters (the direction
        // overrides, isolates and marks among them) would reorder or break the row and go, all
        // but the joiners that emoji sequences and several scripts are spelt with.
        const bool joiner = c == QChar(0x200C) || c == QChar(0x200D);
        if (c.isSpace())
            shown.append(QLatin1Char(' '));
        else if (joiner || (category != QChar::Other_Control && category != QChar::Other_Format))
            shown.append(c);
    }
    // Trims the ends and folds runs of blanks into one before the length is measured, so that
    // surplus blanks do not use up the limit.
    shown = shown.simplified();
    constexpr qsizetype limit = 40;
    if (shown.size() > limit) {
        // Cut between two characters as a reader sees them, never inside one.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, shown);
        // The limit counts UTF-16 units. If one visible character spans units 38 to 41, position
        // 40 lies inside it and the cut moves back to 38; the ellipsis comes on top of the limit.
        finder.setPosition(limit);
        if (!finder.isAtBoundary())
            finder.toPreviousBoundary();
        shown = shown.left(finder.position()) + QStringLiteral("…");
    }
    return shown;
}

} // namespace SyncPopover

} // namespace pelko
