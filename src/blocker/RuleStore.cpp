#include "blocker/RuleStore.h"

#include "async/MainThread.h"
#include "blocker/RuleJson.h"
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
    return !identifier.isEmpty() && !identifier.contains(QLatin1Char('/')) && !identifier.startsWith(QLatin1Char('.'));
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
    co_return co_await runOnWorker([path = pathOf(identifier)]() -> std::shared_ptr<const RuleSet> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        return parse(file.readAll());
    });
}

Task<std::shared_ptr<const RuleSet>> RuleStore::compile(QString identifier, QByteArray json) const
{
    if (!isSafeIdentifier(identifier))
        co_return std::shared_ptr<const RuleSet>();
    co_return co_await runOnWorker([path = pathOf(identifier), folder = m_folder,
                                    json = std::move(json)]() -> std::shared_ptr<const RuleSet> {
        std::shared_ptr<const RuleSet> set = parse(json);
        if (!set)
            return nullptr;
        try {
            QDir().mkpath(folder);
            writeFileAtomically(path, json);
        } catch (const std::exception &error) {
            qCWarning(lcRuleStore) << "compiled rules not stored:" << error.what();
            return nullptr;
        }
        return set;
    });
}

QStringList RuleStore::identifiers() const
{
    QStringList identifiers;
    for (const QString &name : QDir(m_folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        identifiers << name.chopped(5);
    return identifiers;
}

bool RuleStore::remove(const QString &identifier) const
{
    return isSafeIdentifier(identifier) && QFile::remove(pathOf(identifier));
}

} // namespace pelko
