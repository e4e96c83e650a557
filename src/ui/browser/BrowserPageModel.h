#pragma once

#include "BrowserErrorText.h"
#include "BrowserToolbarRules.h"
#include "DownloadMenuModel.h"
#include "browser/BrowserModel.h"
#include "library/LibraryService.h"
#include "pipeline/PipelineCoordinator.h"
#include "shell/AppNavigation.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The browser page and its toolbar over the browser model: the texts they show, the offer
// of the page's videos and the hand-over of chosen videos to the download dialog. Main thread.
class BrowserPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pelko::BrowserModel *browser READ browser WRITE setBrowser NOTIFY changed)
    Q_PROPERTY(pelko::AppNavigation *navigation MEMBER m_navigation NOTIFY changed)
    Q_PROPERTY(pelko::PipelineCoordinator *pipeline READ pipeline WRITE setPipeline NOTIFY changed)
    // The films a found video may already be in.
    Q_PROPERTY(pelko::LibraryService *library READ library WRITE setLibrary NOTIFY changed)
    // "start", "error" or "page": what the content area shows.
    Q_PROPERTY(QString content READ content NOTIFY changed)
    Q_PROPERTY(QString addressText READ addressText NOTIFY changed)
    Q_PROPERTY(QString fullAddress READ fullAddress NOTIFY changed)
    // A raw value of BrowserToolbarRules::Offer.
    Q_PROPERTY(QString offer READ offer NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QString noticeSymbol READ noticeSymbol NOTIFY changed)
    Q_PROPERTY(QString offerTitle READ offerTitle NOTIFY changed)
    Q_PROPERTY(QString reloadHelp READ reloadHelp NOTIFY changed)
    Q_PROPERTY(QString reloadSymbol READ reloadSymbol NOTIFY changed)
    // The error view: its symbol, sentence, hint and button, by why the page failed.
    Q_PROPERTY(QString errorSymbol READ errorSymbol NOTIFY changed)
    Q_PROPERTY(QString errorTitle READ errorTitle NOTIFY changed)
    Q_PROPERTY(QString errorHint READ errorHint NOTIFY changed)
    Q_PROPERTY(QString errorAction READ errorAction NOTIFY changed)
    // The notice of a pop-up held back; empty while there is none.
    Q_PROPERTY(QString popupNotice READ popupNotice NOTIFY changed)
    // The notice of a download refused because it is no video; empty while there is none.
    Q_PROPERTY(QString downloadNotice READ downloadNotice NOTIFY changed)
    // Said while a page shows that loaded before the blocker's rules were ready; else empty.
    Q_PROPERTY(QString blockerNotice READ blockerNotice NOTIFY changed)
    // The sign-in banner's sentence; empty while no banner shows.
    Q_PROPERTY(QString signInBanner READ signInBanner NOTIFY changed)
    Q_PROPERTY(QStringList texts READ texts CONSTANT)
    Q_PROPERTY(pelko::DownloadMenuModel *menu READ menu CONSTANT)

public:
    // Indices into `texts`.
    enum Text { Back, Forward, Close, Placeholder, StartTitle, StartHint, ErrorTitle, ErrorHint, Retry, RetryNow,
                ClearLoginData, DownloadAnyway, OpenPopup };
    Q_ENUM(Text)

    explicit BrowserPageModel(QObject *parent = nullptr);

    BrowserModel *browser() const { return m_browser; }
    void setBrowser(BrowserModel *browser);
    PipelineCoordinator *pipeline() const { return m_pipeline; }
    void setPipeline(PipelineCoordinator *pipeline);
    LibraryService *library() const { return m_library; }
    void setLibrary(LibraryService *library);

    QString content() const;
    QString addressText() const;
    QString fullAddress() const;
    QString offer() const { return rawValue(currentOffer()); }
    QString notice() const { return BrowserToolbarRules::notice(currentOffer()); }
    QString noticeSymbol() const { return BrowserToolbarRules::noticeSymbol(currentOffer()); }
    QString offerTitle() const;
    QString reloadHelp() const;
    QString reloadSymbol() const;
    QStringList texts() const;
    QString signInBanner() const;
    QString errorSymbol() const;
    QString errorTitle() const;
    QString errorHint() const;
    QString errorAction() const;
    QString popupNotice() const;
    QString downloadNotice() const;
    QString blockerNotice() const;
    DownloadMenuModel *menu() { return &m_menu; }

    // The offer button: the one video, or every video of the page, to the download dialog;
    // after a started or failed download, the library; a film already in the library opens.
    Q_INVOKABLE void takeOffer();
    // "仍然下载": the page's one video to the download dialog although a film has it.
    Q_INVOKABLE void downloadAnyway();
    // The pop-up notice's "打开".
    Q_INVOKABLE void openBlockedPopup();
    // The error view's retry.
    Q_INVOKABLE void retry();
    // The banner's "现在重试", the start page's "清除登录信息…".
    Q_INVOKABLE void retrySignIn();
    Q_INVOKABLE void clearLoginData();
    // The page came on screen: the signed-in sites are read again.
    Q_INVOKABLE void appeared();

signals:
    void changed();
    // The film a found video is already in, to be opened in its player.
    void playerRequested(const QString &filmID);

private:
    BrowserToolbarRules::Offer currentOffer() const;
    BrowserErrorText errorText() const;
    BrowserToolbarRules::DownloadMark downloadMark(const FoundVideo &video) const;
    MediaItem::Ptr filmOf(const FoundVideo &video) const;
    void requestDownload(const QList<FoundVideo> &videos);
    void followPendingJob();

    QPointer<BrowserModel> m_browser;
    QPointer<AppNavigation> m_navigation;
    QPointer<PipelineCoordinator> m_pipeline;
    QPointer<LibraryService> m_library;
    DownloadMenuModel m_menu;
    QMetaObject::Connection m_jobTitle;
};

} // namespace pelko
