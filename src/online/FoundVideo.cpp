/*
 * Turns the JSON a yt-dlp probe prints into the videos found on a page, and a found video back
 * into JSON. decodeProbe first has readInfo check the whole tree, nested entries included, and
 * only then builds records, so a malformed entry fails the probe instead of shortening its result.
 * Field errors are raised as RecordJsonError and leave as YtDlpDecodeError. Each record takes its
 * address, its thumbnail and its generic mark from separate rules, and the address also serves to
 * drop duplicates.
 */
#include "online/FoundVideo.h"

#include "online/YtDlpDecodeError.h"
#include "common/RecordJson.h"

#include <QJsonArray>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace pelko {

namespace {

struct Info {
    std::optional<QString> url;
    std::optional<QString> title;
    std::optional<double> duration;
    std::optional<QJsonArray> entries;
    std::optional<QString> thumbnail;
    std::optional<QString> webpageURL;
    std::optional<QString> extractorKey;
};

// QJsonValue::toObject() gives an empty object for a value of another type, so without this check
// a stray string or number in a list would pass as an entry with no fields.
QJsonObject requireObject(const QJsonValue &value, const char *what)
{
    if (!value.isObject())
        throw YtDlpDecodeError(QStringLiteral("%1 is not an object").arg(QLatin1String(what)));
    return value.toObject();
}

// Reads every listed key, so that a malformed one fails the whole decode.
Info readInfo(const QJsonObject &object)
{
    try {
        const RecordReader reader(object, QStringLiteral("info"));
        Info info;
        info.url = reader.optionalString(QStringLiteral("url"));
        info.title = reader.optionalString(QStringLiteral("title"));
        info.duration = reader.optionalNumber(QStringLiteral("duration"));
        info.entries = reader.optionalArray(QStringLiteral("entries"));
        info.thumbnail = reader.optionalString(QStringLiteral("thumbnail"));
        // Called only for what it throws: the result is dropped, but a malformed "thumbnails" list
        // must fail the decode here as well.
        FoundVideo::bestThumbnail(object);
        info.webpageURL = reader.optionalString(QStringLiteral("webpage_url"));
        info.extractorKey = reader.optionalString(QStringLiteral("extractor_key"));
        if (info.entries) {
            // Recurses to every depth, although decodeProbe builds records from the first level
            // only.
            for (const QJsonValue &entry : *info.entries)
                readInfo(requireObject(entry, "entry"));
        }
        return info;
    } catch (const RecordJsonError &error) {
        throw YtDlpDecodeError(error.detail());
    }
}

// yt-dlp's generic extractor, and its reading of a page's own <video> and <audio> elements.
bool isGenericExtractor(const std::optional<QString> &key)
{
    return key == QStringLiteral("Generic") || key == QStringLiteral("HTML5MediaEmbed");
}

// The fragment is ignored, so "/v#t=5" and "/v" are the same page, while a differing query makes
// another page. An address that QUrl finds invalid matches nothing, not even itself.
bool isSamePage(const QString &address, const QString &page)
{
    const QUrl a(address), b(page);
    return a.isValid() && b.isValid() && a.adjusted(QUrl::RemoveFragment) == b.adjusted(QUrl::RemoveFragment);
}

} // namespace

std::optional<QString> FoundVideo::bestThumbnail(const QJsonObject &info)
{
    struct Thumbnail {
        QString url;
        std::optional<qint64> width;
    };
    QList<Thumbnail> thumbnails;
    std::optional<QString> thumbnail;
    try {
        const RecordReader reader(info, QStringLiteral("info"));
        thumbnail = reader.optionalString(QStringLiteral("thumbnail"));
        if (const std::optional<QJsonArray> list = reader.optionalArray(QStringLiteral("thumbnails"))) {
            for (const QJsonValue &value : *list) {
                const RecordReader item(requireObject(value, "thumbnail"), QStringLiteral("thumbnails"));
                thumbnails.append({item.string(QStringLiteral("url")), item.optionalInteger(QStringLiteral("width"))});
            }
        }
    } catch (const RecordJsonError &error) {
        throw YtDlpDecodeError(error.detail());
    }

    QList<Thumbnail> sized;
    // The sort and the loop below dereference width, so entries without one have to be left out
    // first.
    std::copy_if(thumbnails.begin(), thumbnails.end(), std::back_inserter(sized), [](const Thumbnail &t) { return t.width.has_value(); });
    // Widths 1280, 168 and 480 sort to 168, 480, 1280 and the loop picks 480; with only 120 and
    // 168 none reaches 320 and the last, 168, is taken. The stable sort keeps entries of equal
    // width in their listed order.
    std::stable_sort(sized.begin(), sized.end(), [](const Thumbnail &a, const Thumbnail &b) { return *a.width < *b.width; });
    if (!sized.isEmpty()) {
        for (const Thumbnail &t : sized) {
            if (*t.width >= 320)
                return t.url;
        }
        return sized.last().url;
    }
    if (thumbnail)
        return thumbnail;
    if (!thumbnails.isEmpty())
        return thumbnails.last().url;
    return std::nullopt;
}

QList<FoundVideo> FoundVideo::decodeProbe(const QByteArray &output, const QString &pageURL)
{
    const QJsonObject object = parseYtDlpObject(output);
    const Info info = readInfo(object);
    QList<FoundVideo> found;
    if (info.entries) {
        QSet<QString> taken;
        for (const QJsonValue &value : *info.entries) {
            // Needs no type check: readInfo on the whole object has already rejected entries that
            // are not objects.
            const QJsonObject entryObject = value.toObject();
            const Info entry = readInfo(entryObject);
            std::optional<QString> url = entry.webpageURL ? entry.webpageURL : entry.url;
            // An entry that carries the page's own address is one medium of the page, read
            // generically: it stands by the medium's address, one entry per medium.
            const bool ofThePage = url && isSamePage(*url, pageURL);
            // Without this step two media of one page would both carry the page's address, and the
            // second would be dropped as a duplicate below. If the entry has no other address, it
            // keeps the page's.
            if (ofThePage && entry.url && !isSamePage(*entry.url, pageURL))
                url = entry.url;
            if (!url || taken.contains(*url))
                continue;
            taken.insert(*url);
            // ofThePage was settled before url could change to the medium's address, so such an
            // entry is still marked generic.
            found.append({*url, entry.title, entry.duration, bestThumbnail(entryObject), std::nullopt,
                          ofThePage || isGenericExtractor(entry.extractorKey)});
        }
        // An empty "entries" array gives an empty list; the page itself stands in only when the
        // key is absent.
        return found;
    }
    // The probed address is the last resort, so a page without entries gives one record even when
    // yt-dlp names no address.
    const QString url = info.webpageURL ? *info.webpageURL : info.url ? *info.url : pageURL;
    found.append({url, info.title, info.duration, bestThumbnail(object), std::nullopt, isGenericExtractor(info.extractorKey)});
    return found;
}

// "url" and "isGeneric" are written in every case; an optional field without a value leaves its
// key out rather than writing null.
QJsonObject FoundVideo::toJson() const
{
    QJsonObject object{{QStringLiteral("url"), url}, {QStringLiteral("isGeneric"), isGeneric}};
    if (title)
        object.insert(QStringLiteral("title"), *title);
    if (duration)
        object.insert(QStringLiteral("duration"), *duration);
    if (thumbnail)
        object.insert(QStringLiteral("thumbnail"), *thumbnail);
    if (referer)
        object.insert(QStringLiteral("referer"), *referer);
    return object;
}

} // namespace pelko
