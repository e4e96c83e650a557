/*
 * Decodes arbitrary JSON as a subtitle style, runs the font lookup, the arrangement and every
 * preset on it, and checks that the style survives encoding and decoding. Input refused with
 * RecordJsonError ends the run without a finding.
 */
#include "FuzzSupport.h"

#include "model/SubtitleStyle.h"
#include "common/RecordJson.h"

#include <QJsonDocument>

using namespace pelko;

QList<QByteArray> fuzz::seeds()
{
    QList<QByteArray> list;
    for (SubtitleStyle::Preset preset : allCases<SubtitleStyle::Preset>())
        list << QJsonDocument(SubtitleStyle::forPreset(preset).toJson()).toJson(QJsonDocument::Compact);
    SubtitleStyle custom;
    // A style without a preset has to carry its own values through the encoding.
    custom.preset.reset();
    custom.arrangement = SubtitleStyle::Arrangement::TranslationOnly;
    custom.translation.size = 200;
    list << QJsonDocument(custom.toJson()).toJson(QJsonDocument::Compact);
    // The older flat form.
    list << QByteArrayLiteral("{\"fontName\":\"PingFang SC\",\"translationSize\":60,\"originalSize\":40,"
                              "\"translationColor\":\"#FFFFFF\",\"originalColor\":\"#CCCCCC\",\"background\":\"box\"}");
    return list;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytes(data, size), &error);
    // A failed parse gives an empty array here, so the decoder also sees values that are not
    // objects.
    const QJsonValue value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    SubtitleStyle style;
    try {
        style = SubtitleStyle::fromJson(value);
    } catch (const RecordJsonError &) {
        return 0;
    }
    SubtitleStyle::systemFontFamily(style.translation.fontName);
    style.arrange({});
    // Presets go onto a copy, which leaves the decoded style unchanged for the round trip below.
    SubtitleStyle changed = style;
    for (SubtitleStyle::Preset preset : allCases<SubtitleStyle::Preset>())
        changed.applyPreset(preset);
    FUZZ_CHECK(SubtitleStyle::fromJson(style.toJson()) == style);
    return 0;
}
