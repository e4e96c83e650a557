/*
 * Parses arbitrary bytes as a Whisper model header and checks the sizes of any header that is
 * accepted.
 */
#include "FuzzSupport.h"

#include "speech/WhisperModelHeader.h"

#include <cstring>

using namespace pelko;

QList<QByteArray> fuzz::seeds()
{
    QByteArray tiny;
    auto put = [&tiny](int32_t value) { tiny.append(reinterpret_cast<const char *>(&value), 4); };
    put(0x67676d6c);
    for (int32_t value : {51865, 1500, 384, 6, 4, 448, 384, 6, 4, 80, 1})
        put(value);
    put(80);
    put(1);
    tiny.append(QByteArray(80 * 4, '\0'));
    put(2);
    put(1);
    tiny.append('a');
    put(3);
    tiny.append("bcd");
    // The 14 integers before the zero bytes take 56 bytes, so the cut at 60 keeps just four of the
    // 320 zeros.
    return {tiny, tiny.left(60), QByteArrayLiteral("lmgg")};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<WhisperModelHeader> header = WhisperModelHeader::parse(data, qint64(size));
    if (!header)
        return 0;
    FUZZ_CHECK(size >= 4 * 15);
    FUZZ_CHECK(header->vocabularySize > 0 && header->audioHeads > 0 && header->textHeads > 0);
    // The check above comes first because zero audioHeads would make this remainder undefined.
    FUZZ_CHECK(header->audioState % header->audioHeads == 0);
    if (const std::optional<int> preset = header->alignmentHeadsPreset())
        FUZZ_CHECK(*preset >= 3 && *preset <= 14);
    return 0;
}
