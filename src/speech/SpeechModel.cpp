/*
 * Provides the built-in catalogue of speech models and the list of languages, and derives file
 * names and download addresses from the entries. Both lists are built on first use and kept, so
 * the translator has to be installed before then for their labels to be translated. Lookups walk
 * the catalogue in order and compare ids exactly.
 */
#include "speech/SpeechModel.h"

#include "speech/SpeechConstants.h"

#include <QCoreApplication>
#include <QHashFunctions>

namespace pelko {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Subtitles", text);
}

// Entries are filled by position, so they must follow the field order of the struct. An empty {}
// leaves repository or file absent, and repositoryName() and fileName() then supply the defaults.
QList<SpeechModel> buildCatalogue()
{
    using E = SpeechModel::Engine;
    const QString moss = SpeechConstants::mossRepository();
    return {
        {QStringLiteral("tiny"), QStringLiteral("Tiny"), 77691713,
         tr("只想快速试一下。错字较多，只适合发音清楚的英语。"), 5, 1, E::Whisper, {}, {}},
        {QStringLiteral("base"), QStringLiteral("Base"), 147951465,
         tr("清晰的英语讲解、播客，几乎秒出。"), 5, 2, E::Whisper, {}, {}},
        {QStringLiteral("small"), QStringLiteral("Small"), 487601967,
         tr("日常视频够用，中文和其他语言也基本可靠。"), 4, 3, E::Whisper, {}, {}},
        {QStringLiteral("medium"), QStringLiteral("Medium"), 1533763059,
         tr("口音重、语速快的内容更准，但明显更慢。"), 2, 4, E::Whisper, {}, {}},
        {QStringLiteral("large-v3-turbo-q5_0"), tr("Large v3 Turbo（压缩版）"), 574041195,
         tr("大多数情况选它：接近最高准确度，体积小、速度快。"), 4, 4, E::Whisper, {}, {}},
        {QStringLiteral("large-v3-turbo"), QStringLiteral("Large v3 Turbo"), 1624555275,
         tr("效果与压缩版几乎一样，占用空间约 3 倍。"), 3, 4, E::Whisper, {}, {}},
        {QStringLiteral("large-v3"), QStringLiteral("Large v3"), 3095033483,
         tr("最准也最慢。适合嘈杂环境、多人对话或小语种电影。"), 1, 5, E::Whisper, {}, {}},
        {QStringLiteral("moss-q5_k_m"), tr("MOSS 0.9B（压缩版）"), 700314304,
         tr("访谈、播客、多人聊天选它：分得清谁在说话。"), 3, 4, E::Moss, moss,
         QStringLiteral("MOSS-Transcribe-Diarize-Q5_K_M.gguf")},
        {SpeechConstants::mossQ8ModelID(), QStringLiteral("MOSS 0.9B"), 986900160,
         tr("比压缩版略准，占用空间多约 40%。"), 3, 4, E::Moss, moss,
         QStringLiteral("MOSS-Transcribe-Diarize-Q8_0.gguf")},
    };
}

} // namespace

// The id "tiny" gives "ggml-tiny.bin", so changing the id of an entry without a file also changes
// what is fetched and looked for on disk.
QString SpeechModel::fileName() const
{
    return file.value_or(QStringLiteral("ggml-") + id + QStringLiteral(".bin"));
}

QString SpeechModel::repositoryName() const
{
    return repository.value_or(SpeechConstants::defaultWhisperRepository());
}

// Slashes and spaces at both ends of the endpoint are dropped so that exactly one slash joins it
// to the repository. A path inside the endpoint is kept.
std::optional<QUrl> SpeechModel::downloadURL(const QString &endpoint) const
{
    qsizetype begin = 0;
    qsizetype end = endpoint.size();
    auto strip = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char(' '); };
    while (begin < end && strip(endpoint.at(begin)))
        ++begin;
    while (end > begin && strip(endpoint.at(end - 1)))
        --end;
    const QString text = endpoint.mid(begin, end - begin) + QLatin1Char('/') + repositoryName()
        + QStringLiteral("/resolve/main/") + fileName();
    const QUrl url(text, QUrl::StrictMode);
    // A relative address is valid to QUrl, so scheme and host are tested as well. An empty
    // endpoint leaves a text that starts with a slash and fails here.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

const QList<SpeechModel> &SpeechModel::all()
{
    static const QList<SpeechModel> catalogue = buildCatalogue();
    return catalogue;
}

const SpeechModel &SpeechModel::defaultModel()
{
    // qFatal() ends the process, which is why the lambda needs no return after it. Renaming the
    // default id in only one of the two places ends up here.
    static const SpeechModel &found = [] () -> const SpeechModel & {
        for (const SpeechModel &entry : all())
            if (entry.id == SpeechConstants::defaultModelID())
                return entry;
        qFatal("speech catalogue lacks its default model");
    }();
    return found;
}

// Hands out a copy, or nothing for an unknown id.
std::optional<SpeechModel> SpeechModel::model(const QString &id)
{
    for (const SpeechModel &entry : all())
        if (entry.id == id)
            return entry;
    return std::nullopt;
}

// Searches the catalogue itself instead of calling model(), whose result is a temporary copy that
// a returned reference would outlive.
const SpeechModel &SpeechModel::modelOrDefault(const QString &id)
{
    for (const SpeechModel &entry : all())
        if (entry.id == id)
            return entry;
    return defaultModel();
}

QList<SpeechModel> SpeechModel::models(Engine engine)
{
    QList<SpeechModel> found;
    for (const SpeechModel &entry : all())
        if (entry.engine == engine)
            found.append(entry);
    return found;
}

const QList<SpeechModel::Language> &SpeechModel::languages()
{
    static const QList<Language> list = {
        {QStringLiteral("auto"), tr("自动识别")}, {QStringLiteral("en"), tr("英语")},
        {QStringLiteral("zh"), tr("中文")},       {QStringLiteral("ja"), tr("日语")},
        {QStringLiteral("ko"), tr("韩语")},       {QStringLiteral("fr"), tr("法语")},
        {QStringLiteral("de"), tr("德语")},       {QStringLiteral("es"), tr("西班牙语")},
        {QStringLiteral("ru"), tr("俄语")},       {QStringLiteral("pt"), tr("葡萄牙语")},
        {QStringLiteral("it"), tr("意大利语")},
    };
    return list;
}

// Covers the same fields as operator==, so equal models hash alike. An absent repository or file
// hashes like an empty one; equality still tells them apart.
size_t qHash(const SpeechModel &model, size_t seed)
{
    return qHashMulti(seed, model.id, model.name, model.sizeBytes, model.summary, model.speed,
                      model.accuracy, int(model.engine), model.repository.value_or(QString()),
                      model.file.value_or(QString()));
}

} // namespace pelko
