/*
 * Translates the sync protocol between C++ values and what travels over HTTP: JSON bodies, a
 * header word and request paths. The JSON writers nest, a library index holding items that hold
 * files and perhaps a video, and the readers take the objects apart in the same nesting, so a key
 * changed on one side has to change on the other. The path builders escape what components later
 * splits and decodes, and safeComponents adds checks on the decoded result. No state is kept
 * between calls.
 */
#include "sync/SyncWire.h"

#include "common/RecordJson.h"

#include <QJsonArray>
#include <QStringDecoder>
#include <QUrl>

namespace pelko {

namespace {

QString upperID(const QUuid &id) { return RecordJson::formatUuid(id); }

// A percent-encoded piece, or none when an escape is broken or the bytes are not UTF-8.
std::optional<QString> percentDecoded(const QString &piece)
{
    // Characters sent unescaped join as their own UTF-8 bytes, so the piece is checked as one byte
    // string: "caf%C3%A9" gives 63 61 66 C3 A9 and decodes to "café".
    const QByteArray raw = piece.toUtf8();
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            bytes += raw[i];
            continue;
        }
        // Both hex digits must lie inside the piece, so "%4" and "%zz" end here. The cast matters
        // because isxdigit is undefined for a negative char.
        if (i + 2 >= raw.size() || !isxdigit(uchar(raw[i + 1])) || !isxdigit(uchar(raw[i + 2])))
            return std::nullopt;
        bytes += char(QByteArray::fromHex(raw.mid(i + 1, 2)).at(0));
        i += 2;
    }
    // Stateless makes a sequence cut off at the end an error instead of something held for a next
    // call. The conversion runs when the result is assigned to a QString, so hasError has to be
    // asked after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString SyncVideoUses::text(SyncVideoUse use)
{
    return use == SyncVideoUse::Download ? QStringLiteral("download") : QStringLiteral("stream");
}

std::optional<SyncVideoUse> SyncVideoUses::fromText(const QString &text)
{
    if (text == QLatin1String("download"))
        return SyncVideoUse::Download;
    if (text == QLatin1String("stream"))
        return SyncVideoUse::Stream;
    return std::nullopt;
}

namespace SyncJson {

// These words have to match the ones syncVideo compares with.
QString kindText(SyncVideo::Kind kind)
{
    switch (kind) {
    case SyncVideo::Kind::Video: return QStringLiteral("video");
    case SyncVideo::Kind::Audio: return QStringLiteral("audio");
    case SyncVideo::Kind::Online: return QStringLiteral("online");
    }
    return {};
}

QJsonObject toJson(const SyncFile &file)
{
    return {{"name", file.name}, {"size", file.size}, {"etag", file.etag}};
}

QJsonObject toJson(const SyncVideo &video)
{
    return {{"size", video.size}, {"kind", kindText(video.kind)}, {"etag", video.etag}};
}

QJsonObject toJson(const ItemSummary &item)
{
    // An item without files still gets an empty array, since itemSummary asks for the key.
    QJsonArray files;
    for (const SyncFile &file : item.files)
        files.append(toJson(file));
    QJsonObject object{{"record", item.record.toJson()}, {"etag", item.etag}, {"files", files}};
    if (item.video)
        object.insert(QStringLiteral("video"), toJson(*item.video));
    return object;
}

QJsonObject toJson(const LibraryIndex &index)
{
    QJsonArray items;
    for (const ItemSummary &item : index.items)
        items.append(toJson(item));
    return {{"id", upperID(index.id)}, {"name", index.name}, {"revision", index.revision}, {"items", items}};
}

QJsonObject toJson(const PlaybackUpdate &update)
{
    return {{"position", update.position}, {"playedAt", RecordJson::formatDate(update.playedAt)}};
}

SyncFile syncFile(const QJsonObject &object)
{
    const RecordReader reader(object, QStringLiteral("SyncFile"));
    // The values fill SyncFile by position, and name and etag are both strings, so swapping those
    // two fields in the struct would mix them up without a compile error.
    return {reader.string("name"), reader.integer("size"), reader.string("etag")};
}

SyncVideo syncVideo(const QJsonObject &object)
{
    const RecordReader reader(object, QStringLiteral("SyncVideo"));
    SyncVideo video;
    video.size = reader.integer("size");
    const QString kind = reader.string("kind");
    if (kind == QLatin1String("video"))
        video.kind = SyncVideo::Kind::Video;
    else if (kind == QLatin1String("audio"))
        video.kind = SyncVideo::Kind::Audio;
    else if (kind == QLatin1String("online"))
        video.kind = SyncVideo::Kind::Online;
    else
        reader.fail(QStringLiteral("kind"), "not a video kind");
    video.etag = reader.string("etag");
    return video;
}

ItemSummary itemSummary(const QJsonObject &object)
{
    const RecordReader reader(object, QStringLiteral("ItemSummary"));
    ItemSummary item;
    item.record = MediaItemRecord::fromJson(reader.subobject("record"));
    item.etag = reader.string("etag");
    for (const QJsonValue &file : reader.array("files")) {
        // toObject turns a non-object into an empty object, so without this check a stray number
        // would be reported as a missing key.
        if (!file.isObject())
            reader.fail(QStringLiteral("files"), "not a list of objects");
        item.files.append(syncFile(file.toObject()));
    }
    if (const auto video = reader.optionalSubobject("video"))
        item.video = syncVideo(*video);
    return item;
}

LibraryIndex libraryIndex(const QJsonObject &object)
{
    const RecordReader reader(object, QStringLiteral("LibraryIndex"));
    LibraryIndex index;
    index.id = reader.uuid("id");
    index.name = reader.string("name");
    index.revision = reader.string("revision");
    for (const QJsonValue &item : reader.array("items")) {
        if (!item.isObject())
            reader.fail(QStringLiteral("items"), "not a list of objects");
        index.items.append(itemSummary(item.toObject()));
    }
    return index;
}

PlaybackUpdate playbackUpdate(const QJsonObject &object)
{
    const RecordReader reader(object, QStringLiteral("PlaybackUpdate"));
    return {reader.number("position"), reader.date("playedAt")};
}

} // namespace SyncJson

namespace SyncPath {

// The suffix goes in as it is, so it must bring its own slash and already be escaped.
QString itemPath(const QUuid &id, const QString &suffix)
{
    return QStringLiteral("/v1/items/") + upperID(id) + suffix;
}

QString cover(const QUuid &id) { return itemPath(id, QStringLiteral("/cover")); }
QString video(const QUuid &id) { return itemPath(id, QStringLiteral("/video")); }
QString playback(const QUuid &id) { return itemPath(id, QStringLiteral("/playback")); }

QString file(const QUuid &id, const QString &fileName)
{
    // Letters, digits and "-._~" stay as they are in any encoding; these stay too.
    static const QByteArray kept = "!$&'()*+,;=:@";
    // "%" is not among the kept characters, so it is escaped too and one decoding gives the name
    // back: "50% off" becomes "50%25%20off".
    return QStringLiteral("/v1/items/") + upperID(id) + QStringLiteral("/files/") +
           QString::fromLatin1(QUrl::toPercentEncoding(fileName, kept));
}

QStringList components(const QString &target)
{
    const QStringList cut = target.split(QLatin1Char('?'), Qt::SkipEmptyParts);
    // At most one cut counts: the path is what stands before the first question mark, or,
    // when the target begins with one, the first piece after it.
    const QString path = cut.isEmpty() ? target : cut.first();
    QStringList components;
    // Splitting comes before decoding, so "%2F" stays inside its component instead of making a new
    // one: "/a%2Fb/c" gives "a/b" and "c".
    for (const QString &piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        components.append(percentDecoded(piece).value_or(piece));
    return components;
}

std::optional<QStringList> safeComponents(const QString &target)
{
    // The checks run on decoded text, so "%2E%2E" is refused just as ".." is. One bad component
    // refuses the whole target, while an empty list still counts as a value.
    const QStringList decoded = components(target);
    for (const QString &component : decoded) {
        if (component == QLatin1String(".") || component == QLatin1String("..") ||
            component.contains(QLatin1Char('/')) || component.contains(QChar(u'\0')))
            return std::nullopt;
    }
    return decoded;
}

} // namespace SyncPath

QString SyncPairPath::pairing(const QUuid &pairingID)
{
    return QStringLiteral("/v1/pair/") + upperID(pairingID);
}

} // namespace pelko
