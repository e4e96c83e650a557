#include "blocker/WebContentBlocking.h"

#include "blocker/ContentBlocker.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QJsonArray>
#include <QWebEngineScript>
#include <QtWebEngineQuick/qquickwebengineprofile.h>

namespace pelko {
namespace {

QObject *scriptsOf(QQuickWebEngineProfile *profile) { return profile->property("userScripts").value<QObject *>(); }

void removeScripts(QObject *scripts, const char *name)
{
    QList<QWebEngineScript> found;
    QMetaObject::invokeMethod(scripts, "find", Q_RETURN_ARG(QList<QWebEngineScript>, found),
                              Q_ARG(QString, QString::fromLatin1(name)));
    for (const QWebEngineScript &script : found) {
        bool removed = false;
        QMetaObject::invokeMethod(scripts, "remove", Q_RETURN_ARG(bool, removed), Q_ARG(QWebEngineScript, script));
    }
}

void insertScript(QObject *scripts, const char *name, const QString &source, QWebEngineScript::ScriptWorldId world)
{
    QWebEngineScript script;
    script.setName(QString::fromLatin1(name));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(true);
    script.setWorldId(world);
    script.setSourceCode(source);
    QMetaObject::invokeMethod(scripts, "insert", Q_ARG(QWebEngineScript, script));
}

} // namespace

WebContentBlocking::WebContentBlocking(QQuickWebEngineProfile *profile, QObject *parent)
    : QObject(parent), m_profile(profile)
{
    m_profile->setUrlRequestInterceptor(&m_interceptor);
}

WebContentBlocking::~WebContentBlocking() { m_profile->setUrlRequestInterceptor(nullptr); }

void WebContentBlocking::attach(ContentBlocker &blocker)
{
    QPointer<ContentBlocker> source(&blocker);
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
    QObject *scripts = scriptsOf(m_profile);
    if (!scripts)
        return;
    removeScripts(scripts, scriptName);
    removeScripts(scripts, scriptletName);
    if (m_isBlocking && !m_isBlocking(page))
        return;
    if (const QString sheet = styleSheetFor(page); !sheet.isEmpty())
        insertScript(scripts, scriptName, hidingScript(sheet), QWebEngineScript::ApplicationWorld);
    if (!Scriptlets::injectsInto(page))
        return;
    if (m_userScripts.main)
        insertScript(scripts, scriptletName, *m_userScripts.main, QWebEngineScript::MainWorld);
    if (m_userScripts.isolated)
        insertScript(scripts, scriptletName, *m_userScripts.isolated, QWebEngineScript::ApplicationWorld);
}

QString WebContentBlocking::hidingScript(const QString &styleSheet)
{
    const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{styleSheet}).toJson(QJsonDocument::Compact));
    return QStringLiteral("(function () {\n"
                          "  const sheet = new CSSStyleSheet();\n"
                          "  sheet.replaceSync(%1[0]);\n"
                          "  document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];\n"
                          "})();\n")
        .arg(literal);
}

} // namespace pelko

// See BlockingInterceptor.cpp.
#include "moc_WebContentBlocking.cpp"
