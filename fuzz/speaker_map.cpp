/*
 * Decodes arbitrary bytes as a JSON speaker map, queries whatever map comes out and checks that
 * encoding and decoding it gives an equal map. A RecordJsonError from the first decode or from the
 * encode ends the run quietly.
 */
#include "FuzzSupport.h"

#include "model/SpeakerMap.h"
#include "common/RecordJson.h"

#include <QJsonDocument>

using namespace pelko;

QList<QByteArray> fuzz::seeds()
{
    SpeakerMap map = SpeakerMap::fromCues({{1, 0, 2, QStringLiteral("a")}, {2, 2, 4, QStringLiteral("b")},
                                           {3, 1, 1.5, QStringLiteral("c")}},
                                          {0, 1, 7});
    map.names.insert(QStringLiteral("1"), QStringLiteral("主持人"));
    return {QJsonDocument(map.toJson()).toJson(QJsonDocument::Compact), QByteArrayLiteral("{\"turns\":[],\"names\":{}}")};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytes(data, size));
    SpeakerMap map;
    try {
        // Bytes that are not JSON, or whose top level is an array, arrive here as an empty object.
        map = SpeakerMap::fromJson(document.object());
    } catch (const RecordJsonError &) {
        return 0;
    }
    const qint64 count = map.speakerCount();
    FUZZ_CHECK(count >= 0);
    for (const SpeakerMap::Turn &turn : map.turns) {
        map.speaker(turn.start, turn.end);
        map.name(turn.speaker);
    }
    map.speaker(-1e300, 1e300);
    QJsonObject encoded;
    try {
        encoded = map.toJson();
    } catch (const RecordJsonError &) {
        return 0;
    }
    // This decode stands outside the try blocks, so a written map that is refused on reading ends
    // the run as a failure.
    FUZZ_CHECK(SpeakerMap::fromJson(encoded) == map);
    return 0;
}
