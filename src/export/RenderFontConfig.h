#pragma once

#include <QString>
#include <QStringList>

namespace pelko {

// A fontconfig configuration for FFmpeg's subtitle renderer (handed over in FONTCONFIG_FILE):
// the system configuration, plus every font the style names accepting Noto Sans CJK SC after
// it, so the named font wins where it is installed and Chinese text never falls to a font
// without its glyphs.
namespace RenderFontConfig {

inline const QString fileName = QStringLiteral("fonts.conf");
inline const QString fallbackFamily = QStringLiteral("Noto Sans CJK SC");

QString document(const QStringList &fontNames);

// Writes the document into `folder` atomically and returns its path. Throws FileSystemError.
QString write(const QString &folder, const QStringList &fontNames);

} // namespace RenderFontConfig

} // namespace pelko
