/*
 * Decodes arbitrary bytes as video metadata and encodes the result again; nothing is compared, and
 * YtDlpDecodeError is an accepted outcome.
 */
#include "FuzzSupport.h"

#include "online/VideoMetadata.h"
#include "online/YtDlpDecodeError.h"

using namespace pelko;

QList<QByteArray> fuzz::seeds()
{
    // The second seed has nulls and an array where the first has text, a number and an object.
    return {QByteArrayLiteral(
                "{\"id\":\"abc\",\"extractor_key\":\"Youtube\",\"title\":\"A talk\",\"channel\":\"Chan\","
                "\"duration\":61.5,\"thumbnail\":\"https://i.example.com/a.jpg\",\"webpage_url\":"
                "\"https://example.com/v/abc\",\"language\":\"en\",\"subtitles\":{\"en\":[],\"zh-Hans\":[]}}"),
            QByteArrayLiteral("{\"title\":null,\"uploader\":\"U\",\"duration\":null,\"subtitles\":[1]}")};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        VideoMetadata::decode(fuzz::bytes(data, size)).toJson();
    } catch (const YtDlpDecodeError &) {
    }
    return 0;
}
