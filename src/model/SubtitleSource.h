#pragma once

#include "common/RawValue.h"

#include "model/HashSupport.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace pelko {

// How a subtitle track was made; stored as its text value.
enum class SubtitleOrigin { Recognized, Translated, Platform };

// The settings a track was made with: a recognised track records the first three, a
// translated track the last three.
struct SubtitleSource {
    std::optional<QString> whisperModel;
    std::optional<QString> spokenLanguage;
    std::optional<bool> smartLineBreaks;
    std::optional<QString> provider;
    std::optional<QString> model;
    std::optional<bool> fullContext;

    bool operator==(const SubtitleSource &) const = default;

    // Each key written only when present. Reading: missing or null is absent; a wrong kind
    // throws RecordJsonError.
    QJsonObject toJson() const;
    static SubtitleSource fromJson(const QJsonObject &object);
};

size_t qHash(const SubtitleSource &source, size_t seed = 0);

template <>
struct RawValues<SubtitleOrigin> {
    static constexpr std::array<std::string_view, 3> texts{"recognized", "translated", "platform"};
};

} // namespace pelko
