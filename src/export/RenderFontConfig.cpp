/*
 * Builds a fontconfig XML document in memory and stores it in a folder. write() hands the names to
 * document(), which cleans them, drops repeats and escapes them, then returns the path of the
 * written file.
 */
#include "export/RenderFontConfig.h"

#include "common/AtomicWrite.h"

#include <QDir>

namespace pelko::RenderFontConfig {

QString document(const QStringList &fontNames)
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n"
                                  "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                  "<fontconfig>\n"
                                  "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n");
    QStringList seen;
    for (const QString &raw : fontNames) {
        QString name;
        // Control characters and both halves of surrogate pairs are dropped, so they cannot break
        // the XML.
        for (QChar c : raw.trimmed())
            if (c.unicode() >= 0x20 && !c.isSurrogate())
                name += c;
        // Tested after cleaning, so " Arial" and "Arial" give one alias; the fallback family needs
        // no alias to itself.
        if (name.isEmpty() || name == fallbackFamily || seen.contains(name))
            continue;
        seen << name;
        // Escaping keeps the markup well formed: "A&B" is written as "A&amp;B".
        text += QStringLiteral("  <alias binding=\"same\">\n    <family>") + name.toHtmlEscaped()
                + QStringLiteral("</family>\n    <accept><family>") + fallbackFamily
                + QStringLiteral("</family></accept>\n  </alias>\n");
    }
    // Glyphs the named font lacks fall back through the generic family.
    text += QStringLiteral("  <alias binding=\"same\">\n    <family>sans-serif</family>\n"
                           "    <prefer><family>") + fallbackFamily
            + QStringLiteral("</family></prefer>\n  </alias>\n</fontconfig>\n");
    return text;
}

QString write(const QString &folder, const QStringList &fontNames)
{
    const QString path = QDir(folder).filePath(fileName);
    writeFileAtomically(path, document(fontNames).toUtf8());
    return path;
}

} // namespace pelko::RenderFontConfig
