/*
 * Turns subtitle jobs into small JSON files and back. note() filters a job, encodes it and writes
 * its file, forget() deletes that file, and records() reads the folder, decodes each file and
 * sorts what is left by modification time. Nothing is cached: the folder is the only state, so
 * each call sees what is on disk. stepJson and stepFrom must agree on key names and on which
 * fields are required, since a step that cannot be read back makes decode() reject its whole
 * record.
 */
#include "pipeline/UnfinishedSubtitleWork.h"

#include "common/AtomicWrite.h"
#include "common/Logging.h"
#include "common/RawValue.h"
#include "pipeline/PipelineJob.h"
#include "platform/OwnFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace pelko {
namespace {

// An unset value leaves its key out, so reading gives "unset" again and the setting in force at
// that time applies.
void insertIfPresent(QJsonObject &object, const char *key, const std::optional<QString> &value)
{
    if (value)
        object.insert(QLatin1String(key), *value);
}

// An explicit false is written, which keeps it apart from a choice that was never made.
void insertIfPresent(QJsonObject &object, const char *key, const std::optional<bool> &value)
{
    if (value)
        object.insert(QLatin1String(key), *value);
}

// A value of the wrong type reads as absent, so a damaged optional field does not cost the record.
std::optional<QString> optionalString(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<bool> optionalBool(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

// Any other kind of step gives an empty object, which stepFrom refuses; note() keeps such jobs out
// beforehand. options.fresh is not written, as stepFrom sets it itself.
QJsonObject stepJson(const PipelineStep &step)
{
    QJsonObject object;
    if (const auto *transcribe = stepAs<steps::Transcribe>(step)) {
        object.insert(QStringLiteral("kind"), QStringLiteral("transcribe"));
        object.insert(QStringLiteral("spokenLanguage"), transcribe->spokenLanguage);
        insertIfPresent(object, "model", transcribe->model);
        insertIfPresent(object, "smartLineBreaks", transcribe->smartLineBreaks);
    } else if (const auto *translate = stepAs<steps::Translate>(step)) {
        object.insert(QStringLiteral("kind"), QStringLiteral("translate"));
        object.insert(QStringLiteral("language"), translate->language);
        object.insert(QStringLiteral("provider"), rawValue(translate->provider));
        insertIfPresent(object, "fullContext", translate->options.fullContext);
        insertIfPresent(object, "model", translate->options.model);
        insertIfPresent(object, "variant", translate->options.variant);
    }
    return object;
}

std::optional<PipelineStep> stepFrom(const QJsonObject &object)
{
    const QString kind = object.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("transcribe")) {
        const QJsonValue spoken = object.value(QStringLiteral("spokenLanguage"));
        // Must be present as a string, though an empty one is accepted. Model and line breaks may
        // be missing.
        if (!spoken.isString())
            return std::nullopt;
        return steps::Transcribe{spoken.toString(), optionalString(object, "model"), optionalBool(object, "smartLineBreaks")};
    }
    if (kind == QLatin1String("translate")) {
        const std::optional<QString> language = optionalString(object, "language");
        const auto provider = parseRaw<LLMProviderID>(object.value(QStringLiteral("provider")).toString());
        // Language and provider have no fallback: without either, or with a provider name this
        // build cannot parse, the step is refused.
        if (!language || language->isEmpty() || !provider)
            return std::nullopt;
        TranslateOptions options;
        options.fullContext = optionalBool(object, "fullContext");
        options.model = optionalString(object, "model");
        options.variant = optionalString(object, "variant");
        // Resumed, a translation takes the lines it had finished from the translation cache.
        options.fresh = false;
        return steps::Translate{*language, *provider, options};
    }
    return std::nullopt;
}

} // namespace

UnfinishedSubtitleWork::UnfinishedSubtitleWork(QString folder) : m_folder(std::move(folder)) {}

// The film is required because note() dereferences mediaID(). The empty list is ruled out
// separately, since all_of is true for no steps at all.
bool UnfinishedSubtitleWork::isSubtitleWork(const PipelineJob &job)
{
    return job.mediaID() && !job.steps().isEmpty()
           && std::ranges::all_of(job.steps(), [](const PipelineStep &step) {
                  return stepAs<steps::Transcribe>(step) || stepAs<steps::Translate>(step);
              });
}

// The name depends on the job ID alone, so noting a job again replaces its file and forget() finds
// it without reading anything.
QString UnfinishedSubtitleWork::pathOf(const QUuid &jobID) const
{
    return m_folder + QLatin1Char('/') + jobID.toString(QUuid::WithoutBraces) + QStringLiteral(".json");
}

void UnfinishedSubtitleWork::note(const PipelineJob &job)
{
    if (!isSubtitleWork(job))
        return;
    try {
        QDir().mkpath(m_folder);
        writeFileAtomically(pathOf(job.id()), encode({job.id(), *job.mediaID(), job.title(), job.steps()}));
    } catch (const std::exception &error) {
        // The work runs on; only its return after a crash is lost.
        qCWarning(lcPipeline).noquote() << "cannot keep a record of unfinished subtitle work:" << errorDetail(error);
    }
}

void UnfinishedSubtitleWork::forget(const QUuid &jobID)
{
    // Removing a file that is not there just returns false, so a job that was never noted can be
    // passed too.
    QFile::remove(pathOf(jobID));
}

QList<UnfinishedSubtitleWork::Record> UnfinishedSubtitleWork::records(const std::function<bool(const QUuid &)> &hasFilm) const
{
    QList<std::pair<QDateTime, Record>> found;
    const QDir folder(m_folder);
    // A folder that does not exist yet lists no files, which gives an empty result.
    for (const QFileInfo &file : folder.entryInfoList({QStringLiteral("*.json")}, QDir::Files)) {
        const OwnFiles::ReadResult read = OwnFiles::readRegularFile(file.absoluteFilePath());
        if (!read.bytes)
            continue;
        std::optional<Record> record = decode(*read.bytes);
        if (record && hasFilm(record->mediaID))
            found.append({file.lastModified(), std::move(*record)});
    }
    // Only the times are compared, as Record has no order. Files with equal times keep the
    // directory listing's order.
    std::ranges::stable_sort(found, {}, &std::pair<QDateTime, Record>::first);
    QList<Record> records;
    for (auto &[when, record] : found)
        records.append(std::move(record));
    return records;
}

QByteArray UnfinishedSubtitleWork::encode(const Record &record)
{
    QJsonArray steps;
    for (const PipelineStep &step : record.steps)
        steps.append(stepJson(step));
    // Both IDs are written without braces.
    return QJsonDocument(QJsonObject{{"job", record.jobID.toString(QUuid::WithoutBraces)},
                                     {"film", record.mediaID.toString(QUuid::WithoutBraces)},
                                     {"title", record.title},
                                     {"steps", steps}})
        .toJson(QJsonDocument::Compact);
}

std::optional<UnfinishedSubtitleWork::Record> UnfinishedSubtitleWork::decode(const QByteArray &bytes)
{
    // Bytes that are not valid JSON give an empty object, so both IDs come out null and the record
    // is refused below. A missing title merely becomes empty.
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    Record record;
    record.jobID = QUuid::fromString(object.value(QStringLiteral("job")).toString());
    record.mediaID = QUuid::fromString(object.value(QStringLiteral("film")).toString());
    record.title = object.value(QStringLiteral("title")).toString();
    if (record.jobID.isNull() || record.mediaID.isNull())
        return std::nullopt;
    for (const QJsonValue &step : object.value(QStringLiteral("steps")).toArray()) {
        std::optional<PipelineStep> decoded = stepFrom(step.toObject());
        // One bad step drops the whole record. Skipping just that step would bring back a
        // different job, such as a translation without the recognition it builds on.
        if (!decoded)
            return std::nullopt;
        record.steps.append(std::move(*decoded));
    }
    if (record.steps.isEmpty())
        return std::nullopt;
    return record;
}

} // namespace pelko
