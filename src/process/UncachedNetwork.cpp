#include "process/UncachedNetwork.h"

#include <QThreadStorage>

namespace pelko {

QNetworkAccessManager &uncachedNetworkAccess()
{
    // One per thread: a QNetworkAccessManager belongs to the thread that made it.
    static QThreadStorage<QNetworkAccessManager *> managers;
    if (!managers.hasLocalData()) {
        auto *manager = new QNetworkAccessManager;
        manager->setCache(nullptr);
        managers.setLocalData(manager);
    }
    return *managers.localData();
}

QNetworkRequest uncachedRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return request;
}

} // namespace pelko
