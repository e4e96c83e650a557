#pragma once

#include "model/SubtitleStyle.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace pelko {

// "library.json", the manifest at the top of a library folder. A plain value.
struct LibraryManifest {
    qint64 format = 1;
    QUuid id;
    QDateTime createdAt;
    std::optional<SubtitleStyle> subtitleStyle; // only when it differs from the default style

    bool operator==(const LibraryManifest &) const = default;

    static QString fileName() { return QStringLiteral("library.json"); }
    static constexpr qint64 currentFormat = 1;

    // Format 1, a new random id, now, no style.
    static LibraryManifest fresh();

    // Throws RecordJsonError when "format", "id" or "createdAt" is missing or of the wrong kind,
    // or the text is no JSON object; unknown keys are ignored.
    static LibraryManifest decode(const QByteArray &bytes);
    QByteArray encode() const;

    // Stores the style, or drops the key when it is the default one.
    void setStyle(const SubtitleStyle &style);
    SubtitleStyle style() const { return subtitleStyle.value_or(SubtitleStyle{}); }

    // Encodes and writes "library.json" in `folder` atomically; throws FileSystemError or
    // RecordJsonError. Any thread.
    void write(const QString &folder) const;
};

} // namespace pelko
