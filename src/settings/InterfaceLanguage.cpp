/*
 * Picks the interface language at start and loads its string table. install() asks
 * candidateCodes() for codes in order of preference, takes the first whose table loads, and then
 * passes the result on to the toolkit's own texts. Reaching Simplified Chinese ends the search
 * with no table.
 */
#include "settings/InterfaceLanguage.h"

#include "settings/ToolkitCatalogue.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTranslator>

namespace pelko::InterfaceLanguage {

QStringList candidateCodes(AppLanguage launchLanguage, const QStringList &systemLanguages)
{
    if (launchLanguage != AppLanguage::System)
        return {rawValue(launchLanguage)};
    QStringList codes;
    for (const QString &name : systemLanguages) {
        // QLocale names look like "zh-Hant-TW", "en-GB" or "ja".
        for (AppLanguage language : allCases<AppLanguage>()) {
            const QString code = rawValue(language);
            if (language == AppLanguage::System)
                continue;
            // The dash makes the match stop at a whole subtag: "zh-Hant-TW" matches "zh-Hant", but
            // a code does not match a longer word that merely begins with it.
            if ((name == code || name.startsWith(code + QLatin1Char('-'))) && !codes.contains(code))
                codes.append(code);
        }
        // These names carry no script, so the prefix test cannot find their table.
        if (name == QLatin1String("zh-CN") || name == QLatin1String("zh-SG") || name == QLatin1String("zh"))
            codes.append(QStringLiteral("zh-Hans"));
        else if (name == QLatin1String("zh-TW") || name == QLatin1String("zh-HK"))
            codes.append(QStringLiteral("zh-Hant"));
    }
    // "zh-CN" followed by "zh-SG" adds zh-Hans twice; the first position is kept, and with it the
    // preference order.
    codes.removeDuplicates();
    return codes;
}

QList<AppLanguage> languagesWithTables()
{
    QList<AppLanguage> languages;
    for (AppLanguage language : allCases<AppLanguage>()) {
        if (language == AppLanguage::SimplifiedChinese ||
            (language != AppLanguage::System && QFile::exists(QStringLiteral(":/i18n/pelko_") + rawValue(language) + QStringLiteral(".qm"))))
            languages << language;
    }
    return languages;
}

QString install(QCoreApplication &application, AppLanguage launchLanguage)
{
    const QStringList codes = candidateCodes(launchLanguage, QLocale::system().uiLanguages());
    QString installed;
    for (const QString &code : codes) {
        // Stops instead of skipping: a system that prefers Chinese to another language must not
        // get that other language's table.
        if (code == QLatin1String("zh-Hans"))
            break; // the source language needs no table
        auto *translator = new QTranslator(&application);
        if (translator->load(QStringLiteral(":/i18n/pelko_") + code + QStringLiteral(".qm"))) {
            QCoreApplication::installTranslator(translator);
            installed = code;
            break;
        }
        delete translator;
    }
    // Qt's own controls and dialogs speak the language the interface is shown in.
    ToolkitCatalogue::install(application, installed.isEmpty() ? QStringLiteral("zh-Hans") : installed);
    return installed;
}

} // namespace pelko::InterfaceLanguage
