#pragma once

#include <QCryptographicHash>
#include <QFile>
#include <QString>

namespace pelko {

// The SHA-256 digest of the text's UTF-8 bytes as 64 lower-case hexadecimal digits: the
// signature of model lists and the key of translated lines.
inline QString sha256Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The digest of a file's bytes, read in pieces; empty when the file cannot be read. Checks of
// downloaded releases compare it with a published or pinned digest.
inline QString sha256HexOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace pelko
