#pragma once

#include "blocker/BlockingInterceptor.h"
#include "blocker/RuleEngine.h"
#include "blocker/Scriptlets.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

namespace pelko {

class ContentBlocker;
class WebProfile;

// The content blocker in the web profile: the interceptor blocks loads, and element hiding
// is one style sheet per top-level site, injected by a user script at document creation in
// every frame, with the scriptlet scripts. applyFor(page) installs the site's sheet and the
// scriptlets before the page loads (nothing when blocking is off there). Main thread.
class WebContentBlocking : public QObject {
    Q_OBJECT
public:
    static constexpr const char *scriptName = "pelko-element-hiding";
    static constexpr const char *scriptletName = "pelko-scriptlets";

    explicit WebContentBlocking(WebProfile &profile, QObject *parent = nullptr);
    ~WebContentBlocking() override;

    // Follows the blocker's installed rules and its unblocked sites.
    void attach(ContentBlocker &blocker);
    void setRules(RuleEngine rules);
    void setBlockingPredicate(BlockingInterceptor::BlockingPredicate predicate);
    void setUserScripts(Scriptlets::Scripts scripts) { m_userScripts = std::move(scripts); }

    void applyFor(const QUrl &page);

    // The user script that adds `styleSheet` to a document as a constructed sheet; the CSS
    // parser drops an invalid rule alone.
    static QString hidingScript(const QString &styleSheet);

private:
    QString styleSheetFor(const QUrl &page);

    QPointer<WebProfile> m_profile; // may go first when both belong to one parent
    BlockingInterceptor m_interceptor;
    RuleEngine m_rules;
    BlockingInterceptor::BlockingPredicate m_isBlocking;
    Scriptlets::Scripts m_userScripts;
    QHash<QString, QString> m_sheets; // site → style sheet, for the current rules
};

} // namespace pelko
