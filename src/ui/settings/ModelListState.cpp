/*
 * Holds the results of model fetches and signals only when a value or the loading state really
 * changes.
 */
#include "ModelListState.h"

namespace pelko {

void ModelListState::setIds(const QStringList &ids)
{
    if (m_ids == ids)
        return;
    m_ids = ids;
    emit idsChanged();
}

void ModelListState::setError(const std::optional<QString> &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

void ModelListState::fetchStarted()
{
    if (m_inFlight++ == 0)
        emit isLoadingChanged();
}

void ModelListState::fetchEnded()
{
    // After two starts, one end leaves 1 and stays silent. A surplus end cannot push the count
    // below zero.
    if (m_inFlight > 0 && --m_inFlight == 0)
        emit isLoadingChanged();
}

} // namespace pelko
