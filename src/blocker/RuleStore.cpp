/*
 * Keeps each rule list as two files in one folder: the JSON, which decides, and a built form
 * derived from it. A look-up opens the JSON first, offers its bytes to the built form as proof of
 * a match, and parses only when that is refused. Compiling parses before it writes, so a rejected
 * list leaves the stored files as they were. Both coroutines work out their paths before the
 * worker starts, so the worker's code holds copies and never touches the store object.
 */
#include "blocker/RuleStore.h"

#include "async/MainThread.h"
#include "blocker/StoredRuleFile.h"
#include "blocker/RuleJson.h"
#include "blocker/RuleSetFile.h"
#include "common/AtomicWrite.h"
#include "platform/AppDirectories.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

namespace pelko {

Q_LOGGING_CATEGORY(lcRuleStore, "pelko.blocker.store")

namespace {

// Identifiers come from our own code, but a name with a path separator must never leave the folder.
bool isSafeIdentifier(const QString &identifier)
{
    // "ads" passes; "../ads" and ".ads" do not, and an empty name would otherwise become the file
    // ".json".
    return !identifier.isEmpty() && !identifier.contains(QLatin1Char('/')) && !identifier.startsWith(QLatin1Char('.'));
}

// The built list beside its JSON, so that a start loads it without parsing and indexing again.
// Failing to store it costs only speed.
void storeBuilt(const QString &path, const RuleSet &set, const QByteArray &json)
{
    try {
        StoredRuleFile::clearUnlessRegular(path);
        // The JSON goes in too, because decode() later compares its size and hash and refuses a
        // built form made from other rules.
        writeFileAtomically(path, RuleSetFile::encode(set, json));
    } catch (const std::exception &error) {
        qCWarning(lcRuleStore) << "built rules not stored:" << error.what();
    }
}

} // namespace

RuleStore::RuleStore(QString folder) : m_folder(std::move(folder)) {}

QString RuleStore::standardFolder()
{
    return QDir(AppDirectories::filterListsFolder()).filePath(QStringLiteral("Compiled"));
}

QString RuleStore::pathOf(const QString &identifier) const
{
    return QDir(m_folder).filePath(identifier + QStringLiteral(".json"));
}

QString RuleStore::builtPathOf(const QString &identifier) const
{
    return QDir(m_folder).filePath(identifier + QStringLiteral(".rules"));
}

std::shared_ptr<const RuleSet> RuleStore::parse(const QByteArray &json)
{
    const std::optional<QList<FilterListConverter::Rule>> rules = RuleJson::decodeRules(json);
    if (!rules)
        return nullptr;
    return RuleSet::build(*rules);
}

Task<std::shared_ptr<const RuleSet>> RuleStore::lookUp(QString identifier) const
{
    if (!isSafeIdentifier(identifier))
        co_return std::shared_ptr<const RuleSet>();
    co_return co_await runOnWorker([path = pathOf(identifier), builtPath = builtPathOf(identifier)]() -> std::shared_ptr<const RuleSet> {
        const StoredRuleFile file(path);
        if (!file.isOpen())
            return nullptr;
        // Not copied: the file outlives every use of these bytes here.
        const QByteArray json = file.unownedBytes();
        // Shared, unlike the JSON's file above, because a loaded set reads its records inside this
        // file and must keep it open after the worker returns.
        auto built = std::make_shared<const StoredRuleFile>(builtPath);
        if (built->isOpen()) {
            const QByteArrayView bytes = built->bytes();
            // The view was taken before this move, so it stays valid. `built` is empty afterwards
            // and must not be used below.
            if (std::shared_ptr<const RuleSet> set = RuleSetFile::decode(bytes, json, std::move(built)))
                return set;
            qCInfo(lcRuleStore) << "built rules refused, indexing the JSON again:" << path;
        }
        std::shared_ptr<const RuleSet> set = parse(json);
        if (set)
            storeBuilt(builtPath, *set, json);
        return set;
    });
}

Task<std::shared_ptr<const RuleSet>> RuleStore::compile(QString identifier, QByteArray json) const
{
    if (!isSafeIdentifier(identifier))
        co_return std::shared_ptr<const RuleSet>();
    co_return co_await runOnWorker([path = pathOf(identifier), builtPath = builtPathOf(identifier), folder = m_folder,
                                    json = std::move(json)]() -> std::shared_ptr<const RuleSet> {
        std::shared_ptr<const RuleSet> set = parse(json);
        if (!set)
            return nullptr;
        try {
            QDir().mkpath(folder);
            StoredRuleFile::clearUnlessRegular(path);
            writeFileAtomically(path, json);
        } catch (const std::exception &error) {
            // A later look-up starts from the JSON, so failing to store it fails the whole
            // compile, even though the set itself was built.
            qCWarning(lcRuleStore) << "compiled rules not stored:" << error.what();
            return nullptr;
        }
        // Written after the JSON: until this succeeds, an older built form fails the match with
        // the new JSON and is not loaded.
        storeBuilt(builtPath, *set, json);
        return set;
    });
}

QStringList RuleStore::identifiers() const
{
    QStringList identifiers;
    // Chopping five characters takes off ".json", so "ads.json" gives "ads".
    for (const QString &name : QDir(m_folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        identifiers << name.chopped(5);
    return identifiers;
}

bool RuleStore::remove(const QString &identifier) const
{
    if (!isSafeIdentifier(identifier))
        return false;
    // The result tells only whether the JSON was removed; a list without a built form still counts
    // as removed.
    QFile::remove(builtPathOf(identifier));
    return QFile::remove(pathOf(identifier));
}

} // namespace pelko
