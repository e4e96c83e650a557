#pragma once

#include "async/Task.h"

#include <QUrl>

#include <functional>
#include <optional>

namespace pelko {

// What the browser asks of the content blocker: its preparation before the first page, the
// sites where blocking is off, the pop-up rules and the installing of a site's rules and
// scripts in the web profile. The program's blocker stands behind it (shell); tests fake it.
// Main thread.
class BrowserBlocking {
public:
    virtual ~BrowserBlocking() = default;

    // Completes once the blocker's rules are installed; the first call starts it.
    virtual Task<> prepare() = 0;
    virtual bool isBlocking(const QUrl &page) const = 0;
    virtual void setBlocking(bool on, const QUrl &page) = 0;
    // True when a page at `opener` may not open `target`.
    virtual bool blocksPopup(const QUrl &target, const std::optional<QUrl> &opener) const = 0;
    // Puts the rules and scripts for the page about to load in place (none where blocking is
    // off; all for an unknown page).
    virtual void applyFor(const std::optional<QUrl> &page) = 0;
    // Called whenever the installed rules or scripts change.
    virtual void setOnRulesChange(std::function<void()> hook) = 0;
};

} // namespace pelko
