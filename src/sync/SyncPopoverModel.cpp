/*
 * Turns the server's state into the texts and rows of the sync popover and passes the user's
 * choices back to the server. Signals from the server, its devices and its library, the timer, a
 * new clock and a new locale run refresh(), which recomputes m_state and m_devices; publish() then
 * builds a Shown and emits contentChanged only if it differs from the last one. Asking for or
 * cancelling a removal changes m_confirming alone and goes straight to publish().
 */
#include "sync/SyncPopoverModel.h"

#include "library/LibraryService.h"
#include "sync/PairedDevices.h"
#include "sync/PairingMessages.h"
#include "sync/SyncServer.h"

#include <QCoreApplication>
#include <QLocale>

namespace pelko {

namespace {
QString syncText(const char *text) { return QCoreApplication::translate("Sync", text); }
}

SyncPopoverModel::SyncPopoverModel(QObject *parent)
    : QObject(parent), m_clock([] { return QDateTime::currentDateTimeUtc(); }), m_locale(QLocale().name())
{
    m_ticks.setInterval(tickMilliseconds);
    connect(&m_ticks, &QTimer::timeout, this, &SyncPopoverModel::refresh);
}

void SyncPopoverModel::setServer(SyncServer *server)
{
    if (m_server == server)
        return;
    if (m_server) {
        // The server, its devices and its library are separate senders, so each is disconnected by
        // itself; a leftover connection would keep refreshing this model for a server it no longer
        // shows.
        m_server->disconnect(this);
        m_server->devices().disconnect(this);
        m_server->library().disconnect(this);
    }
    m_server = server;
    if (server) {
        for (auto signal : {&SyncServer::isEnabledChanged, &SyncServer::isBlockedChanged,
                            &SyncServer::lastVideoRequestChanged, &SyncServer::pairingRequestChanged})
            connect(server, signal, this, &SyncPopoverModel::refresh);
        connect(&server->devices(), &PairedDevices::devicesChanged, this, &SyncPopoverModel::refresh);
        connect(&server->library(), &LibraryService::rootURLChanged, this, &SyncPopoverModel::refresh);
        // Some content ages without a signal: video activity lapses, and a sync from just now
        // turns into one some minutes ago.
        m_ticks.start();
    } else {
        m_ticks.stop();
    }
    refresh();
    emit serverChanged();
}

void SyncPopoverModel::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    refresh();
}

void SyncPopoverModel::setLocale(const QString &locale)
{
    if (m_locale == locale)
        return;
    m_locale = locale;
    refresh();
    emit localeChanged();
}

void SyncPopoverModel::refresh()
{
    if (m_server) {
        const QDateTime now = m_clock();
        m_state = SyncPopover::stateOf(m_server->hasPairingRequest(), SyncSnapshot::of(*m_server));
        m_devices = SyncPopover::devicesOf(*m_server, now);
    } else {
        m_state = SyncPopover::State::Off;
        m_devices.clear();
    }
    // A phone that has left the list cannot stay in confirmation; if it were paired again under
    // the same id, its row would come back already asking.
    if (m_confirming && std::none_of(m_devices.begin(), m_devices.end(),
                                     [this](const SyncPopover::Device &d) { return d.id == *m_confirming; }))
        m_confirming.reset();
    publish();
}

void SyncPopoverModel::publish()
{
    Shown shown{state(), subtitle(), requestTitle(), requestCode(), rowsOf()};
    if (shown == m_shown)
        return;
    // Replaced before the signal, because devices() hands out m_shown.rows and a view reading them
    // in its handler would otherwise get the old rows.
    m_shown = std::move(shown);
    emit contentChanged();
}

QString SyncPopoverModel::title() { return syncText("iPhone 同步"); }

QString SyncPopoverModel::subtitle() const
{
    if (m_state == SyncPopover::State::Off)
        return syncText("打开后，同一个 Wi‑Fi 下 iPhone 上的 Pelko 能找到这台电脑，看这个资料库、下载视频。");
    const QString name = m_server ? m_server->library().name() : QString();
    return syncText("同步这台电脑上的「%1」").arg(name);
}

