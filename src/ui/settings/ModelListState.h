#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pelko {

// The fetched model list of the provider shown on the AI services page: its identifiers, the
// message of the last failed forced fetch, and the model-list key whose loading finished.
// Loading counts the fetches in flight, so a discarded outcome cannot leave it on. Setters
// compare first. Main thread.
class ModelListState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the AI services page")
    Q_PROPERTY(QStringList ids READ ids NOTIFY idsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)

public:
    using QObject::QObject;

    const QStringList &ids() const { return m_ids; }
    bool isLoading() const { return m_inFlight > 0; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    const std::optional<QString> &loadedKey() const { return m_loadedKey; }

    void setIds(const QStringList &ids);
    void setError(const std::optional<QString> &error);
    void setLoadedKey(const std::optional<QString> &key) { m_loadedKey = key; }
    void fetchStarted();
    void fetchEnded();

signals:
    void idsChanged();
    void isLoadingChanged();
    void errorChanged();

private:
    QStringList m_ids;
    std::optional<QString> m_error;
    std::optional<QString> m_loadedKey; // holds the API key: memory only
    int m_inFlight = 0;
};

} // namespace pelko
