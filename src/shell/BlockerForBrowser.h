#pragma once

#include "browser/BrowserBlocking.h"

#include <QPointer>

namespace pelko {

class ContentBlocker;

// The program's content blocker as the browser sees it. Installing a site's rules and scripts
// in the web profile is the web side's (`setInstaller`); until it is set, the browser waits
// for the blocker's preparation only. Main thread.
class BlockerForBrowser : public BrowserBlocking {
public:
    using Installer = std::function<void(const std::optional<QUrl> &page)>;

    explicit BlockerForBrowser(ContentBlocker &blocker);

    void setInstaller(Installer installer) { m_install = std::move(installer); }

    Task<> prepare() override;
    bool isBlocking(const QUrl &page) const override;
    void setBlocking(bool on, const QUrl &page) override;
    bool blocksPopup(const QUrl &target, const std::optional<QUrl> &opener) const override;
    void applyFor(const std::optional<QUrl> &page) override;
    void setOnRulesChange(std::function<void()> hook) override;

private:
    QPointer<ContentBlocker> m_blocker;
    Installer m_install;
};

} // namespace pelko
