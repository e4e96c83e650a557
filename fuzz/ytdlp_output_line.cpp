/*
 * Splits arbitrary text into lines and parses each as yt-dlp output; whatever the line, the event
 * must have a kind with a name.
 */
#include "FuzzSupport.h"

#include "online/YtDlpOutputParser.h"

using namespace pelko;

QList<QByteArray> fuzz::seeds()
{
    return {QByteArrayLiteral("[pelko] {\"status\":\"downloading\",\"downloaded_bytes\":1024,\"total_bytes\":4096,"
                              "\"speed\":512.5,\"eta\":6}\n[pelko] {\"status\":\"finished\","
                              "\"total_bytes_estimate\":1e30}\n"),
            QByteArrayLiteral("[pelko-format] 137+140\n[pelko-file] /tmp/视频.mp4\nERROR: [generic] Unable to download\n"
                              "[download]  12.5% of 10.00MiB\n")};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The split keeps empty parts, so "a\n" gives the parser both "a" and an empty line.
    for (const QString &line : fuzz::text(data, size).split(QLatin1Char('\n'))) {
        const YtDlpEvent event = YtDlpOutputParser::parse(line);
        FUZZ_CHECK(!YtDlpOutputParser::kindName(event.kind).isEmpty());
    }
    return 0;
}
