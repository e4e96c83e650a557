#pragma once

#include "blocker/BlockingInterceptor.h"
#include "blocker/RuleEngine.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QQuickWebEngineProfile;

namespace pelko {

class ContentBlocker;

// The content blocker in the web profile: the interceptor blocks loads, and element hiding
// is one style sheet per top-level site, injected by a user script at document creation in
// every frame. applyFor(page) installs the site's sheet before the page loads (nothing when
// blocking is off there). Main thread; the profile must outlive this object.
class WebContentBlocking : public QObject {
    Q_OBJECT
public:
    static constexpr const char *scriptName = "pelko-element-hiding";

    explicit WebContentBlocking(QQuickWebEngineProfile *profile, QObject *parent = nullptr);
    ~WebContentBlocking() override;

    // Follows the blocker's installed rules and its unblocked sites.
    void attach(ContentBlocker &blocker);
    void setRules(RuleEngine rules);
    void setBlockingPredicate(BlockingInterceptor::BlockingPredicate predicate);

    void applyFor(const QUrl &page);

    // The user script that adds `styleSheet` to a document as a constructed sheet; the CSS
    // parser drops an invalid rule alone.
    static QString hidingScript(const QString &styleSheet);

private:
    QString styleSheetFor(const QUrl &page);

    QQuickWebEngineProfile *m_profile;
    BlockingInterceptor m_interceptor;
    RuleEngine m_rules;
    BlockingInterceptor::BlockingPredicate m_isBlocking;
    QHash<QString, QString> m_sheets; // site → style sheet, for the current rules
};

} // namespace pelko
