/*
 * Turns the pairing messages into JSON and back, and provides the random values, hashes and short
 * codes that go with them. Binary fields travel as padded Base64 text, and the functions that read
 * a message report a malformed field through RecordReader. The crypto functions draw on the
 * system's random source and SHA-256 and keep no state.
 */
#include "sync/PairingMessages.h"

#include "common/RecordJson.h"
#include "common/Sha256Hex.h"

#include <QCryptographicHash>
#include <QTextBoundaryFinder>

#include <cerrno>
#include <sys/random.h>

namespace pelko {

namespace {

QString base64(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }

// Standard Base64 with its padding, nothing else.
QByteArray strictBase64(const RecordReader &reader, const QString &key)
{
    const QString text = reader.string(key);
    const QByteArray latin = text.toLatin1();
    // toLatin1 replaces characters it cannot represent, so converting back and comparing reveals
    // them. The length test demands the padding.
    const bool shaped = text.size() % 4 == 0 && QString::fromLatin1(latin) == text;
    auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    // Encoding again catches spellings that are not canonical: "QR==" stands for the same byte as
    // "QQ==" but has stray low bits, so the texts differ and it is refused. fail() must not
    // return, since *decoded follows.
    if (!shaped || !decoded || base64(*decoded) != text)
        reader.fail(key, "not Base64");
    return *decoded;
}

int version(const RecordReader &reader)
{
    const qint64 value = reader.integer("version");
    // Checked while still 64 bits wide, because the cast to int would otherwise quietly change a
    // large value.
    if (value < INT_MIN || value > INT_MAX)
        reader.fail(QStringLiteral("version"), "out of range");
    return int(value);
}

} // namespace

namespace PairingJson {

QJsonObject toJson(const PairStart &message)
{
    return {{"version", message.version}, {"deviceID", RecordJson::formatUuid(message.deviceID)},
            {"deviceName", message.deviceName}, {"commitment", base64(message.commitment)}};
}

QJsonObject toJson(const PairOffer &message)
{
    return {{"version", message.version}, {"pairingID", RecordJson::formatUuid(message.pairingID)},
            {"macID", RecordJson::formatUuid(message.macID)}, {"macName", message.macName},
            {"nonce", base64(message.nonce)}};
}

QJsonObject toJson(const PairReveal &message) { return {{"nonce", base64(message.nonce)}}; }

QJsonObject toJson(const PairResult &message)
{
    QJsonObject object{{"accepted", message.accepted}};
    // A missing token leaves the key out, which pairResult reads back through optionalString.
    if (message.token)
        object.insert(QStringLiteral("token"), *message.token);
    return object;
}

PairStart pairStart(const QJsonObject &object)
{
    const RecordReader reader(object, QStringLiteral("PairStart"));
    // Braced values are evaluated from left to right, so the first bad field in this order is the
    // one reported.
    return {version(reader), reader.uuid("deviceID"), reader.string("deviceName"), strictBase64(reader, "commitment")};
}

PairOffer pairOffer(const QJsonObject &object)
{
    const RecordReader reader(object, QStringLiteral("PairOffer"));
    return {version(reader), reader.uuid("pairingID"), reader.uuid("macID"), reader.string("macName"),
            strictBase64(reader, "nonce")};
}

PairReveal pairReveal(const QJsonObject &object)
{
    const RecordReader reader(object, QStringLiteral("PairReveal"));
    return {strictBase64(reader, "nonce")};
}

PairResult pairResult(const QJsonObject &object)
{
    const RecordReader reader(object, QStringLiteral("PairResult"));
    return {reader.boolean("accepted"), reader.optionalString("token")};
}

} // namespace PairingJson

namespace PairingCrypto {

QByteArray secureRandomBytes(qsizetype count)
{
    // The buffer starts with indeterminate contents. It is returned only once every byte is
    // filled, and a failure throws instead of handing back a part.
    QByteArray bytes(count, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < count) {
        // getrandom may deliver fewer bytes than asked for, so each round requests just the
        // remainder. A call interrupted by a signal is repeated.
        const ssize_t got = getrandom(bytes.data() + filled, size_t(count - filled), 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw RandomBytesError(QStringLiteral("系统没有给出随机数，无法配对。"), QStringLiteral("random_failed"),
                                   QString::fromLocal8Bit(strerror(errno)));
        }
        filled += got;
    }
    return bytes;
}

QByteArray makeNonce() { return secureRandomBytes(32); }

QString makePairingToken()
{
    // 32 bytes become 43 characters, without the "+", "/" and "=" that would need escaping in a
    // URL.
    return QString::fromLatin1(
        secureRandomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The result is the 32 raw bytes of the digest, not hexadecimal text.
QByteArray makeCommitment(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QByteArray comparisonLabel() { return QByteArrayLiteral("pelko-pair-v1"); }

QString codeOfDigest(const QByteArray &digest)
{
    // Reads the first four bytes with the highest first, so the digest must have at least four.
    // The uchar casts stop a byte above 127 from being sign-extended where char is signed.
    const quint32 value = (quint32(uchar(digest.at(0))) << 24) | (quint32(uchar(digest.at(1))) << 16) |
                          (quint32(uchar(digest.at(2))) << 8) | quint32(uchar(digest.at(3)));
    // Keeps the last four decimal digits, padded with zeros: bytes 00 01 00 00 are 65536 and give
    // "5536", while 00 00 00 2A gives "0042".
    return QStringLiteral("%1").arg(value % 10000u, 4, 10, QLatin1Char('0'));
}

QString comparisonCode(const QByteArray &a, const QByteArray &b, const QByteArray &c, const QUuid &d, const QUuid &e)
{
    // The label, the order of the parts and the text form of the UUIDs all enter the hash. Two
    // sides get the same code only if they agree on each, so a change here must be made on both.
    QByteArray buffer = comparisonLabel();
    buffer += a;
    buffer += b;
    buffer += c;
    buffer += RecordJson::formatUuid(d).toUtf8();
    buffer += RecordJson::formatUuid(e).toUtf8();
    return codeOfDigest(QCryptographicHash::hash(buffer, QCryptographicHash::Sha256));
}

QString formatComparisonCode(const QString &code)
{
    QStringList characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, code);
    qsizetype start = 0;
    // The finder starts at position 0 and moves to the end of each character, so no empty piece
    // comes first: "0042" becomes "0 0 4 2". Empty text stays empty.
    while (finder.toNextBoundary() >= 0) {
        characters << code.mid(start, finder.position() - start);
        start = finder.position();
    }
    return characters.join(QLatin1Char(' '));
}

// The qualified name is needed: a plain sha256Hex would find this function and call itself.
QString sha256Hex(const QString &text) { return pelko::sha256Hex(text); }

} // namespace PairingCrypto

} // namespace pelko
