/*
 * Feeds a blocker's rules to the web profile along two paths: the interceptor answers the
 * profile's request filter for loads, and applyFor places the hiding sheet and scriptlets as page
 * scripts. attach copies rules and scripts in at once and again on the blocker's change signals.
 * New rules reach the request filter directly, but the page scripts stay as they were until
 * applyFor runs again. Sheets are cached by host for as long as the rules they came from.
 */
#include "blocker/WebContentBlocking.h"

#include "blocker/ContentBlocker.h"

#include "online/WebProfile.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pelko {

WebContentBlocking::WebContentBlocking(WebProfile &profile, QObject *parent) : QObject(parent), m_profile(&profile)
{
    m_profile->setRequestFilter([this](const QUrl &url, int type) { return m_interceptor.blocks(url, type); });
}

WebContentBlocking::~WebContentBlocking()
{
    // The filter captured a bare `this`, so a profile that outlives this object must lose it here;
    // the pointer is null when the profile went first.
    if (m_profile)
        m_profile->setRequestFilter({});
}

void WebContentBlocking::attach(ContentBlocker &blocker)
{
    QPointer<ContentBlocker> source(&blocker);
    // With the blocker gone the answer is true, so the rules last copied in keep applying
    // everywhere.
    setBlockingPredicate([source](const QUrl &page) { return !source || source->isBlocking(page); });
    setRules(blocker.rules());
    setUserScripts(blocker.userScripts());
    connect(&blocker, &ContentBlocker::rulesChanged, this, [this, source] {
        if (source)
            setRules(source->rules());
    });
    connect(&blocker, &ContentBlocker::userScriptsChanged, this, [this, source] {
        if (source)
            setUserScripts(source->userScripts());
    });
}

void WebContentBlocking::setRules(RuleEngine rules)
{
    m_rules = rules;
    m_interceptor.setRules(std::move(rules));
    // Cached sheets were computed from the old rules and would otherwise keep hiding by them.
    m_sheets.clear();
}

void WebContentBlocking::setBlockingPredicate(BlockingInterceptor::BlockingPredicate predicate)
{
    m_isBlocking = predicate;
    m_interceptor.setBlockingPredicate(std::move(predicate));
}

QString WebContentBlocking::styleSheetFor(const QUrl &page)
{
    const QString site = page.host(QUrl::FullyEncoded).toLower();
    const auto found = m_sheets.constFind(site);
    if (found != m_sheets.constEnd())
        return *found;
    const QString sheet = RuleEngine::styleSheet(m_rules.hiddenSelectors(page));
    m_sheets.insert(site, sheet);
    return sheet;
}

void WebContentBlocking::applyFor(const QUrl &page)
{
    QList<WebEngineProfileBackend::PageScript> hiding, scriptlets;
    // Without a predicate, blocking counts as on for every page.
    if (!m_isBlocking || m_isBlocking(page)) {
        if (const QString sheet = styleSheetFor(page); !sheet.isEmpty())
            hiding << WebEngineProfileBackend::PageScript{hidingScript(sheet), false};
        if (Scriptlets::injectsInto(page)) {
            if (m_userScripts.main)
                scriptlets << WebEngineProfileBackend::PageScript{*m_userScripts.main, true};
            if (m_userScripts.isolated)
                scriptlets << WebEngineProfileBackend::PageScript{*m_userScripts.isolated, false};
        }
    }
    if (!m_profile)
        return;
    // Both calls are made with empty lists too; skipping them would leave the previous page's
    // scripts in place where blocking is off.
    m_profile->replacePageScripts(QString::fromLatin1(scriptName), hiding);
    m_profile->replacePageScripts(QString::fromLatin1(scriptletName), scriptlets);
}

QString WebContentBlocking::hidingScript(const QString &styleSheet)
{
    // JSON quoting makes the CSS a valid script literal whatever quotes or line breaks it holds.
    // The array is there because a JSON document takes no bare string at its top: `a{}` becomes
    // `["a{}"]`, and the script reads element 0.
    const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{styleSheet}).toJson(QJsonDocument::Compact));
    return QStringLiteral("(function () {\n"
                          "  const sheet = new CSSStyleSheet();\n"
                          "  sheet.replaceSync(%1[0]);\n"
                          "  document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];\n"
                          "})();\n")
        .arg(literal);
}

} // namespace pelko
