/*
 * Feeds the shield button and its popover from a browser and a content blocker, without keeping a
 * copy of their state. Nearly every getter works its answer out afresh on each read, and one
 * shared signal, changed, tells the view to read again. Signals of the browser and the blocker are
 * forwarded to it, and so is each new value of the clock that the relative times are measured
 * against. Writes go the other way, straight to the browser or the blocker, and do nothing while
 * that object is absent.
 */
#include "BlockerPopoverModel.h"

#include "BlockerPopoverRules.h"
#include "blocker/ContentBlocker.h"

#include <QCoreApplication>

namespace pelko {
namespace {

// Joins the static catalogue with the blocker's present state, one row per list in catalogue
// order. A null blocker gives no rows, so the popover's list is then empty and the first-download
// note stays hidden.
QList<BlockerPopoverRules::ListRow> rowsOf(const ContentBlocker *blocker)
{
    QList<BlockerPopoverRules::ListRow> rows;
    if (!blocker)
        return rows;
    // Read once before the loop, so the rows of one call agree on which lists are switched on.
    const QStringList enabled = blocker->enabled();
    for (const ContentBlocker::List &list : ContentBlocker::lists())
        rows.append({list.id, ContentBlocker::displayName(list.id), list.source, enabled.contains(list.id), blocker->status(list.id)});
    return rows;
}

} // namespace

BlockerPopoverModel::BlockerPopoverModel(QObject *parent) : QObject(parent)
{
    // The interval is 30 seconds in milliseconds. The shortest unit in the texts is a minute, so a
    // shown time lags by about half a minute at most. The timer is started by setOpen, not here.
    m_tick.setInterval(30 * 1000);
    connect(&m_tick, &QTimer::timeout, this, [this] { setNow(QDateTime::currentDateTime()); });
}

void BlockerPopoverModel::setBrowser(BrowserModel *browser)
{
    if (m_browser == browser)
        return;
    // The former browser may live on, and its signals must no longer reach this model. If it was
    // destroyed, the QPointer is already null and Qt has dropped the connections.
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser;
    if (browser) {
        connect(browser, &BrowserModel::urlChanged, this, &BlockerPopoverModel::changed);
        // The lambda takes the blocker from m_browser when the signal arrives. That is still the
        // sender, because a replaced browser is disconnected above.
        connect(browser, &BrowserModel::blockerChanged, this, [this] { setBlocker(m_browser->blocker()); });
        setBlocker(browser->blocker());
    }
    emit changed();
}

QObject *BlockerPopoverModel::blockerObject() const
{
    return m_blocker;
}

void BlockerPopoverModel::setBlocker(QObject *object)
{
    // An object of another type casts to null and so clears the blocker, just as passing null
    // does.
    auto *blocker = qobject_cast<ContentBlocker *>(object);
    if (m_blocker == blocker)
        return;
    if (m_blocker)
        disconnect(m_blocker, nullptr, this, nullptr);
    m_blocker = blocker;
    if (blocker) {
        connect(blocker, &ContentBlocker::enabledChanged, this, &BlockerPopoverModel::changed);
        connect(blocker, &ContentBlocker::lastCheckedChanged, this, &BlockerPopoverModel::changed);
        connect(blocker, &ContentBlocker::isUpdatingChanged, this, &BlockerPopoverModel::changed);
        connect(blocker, &ContentBlocker::unblockedSitesChanged, this, &BlockerPopoverModel::changed);
        connect(blocker, &ContentBlocker::statusChanged, this, &BlockerPopoverModel::changed);
    }
    emit changed();
}

void BlockerPopoverModel::setOpen(bool open)
{
    if (m_isOpen == open)
        return;
    m_isOpen = open;
    if (open) {
        // The clock is set at once as well, because the first tick comes only after 30 seconds and
        // m_now may date from the last time the popover was open.
        m_tick.start();
        setNow(QDateTime::currentDateTime());
    } else {
        m_tick.stop();
    }
    emit isOpenChanged();
}

void BlockerPopoverModel::setNow(const QDateTime &now)
{
    m_now = now;
    emit changed();
}

std::optional<QUrl> BlockerPopoverModel::pageUrl() const
{
    return m_browser ? m_browser->url() : std::nullopt;
}

bool BlockerPopoverModel::isShieldActive() const
{
    const std::optional<QUrl> page = pageUrl();
    // With no page or no blocker nothing counts as unblocked, so the enabled lists alone decide.
    // Without a blocker that last argument is false and the shield is inactive.
    const bool blocking = !page || !m_blocker || m_blocker->isBlocking(*page);
    return BlockerPopoverRules::isShieldActive(page.has_value(), blocking, m_blocker && !m_blocker->enabled().isEmpty());
}

QString BlockerPopoverModel::shieldSymbol() const
{
    return BlockerPopoverRules::shieldSymbol(isShieldActive());
}

QString BlockerPopoverModel::site() const
{
    const std::optional<QUrl> page = pageUrl();
    return page ? ContentBlocker::site(*page).value_or(QString()) : QString();
}

bool BlockerPopoverModel::isOnForSite() const
{
    const std::optional<QUrl> page = pageUrl();
    // The same test as in isShieldActive but without regard to the enabled lists: the site switch
    // can be on while the shield is inactive.
    return !page || !m_blocker || m_blocker->isBlocking(*page);
}

QString BlockerPopoverModel::subtitle() const
{
    return BlockerPopoverRules::subtitle(isOnForSite(), site());
}

QVariantList BlockerPopoverModel::lists() const
{
    QVariantList out;
    // The rows are rebuilt on each read, and the times in them are measured against m_now rather
    // than the system clock, so they move only when setNow runs.
    for (const BlockerPopoverRules::ListRow &row : rowsOf(m_blocker)) {
        out.append(QVariantMap{
            {"id", row.id},
            {"title", row.title},
            {"source", row.source},
            {"isOn", row.isOn},
            {"statusLine", BlockerPopoverRules::statusLine(row, m_now)},
            {"isAlert", BlockerPopoverRules::isStatusAlert(row.status)},
            {"isFailed", row.status.kind == FilterListStatus::Kind::Failed},
        });
    }
    return out;
}

bool BlockerPopoverModel::showsFirstDownloadNote() const
{
    return BlockerPopoverRules::isFirstDownload(rowsOf(m_blocker));
}

QString BlockerPopoverModel::updateLine() const
{
    return BlockerPopoverRules::updateLine(isUpdating(), m_blocker ? m_blocker->lastChecked() : QDateTime(), m_now);
}

bool BlockerPopoverModel::isUpdating() const
{
    return m_blocker && m_blocker->isUpdating();
}

QStringList BlockerPopoverModel::texts() const
{
    const auto text = [](const char *source) { return QCoreApplication::translate("Browser", source); };
    // The order must match the Text enum, whose values are used as indices into this list.
    return {text("拦截广告和跟踪器"), text("下载好之前，网页照常打开，只是还不拦截。"), text("立即更新"), text("重试"),
            text("规则来自 EasyList 和 uBlock Origin 项目")};
}

void BlockerPopoverModel::setBlocking(bool on)
{
    // The site switch goes through the browser, which knows the current page; the other actions
    // below go to the blocker.
    if (m_browser)
        m_browser->setBlockingForPage(on);
}

void BlockerPopoverModel::setEnabled(const QString &id, bool on)
{
    if (m_blocker)
        m_blocker->setEnabled(id, on);
}

void BlockerPopoverModel::retry(const QString &id)
{
    if (m_blocker)
        m_blocker->enqueue(id);
}

void BlockerPopoverModel::update()
{
    if (m_blocker)
        m_blocker->updateNow();
}

} // namespace pelko
