/*
 * Fills gaps in Qt's Chinese texts from a small table and loads Qt's own catalogue for the chosen
 * language. `install` adds the table first and the catalogue second; Qt asks the latest translator
 * first, so the table answers only for what the catalogue lacks.
 */
#include "settings/ToolkitCatalogue.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include <array>
#include <cstring>

namespace pelko {

namespace {

struct ToolkitText {
    const char *context;
    const char *source;
    const char *simplified;
    const char *traditional;
};

// Labels of Qt's Quick file dialog that Qt's catalogue leaves in English.
constexpr std::array<ToolkitText, 2> missingTexts{{
    {"FileDialog", "File name", "文件名", "檔案名稱"},
    {"FileDialog", "Filter", "文件类型", "檔案類型"},
}};

} // namespace

ToolkitCatalogue::ToolkitCatalogue(QString code, QObject *parent) : QTranslator(parent), m_code(std::move(code)) {}

QString ToolkitCatalogue::qtLocaleName(const QString &code)
{
    if (code == QLatin1String("zh-Hans"))
        return QStringLiteral("zh_CN");
    if (code == QLatin1String("zh-Hant"))
        return QStringLiteral("zh_TW");
    if (code == QLatin1String("en"))
        return {};
    // Codes such as "ja" and "ko" already are Qt's locale names.
    return code;
}

QString ToolkitCatalogue::translate(const char *context, const char *sourceText, const char *, int) const
{
    if (!context || !sourceText)
        return {};
    const bool simplified = m_code == QLatin1String("zh-Hans");
    // A null text means "not translated", so Qt goes on to the next translator or the source text.
    if (!simplified && m_code != QLatin1String("zh-Hant"))
        return {};
    for (const ToolkitText &text : missingTexts) {
        if (std::strcmp(text.context, context) == 0 && std::strcmp(text.source, sourceText) == 0)
            return QString::fromUtf8(simplified ? text.simplified : text.traditional);
    }
    return {};
}

bool ToolkitCatalogue::install(QCoreApplication &application, const QString &code)
{
    const QString locale = qtLocaleName(code);
    // Qt's source texts are English, so "en" needs no translator and counts as success; an empty
    // code ends here too.
    if (locale.isEmpty())
        return true;
    // Installed before the load below can fail, so the table works without Qt's catalogue. The
    // application owns it as its parent.
    QCoreApplication::installTranslator(new ToolkitCatalogue(code, &application));
    auto *qt = new QTranslator(&application);
    if (!qt->load(QStringLiteral("qt_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    return true;
}

} // namespace pelko