// Depends on m_state alone, whose name is part of Shown, so a change of this text is announced
// although Shown has no field for it.
QString SyncPopoverModel::note() const
{
    if (m_state == SyncPopover::State::Devices)
        return syncText("要再加一台，在那台 iPhone 上打开 Pelko，点「连接」。");
    return syncText("iPhone 只能看、下载和记住播放进度，不能改动或删除这台电脑上的影片。");
}

QString SyncPopoverModel::instructionTitle() { return syncText("在 iPhone 上打开 Pelko，点「连接」"); }
QString SyncPopoverModel::instructionDetail()
{
    return syncText("iPhone 要和这台电脑连着同一个 Wi‑Fi。点了以后这里会弹出四位数让你确认。");
}
QString SyncPopoverModel::blockedTitle() { return syncText("系统不允许 Pelko 使用本地网络"); }
QString SyncPopoverModel::blockedDetail() { return syncText("在系统的网络设置里允许 Pelko 使用本地网络，iPhone 才找得到这台电脑。"); }
QString SyncPopoverModel::openSettingsTitle() { return syncText("打开系统设置"); }

QString SyncPopoverModel::requestTitle() const
{
    // The two branches differ in type, so the conditional yields a temporary optional; the const
    // reference keeps it alive to the end of the method.
    const auto &request = m_server ? m_server->pairingRequest() : std::nullopt;
    return syncText("「%1」想同步这个影视库").arg(request ? SyncPopover::displayName(request->deviceName) : QString());
}

QString SyncPopoverModel::requestHint() { return syncText("确认 iPhone 上显示的是同一组数字。"); }

QString SyncPopoverModel::requestCode() const
{
    const auto &request = m_server ? m_server->pairingRequest() : std::nullopt;
    return request ? PairingCrypto::formatComparisonCode(request->code) : QString();
}

QString SyncPopoverModel::requestNote() { return syncText("它能看到影视库、下载视频，不能改动或删除这台电脑上的影片。"); }
QString SyncPopoverModel::refuseTitle() { return syncText("拒绝"); }
QString SyncPopoverModel::allowTitle() { return syncText("允许"); }
QString SyncPopoverModel::removeTitle() { return syncText("移除"); }
QString SyncPopoverModel::cancelTitle() { return syncText("取消"); }
QString SyncPopoverModel::removeDetail() { return syncText("它要重新配对才能再同步。已经下载到 iPhone 的视频不会删除。"); }

QVariantList SyncPopoverModel::rowsOf() const
{
    QVariantList rows;
    for (const SyncPopover::Device &device : m_devices) {
        const QString name = SyncPopover::displayName(device.name);
        rows.append(QVariantMap{
            {"id", device.id.toString(QUuid::WithoutBraces)},
            {"name", name},
            {"statusLine", SyncPopover::deviceStatusLine(device, m_locale)},
            {"active", device.activity.has_value()},
            {"confirming", m_confirming == device.id},
            {"confirmTitle", syncText("移除「%1」？").arg(name)},
        });
    }
    return rows;
}

void SyncPopoverModel::setEnabled(bool on)
{
    if (m_server)
        m_server->setEnabled(on);
}

void SyncPopoverModel::answer(bool accept)
{
    // Nothing is cleared here: the server drops its prompt and emits pairingRequestChanged, which
    // leads back to refresh().
    if (m_server)
        m_server->answerPairing(accept);
}

void SyncPopoverModel::askRemove(const QString &id)
{
    // Text that is no UUID parses to a null QUuid and is ignored. The id of another row replaces
    // the earlier one, so at most one row asks at a time.
    const QUuid phone(id);
    if (phone.isNull() || m_confirming == phone)
        return;
    m_confirming = phone;
    publish();
}

void SyncPopoverModel::cancelRemove()
{
    if (!m_confirming)
        return;
    m_confirming.reset();
    publish();
}

void SyncPopoverModel::confirmRemove(const QString &id)
{
    m_confirming.reset();
    const QUuid phone(id);
    if (m_server) {
        for (const PairedDevice &device : m_server->devices().devices()) {
            if (device.id == phone) {
                // forgetDevice() emits lastVideoRequestChanged, which runs refresh() and so
                // publish(); that is why this path can return without publishing.
                m_server->forgetDevice(device.id);
                return;
            }
        }
    }
    // Reached when no paired phone has this id or there is no server: the question still has to
    // leave its row.
    publish();
}

} // namespace pelko
