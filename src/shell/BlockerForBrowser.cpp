/*
 * Forwards the browser's blocking calls to a content blocker it does not own, and tests for that
 * blocker's destruction each time. Applying a page's rules bypasses the blocker and goes to the
 * installer hook.
 */
#include "shell/BlockerForBrowser.h"

#include "blocker/ContentBlocker.h"

namespace pelko {

BlockerForBrowser::BlockerForBrowser(ContentBlocker &blocker) : m_blocker(&blocker) {}

Task<> BlockerForBrowser::prepare()
{
    if (QPointer<ContentBlocker> blocker = m_blocker)
        co_await blocker->prepare();
}

bool BlockerForBrowser::isBlocking(const QUrl &page) const
{
    // With the blocker gone this answers true, whereas blocksPopup answers false.
    return !m_blocker || m_blocker->isBlocking(page);
}

void BlockerForBrowser::setBlocking(bool on, const QUrl &page)
{
    if (m_blocker)
        m_blocker->setBlocking(on, page);
}

bool BlockerForBrowser::blocksPopup(const QUrl &target, const std::optional<QUrl> &opener) const
{
    return m_blocker && m_blocker->popupFilter().decide(target, opener);
}

void BlockerForBrowser::applyFor(const std::optional<QUrl> &page)
{
    if (m_install)
        m_install(page);
}

void BlockerForBrowser::setOnRulesChange(std::function<void()> hook)
{
    if (m_blocker)
        m_blocker->setOnRulesChange(std::move(hook));
}

} // namespace pelko
