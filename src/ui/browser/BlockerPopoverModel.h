#pragma once

#include "browser/BrowserModel.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace pelko {

class ContentBlocker;

// The blocker button in the address field and its popover, over the browser model and the
// content blocker: the shield, the site switch, one row per catalogue list and the footer.
// While the popover is open its relative times move on every 30 seconds. Main thread.
class BlockerPopoverModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pelko::BrowserModel *browser READ browser WRITE setBrowser NOTIFY changed)
    // The browser's own blocker unless one is set.
    Q_PROPERTY(QObject *blocker READ blockerObject WRITE setBlocker NOTIFY changed)
    Q_PROPERTY(bool isOpen READ isOpen WRITE setOpen NOTIFY isOpenChanged)
    Q_PROPERTY(QDateTime now READ now NOTIFY changed)
    Q_PROPERTY(bool isShieldActive READ isShieldActive NOTIFY changed)
    Q_PROPERTY(QString shieldSymbol READ shieldSymbol NOTIFY changed)
    Q_PROPERTY(QString site READ site NOTIFY changed)
    Q_PROPERTY(bool isOnForSite READ isOnForSite NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // Maps with id, title, source, isOn, statusLine, isAlert and isFailed, in catalogue order.
    Q_PROPERTY(QVariantList lists READ lists NOTIFY changed)
    Q_PROPERTY(bool showsFirstDownloadNote READ showsFirstDownloadNote NOTIFY changed)
    Q_PROPERTY(QString updateLine READ updateLine NOTIFY changed)
    Q_PROPERTY(bool isUpdating READ isUpdating NOTIFY changed)
    Q_PROPERTY(QStringList texts READ texts CONSTANT)

public:
    // Indices into `texts`.
    enum Text { Title, FirstDownloadNote, UpdateNow, Retry, Credit };
    Q_ENUM(Text)

    explicit BlockerPopoverModel(QObject *parent = nullptr);

    BrowserModel *browser() const { return m_browser; }
    void setBrowser(BrowserModel *browser);
    QObject *blockerObject() const;
    void setBlocker(QObject *blocker);
    bool isOpen() const { return m_isOpen; }
    void setOpen(bool open);
    QDateTime now() const { return m_now; }
    void setNow(const QDateTime &now);

    bool isShieldActive() const;
    QString shieldSymbol() const;
    QString site() const;
    bool isOnForSite() const;
    QString subtitle() const;
    QVariantList lists() const;
    bool showsFirstDownloadNote() const;
    QString updateLine() const;
    bool isUpdating() const;
    QStringList texts() const;

    Q_INVOKABLE void setBlocking(bool on);
    Q_INVOKABLE void setEnabled(const QString &id, bool on);
    Q_INVOKABLE void retry(const QString &id);
    Q_INVOKABLE void update();

signals:
    void changed();
    void isOpenChanged();

private:
    std::optional<QUrl> pageUrl() const;

    QPointer<BrowserModel> m_browser;
    QPointer<ContentBlocker> m_blocker;
    bool m_isOpen = false;
    QDateTime m_now = QDateTime::currentDateTime();
    QTimer m_tick;
};

} // namespace pelko
