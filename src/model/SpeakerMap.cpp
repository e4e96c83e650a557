/*
 * Records who speaks when in a film, and answers which speaker a cue belongs to. fromCues builds
 * the turns in order of start, save and load carry them through toJson and fromJson, and speaker()
 * finds a turn by binary search. That search depends on the turns being ascending by start;
 * fromJson keeps the stored order and does not sort again. Names sit in a separate map keyed by
 * the speaker number as text, so a turn holds just the number.
 */
#include "model/SpeakerMap.h"

#include "model/HashSupport.h"
#include "common/RecordJson.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <sys/stat.h>
#include <cmath>

namespace pelko {

SpeakerMap SpeakerMap::fromCues(const QList<SubtitleCue> &cues, const QList<qint64> &speakers)
{
    SpeakerMap map;
    const qsizetype count = std::min(cues.size(), speakers.size());
    map.turns.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        map.turns.append({cues.at(i).start, cues.at(i).end, speakers.at(i)});
    // Stable, so turns with the same start keep their cue order, and speaker() then picks the last
    // of them.
    std::stable_sort(map.turns.begin(), map.turns.end(), [](const Turn &a, const Turn &b) { return a.start < b.start; });
    return map;
}

QString SpeakerMap::filePath(const QString &folder) { return QDir(folder).filePath(fileName()); }

std::optional<SpeakerMap> SpeakerMap::load(const QString &folder)
{
    QFile file(filePath(folder));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A damaged file ends up the same as a missing one: the caller gets no map and cannot tell
    // which it was.
    try {
        return fromJson(RecordJson::decodeObject(file.readAll()));
    } catch (const AppError &) {
        return std::nullopt;
    }
}

void SpeakerMap::save(const QString &folder) const
{
    // Encoding comes before any file access, so a time that cannot be stored throws while the old
    // file is still untouched.
    const QByteArray bytes = RecordJson::encode(toJson());
    // Never through a link out of the film folder: QSaveFile would write the link's target.
    struct stat info {};
    // lstat looks at the link itself where stat would follow it. When it fails, as it does before
    // the first save, the write goes ahead.
    if (::lstat(QFile::encodeName(filePath(folder)).constData(), &info) == 0 && S_ISLNK(info.st_mode))
        throw SpeakerMapError(QStringLiteral("无法保存说话人信息"), QStringLiteral("speakers_write"),
                              QStringLiteral("refusing to write through a symbolic link"));
    QSaveFile file(filePath(folder));
    // QSaveFile writes to a temporary file and puts it in place on commit, so a short write or a
    // failed commit leaves the previous file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw SpeakerMapError(QStringLiteral("无法保存说话人信息"), QStringLiteral("speakers_write"), file.errorString());
}

void SpeakerMap::remove(const QString &folder) { QFile::remove(filePath(folder)); }

qint64 SpeakerMap::speakerCount() const
{
    // Counts distinct numbers, not turns: speakers 1, 2, 1 give 2.
    QSet<qint64> speakers;
    for (const Turn &turn : turns)
        speakers.insert(turn.speaker);
    return speakers.size();
}

std::optional<qint64> SpeakerMap::speaker(double start, double end) const
{
    // With turns 0–2 (speaker 1) and 2–5 (speaker 2), a cue of 1.5–3.5 has its middle at 2.5 and
    // gets speaker 2, although it began in the first turn.
    const double middle = (start + end) * 0.5;
    if (turns.isEmpty() || std::isnan(middle))
        return std::nullopt;
    // Finds the first turn that starts after the middle, so the one before it is the last to start
    // at or before it. If that is already the first turn, there is nothing to step back to.
    const auto after = std::upper_bound(turns.cbegin(), turns.cend(), middle,
                                        [](double m, const Turn &turn) { return m < turn.start; });
    if (after == turns.cbegin())
        return std::nullopt;
    const Turn &turn = *(after - 1);
    // Just this one turn is tested. With turns 0–10 and 2–3, a middle of 5 gives no speaker,
    // because the later turn has ended and the earlier one is not looked at.
    if (middle <= turn.end)
        return turn.speaker;
    return std::nullopt;
}

std::optional<QString> SpeakerMap::customName(qint64 speaker) const
{
    // A missing entry and an empty name both read as no custom name, so name() shows the default
    // for either.
    const QString name = names.value(QString::number(speaker));
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QString SpeakerMap::defaultName(qint64 speaker)
{
    // The table key carries "%lld"; Qt's translations take "%1".
    return QCoreApplication::translate("Subtitles", "说话人 %1").arg(speaker);
}

QString SpeakerMap::name(qint64 speaker) const { return customName(speaker).value_or(defaultName(speaker)); }

QJsonObject SpeakerMap::toJson() const
{
    QJsonArray turnArray;
    for (const Turn &turn : turns) {
        // JSON has no form for NaN or infinity, so one such time stops the whole encoding.
        if (!std::isfinite(turn.start) || !std::isfinite(turn.end))
            throw RecordJsonError(QStringLiteral("说话人时间无效，无法保存"), QStringLiteral("encode"),
                                  QStringLiteral("speaker turn time is not finite"));
        turnArray.append(QJsonObject{{QStringLiteral("start"), turn.start},
                                     {QStringLiteral("end"), turn.end},
                                     {QStringLiteral("speaker"), turn.speaker}});
    }
    QJsonObject nameObject;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        nameObject.insert(it.key(), it.value());
    return QJsonObject{{QStringLiteral("turns"), turnArray}, {QStringLiteral("names"), nameObject}};
}

SpeakerMap SpeakerMap::fromJson(const QJsonObject &object)
{
    const RecordReader reader(object, QStringLiteral("speakers"));
    SpeakerMap map;
    // One turn of the wrong kind rejects the whole record, and names below are treated the same
    // way; no partial map is returned.
    for (const QJsonValue &value : reader.array(QStringLiteral("turns"))) {
        if (!value.isObject())
            reader.fail(QStringLiteral("turns"), "turn is not an object");
        const RecordReader turn(value.toObject(), QStringLiteral("turns"));
        map.turns.append({turn.number(QStringLiteral("start")), turn.number(QStringLiteral("end")),
                          turn.integer(QStringLiteral("speaker"))});
    }
    const QJsonObject nameObject = reader.subobject(QStringLiteral("names"));
    for (auto it = nameObject.begin(); it != nameObject.end(); ++it) {
        if (!it.value().isString())
            reader.fail(QStringLiteral("names"), "name is not a string");
        map.names.insert(it.key(), it.value().toString());
    }
    return map;
}

size_t qHash(const SpeakerMap::Turn &turn, size_t seed) { return qHashMulti(seed, turn.start, turn.end, turn.speaker); }

size_t qHash(const SpeakerMap &map, size_t seed)
{
    // Each step feeds the hash so far into the next, so the order of turns counts, as it does for
    // ==. QMap iterates in key order, so the order in which names were inserted makes no
    // difference.
    size_t hash = seed;
    for (const auto &turn : map.turns)
        hash = qHashMulti(hash, qHash(turn));
    for (auto it = map.names.cbegin(); it != map.names.cend(); ++it)
        hash = qHashMulti(hash, it.key(), it.value());
    return hash;
}

} // namespace pelko
