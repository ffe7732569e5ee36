// The timeline model's rows: the filter's runs as a reload lists them (the
// rest of a long list appended once the filter read it), one row per item
// once the first change is replayed.

#include "Quillmark/Timeline/QMXTimelineModel.h"

#include "core/services/Lists/QMFilteredEntriesResultsController.h"

#include <algorithm>

qsizetype QMXTimelineModel::rowTotal() const
{
    return m_runs.isEmpty() ? m_rows.size() : m_runRows;
}

qsizetype QMXTimelineModel::runOf(qsizetype row) const
{
    const auto holds = [this, row](qsizetype run) {
        return run < m_runs.size() && m_runStarts.at(run) <= row && row < m_runStarts.at(run) + m_runs.at(run).count;
    };
    if (holds(m_lastRun))
        return m_lastRun;
    if (holds(m_lastRun + 1))
        return ++m_lastRun;
    m_lastRun = std::upper_bound(m_runStarts.begin(), m_runStarts.end(), row) - m_runStarts.begin() - 1;
    return m_lastRun;
}

QMXTimelineModel::Row QMXTimelineModel::rowAt(qsizetype row) const
{
    if (m_runs.isEmpty())
        return m_rows.at(row);
    const qsizetype run = runOf(row);
    return m_runs.at(run).at(row - m_runStarts.at(run));
}

bool QMXTimelineModel::headerAt(qsizetype row) const
{
    return m_runs.isEmpty() ? m_rows.at(row).isSection() : m_runs.at(runOf(row)).isSection();
}

void QMXTimelineModel::setRuns(QList<QMFetchedResultsRun> runs)
{
    m_rows.clear();
    m_runs = std::move(runs);
    m_runStarts.clear();
    m_runStarts.reserve(m_runs.size());
    m_runRows = 0;
    m_lastRun = 0;
    for (const QMFetchedResultsRun& run : std::as_const(m_runs)) {
        m_runStarts.append(m_runRows);
        m_runRows += run.count;
    }
}

void QMXTimelineModel::expandRows()
{
    if (m_runs.isEmpty())
        return;
    QList<Row> rows;
    rows.reserve(m_runRows);
    for (const QMFetchedResultsRun& run : std::as_const(m_runs)) {
        for (qsizetype i = 0; i < run.count; ++i)
            rows.append(run.at(i));
    }
    m_runs.clear();
    m_runStarts.clear();
    m_runRows = 0;
    m_lastRun = 0;
    m_rows = std::move(rows);
}

void QMXTimelineModel::filterReadRest(bool firstRowsKept)
{
    if (!firstRowsKept || !m_filter) {
        reload();
        return;
    }
    QList<QMFetchedResultsRun> runs = m_filter->resultRunsWithSections(true);
    qsizetype total = 0;
    for (const QMFetchedResultsRun& run : std::as_const(runs))
        total += run.count;
    const qsizetype before = rowTotal();
    if (total < before) {
        reload();
        return;
    }
    if (total == before) {
        setRuns(std::move(runs));
        return;
    }
    // The rows listed stay where they are, so their selection and the
    // scroll position do too.
    beginInsertRows({}, int(before), int(total - 1));
    setRuns(std::move(runs));
    endInsertRows();
    // The row that was last has a neighbour below it now.
    if (before > 0)
        emit dataChanged(index(int(before - 1)), index(int(before - 1)));
}
