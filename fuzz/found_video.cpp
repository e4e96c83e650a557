/*
 * Reads arbitrary bytes as a probe's JSON answer, writes each video found back to JSON, then picks
 * a thumbnail from the same bytes. A decode error is an accepted refusal; any other exception ends
 * the run.
 */
#include "FuzzSupport.h"

#include "online/FoundVideo.h"
#include "online/YtDlpDecodeError.h"

#include <QJsonDocument>

using namespace pelko;

QList<QByteArray> fuzz::seeds()
{
    return {QByteArrayLiteral(
                "{\"_type\":\"playlist\",\"entries\":[{\"url\":\"https://example.com/1\",\"title\":\"One\","
                "\"duration\":10,\"thumbnails\":[{\"url\":\"t1\",\"width\":120},{\"url\":\"t2\",\"width\":640}]},"
                "{\"title\":\"no url\"},{\"webpage_url\":\"https://example.com/2\",\"thumbnail\":\"t3\"}]}"),
            QByteArrayLiteral("{\"webpage_url\":\"https://example.com/v\",\"extractor_key\":\"Generic\","
                              "\"thumbnails\":[{\"url\":\"a\"},{\"url\":\"b\"}]}")};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    try {
        for (const FoundVideo &video : FoundVideo::decodeProbe(input, QStringLiteral("https://example.com/page")))
            video.toJson();
    } catch (const YtDlpDecodeError &) {
    }
    try {
        // Has its own try block, so it runs even when the probe was refused. Bytes that are no
        // JSON object arrive here as an empty object.
        FoundVideo::bestThumbnail(QJsonDocument::fromJson(input).object());
    } catch (const YtDlpDecodeError &) {
    }
    return 0;
}
