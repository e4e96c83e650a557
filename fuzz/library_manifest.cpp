/*
 * Checks that a library manifest read from arbitrary bytes can be written and read back without
 * change. Refusing the input, or refusing to write it, is a valid end.
 */
#include "FuzzSupport.h"

#include "library/LibraryManifest.h"
#include "common/RecordJson.h"

using namespace pelko;

QList<QByteArray> fuzz::seeds()
{
    LibraryManifest plain = LibraryManifest::fresh();
    LibraryManifest styled = plain;
    styled.setStyle(SubtitleStyle::forPreset(SubtitleStyle::Preset::Boxed));
    return {plain.encode(), styled.encode()};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    LibraryManifest manifest;
    try {
        manifest = LibraryManifest::decode(fuzz::bytes(data, size));
    } catch (const RecordJsonError &) {
        return 0;
    }
    manifest.style();
    QByteArray encoded;
    try {
        encoded = manifest.encode();
    } catch (const RecordJsonError &) {
        return 0;
    }
    // As with film records, a lone surrogate may change once on the first write.
    const LibraryManifest written = LibraryManifest::decode(encoded);
    // Both decodes stand outside any try block: a manifest that was just written must be readable,
    // and an exception here stops the run.
    FUZZ_CHECK(LibraryManifest::decode(written.encode()) == written);
    return 0;
}
