/*
 * Shows the desktop portal's file panel over D-Bus and hands the picked files to a callback.
 * openFiles() creates a PortalRequest, subscribes it to the Response signal at the path predicted
 * from its token, and only then sends the call. The method reply tells merely whether the request
 * was accepted and which object stands for it; the choice itself arrives in response(). Every
 * ending goes through finish(), which drops the subscriptions, runs the callback and schedules the
 * request's deletion.
 */
#include "platform/PortalFileChooser.h"
#include "platform/PortalRequest.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>

namespace pelko {
namespace {
Q_LOGGING_CATEGORY(lcPortal, "pelko.platform.portal")

constexpr const char *fileChooserInterface = "org.freedesktop.portal.FileChooser";
constexpr const char *requestInterface = "org.freedesktop.portal.Request";

// One filter of the portal's "filters" option, a(sa(us)): a name and its (0, glob) rules.
struct PortalFilter {
    QString name;
    QStringList globs;
};
using PortalFilters = QList<PortalFilter>;

// Writes the structure (sa(us)). The order of the calls is the wire format, so it has to stay in
// step with the reading operator below.
QDBusArgument &operator<<(QDBusArgument &argument, const PortalFilter &filter)
{
    argument.beginStructure();
    argument << filter.name;
    argument.beginArray(QMetaType::fromType<std::pair<uint, QString>>());
    for (const QString &glob : filter.globs)
        argument << std::pair<uint, QString>(0, glob);
    argument.endArray();
    argument.endStructure();
    return argument;
}

// Registering the type with Qt D-Bus needs this direction too, although openFiles() only sends
// filters.
const QDBusArgument &operator>>(const QDBusArgument &argument, PortalFilter &filter)
{
    argument.beginStructure();
    argument >> filter.name;
    argument.beginArray();
    while (!argument.atEnd()) {
        uint kind = 0;
        QString pattern;
        argument.beginStructure();
        argument >> kind >> pattern;
        argument.endStructure();
        // Kind 0 is a glob; rules of another kind, such as MIME types, are read past and dropped.
        if (kind == 0)
            filter.globs << pattern;
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

} // namespace
} // namespace pelko

// Q_DECLARE_METATYPE has to stand outside any namespace, which is why pelko is closed before it
// and reopened after.
Q_DECLARE_METATYPE(pelko::PortalFilter)

namespace pelko {
namespace {

// The request object the portal makes for a call with `token`, named after our bus name.
QString requestPath(const QDBusConnection &bus, const QString &token)
{
    // The bus name ":1.42" loses its colon and becomes "1_42", the form the portal uses in request
    // paths.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

} // namespace

PortalRequest::PortalRequest(QDBusConnection bus, PortalFileChooser::Done done)
    : m_bus(std::move(bus)), m_done(std::move(done))
{
}

bool PortalRequest::listen(const QString &path)
{
    // The path in the portal's reply is normally the predicted one; a second connection to it
    // would deliver the same Response twice.
    if (m_paths.contains(path))
        return true;
    // The empty service name accepts the signal from any sender. The slot is named by text, so its
    // signature must match the declaration exactly.
    if (!m_bus.connect(QString(), path, QLatin1String(requestInterface), QStringLiteral("Response"), this,
                       SLOT(response(uint, QVariantMap))))
        return false;
    m_paths << path;
    return true;
}

void PortalRequest::finish(PortalFileChooser::Outcome outcome, const QList<QUrl> &files)
{
    for (const QString &path : std::as_const(m_paths))
        m_bus.disconnect(QString(), path, QLatin1String(requestInterface), QStringLiteral("Response"), this,
                         SLOT(response(uint, QVariantMap)));
    m_paths.clear();
    // Emptying m_done before the call means that a second finish(), even one made from inside the
    // callback, cannot run it again.
    if (auto done = std::exchange(m_done, nullptr))
        done(outcome, files);
    // Deferred because finish() is also reached from this object's own slot, which is still on the
    // stack.
    deleteLater();
}

void PortalRequest::response(uint code, const QVariantMap &results)
{
    if (code == 1)
        return finish(PortalFileChooser::Outcome::Cancelled);
    // 0 is success and 1 is the user's cancel; any other code means the panel ended in some other
    // way.
    if (code != 0) {
        qCWarning(lcPortal) << "the portal's file chooser ended with" << code;
        return finish(PortalFileChooser::Outcome::Unavailable);
    }
    QList<QUrl> files;
    for (const QString &uri : results.value(QStringLiteral("uris")).toStringList()) {
        const QUrl url(uri);
        if (url.isValid())
            files << url;
    }
    finish(PortalFileChooser::Outcome::Chosen, files);
}

bool PortalFileChooser::isAvailable() const
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    const QString name = QLatin1String(service);
    if (m_bus.interface()->isServiceRegistered(name))
        return true;
    // A portal that is not running yet still counts when the bus can start it on demand.
    const QDBusReply<QStringList> activatable = m_bus.interface()->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(name);
}

void PortalFileChooser::openFiles(const Request &request, Done done) const
{
    // The marshalling operators must be registered before the first filter is sent; the static
    // makes this happen once, on the first call.
    static const bool registered = [] {
        qDBusRegisterMetaType<std::pair<uint, QString>>();
        qDBusRegisterMetaType<PortalFilter>();
        qDBusRegisterMetaType<PortalFilters>();
        return true;
    }();
    Q_UNUSED(registered);

    const QString token = QStringLiteral("pelko%1").arg(QRandomGenerator::global()->generate());
    auto *pending = new PortalRequest(m_bus, std::move(done));
    if (!pending->listen(requestPath(m_bus, token))) {
        // Queued so that the callback never runs before openFiles() has returned, the same as on
        // the normal path.
        QMetaObject::invokeMethod(pending, [pending] { pending->finish(Outcome::Unavailable); }, Qt::QueuedConnection);
        return;
    }
    QVariantMap options{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("modal"), true},
                        {QStringLiteral("multiple"), request.multiple}};
    if (!request.filterName.isEmpty()) {
        const PortalFilters filters{{request.filterName, request.patterns}};
        options.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
    }
    // The portal takes the folder as a byte array ending in a zero byte, not as a string, so the
    // name goes in the file system's encoding.
    if (!request.folder.isEmpty())
        options.insert(QStringLiteral("current_folder"), QFile::encodeName(request.folder) + '\0');

    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(objectPath),
                                                       QLatin1String(fileChooserInterface), QStringLiteral("OpenFile"));
    call << request.parentWindow << request.title << options;
    // The watcher is a child of the request, and the request is the connection's context, so the
    // lambda cannot run once the request is deleted.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), pending);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, pending, [pending, watcher] {
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        watcher->deleteLater();
        if (reply.isError()) {
            qCInfo(lcPortal).noquote() << "no file chooser from the portal:" << reply.error().message();
            return pending->finish(Outcome::Unavailable);
        }
        // A portal older than the handle token names another request object.
        if (!pending->listen(reply.value().path()))
            pending->finish(Outcome::Unavailable);
    });
}

} // namespace pelko

