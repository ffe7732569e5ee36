// Turning a set of row moves into single moves applied in order, each against the list the previous
// ones left.
#include "core/foundation/Collections/QMIncrementalMoveCalculator.h"

#include <algorithm>
#include <set>

namespace {

// Takes the element `removed` out of the ascending `items` and closes the
// gap: every greater element moves down by one.
void removeShifting(std::vector<int64_t>& items, int64_t removed)
{
    items.erase(std::remove(items.begin(), items.end(), removed), items.end());
    for (int64_t& item : items) {
        if (item > removed)
            --item;
    }
}

// Opens a gap at `position`: every element at or after it moves up by one.
void openGap(std::vector<int64_t>& items, int64_t position)
{
    for (int64_t& item : items) {
        if (item >= position)
            ++item;
    }
}

void insertSorted(std::vector<int64_t>& items, int64_t value)
{
    const auto at = std::lower_bound(items.begin(), items.end(), value);
    if (at == items.end() || *at != value)
        items.insert(at, value);
}

} // namespace

QMIncrementalMoveCalculator::QMIncrementalMoveCalculator(std::vector<Move> moves)
{
    int64_t largest = 0;
    std::set<int64_t> sources;
    for (const Move& move : moves) {
        largest = std::max({ largest, move.source, move.destination });
        sources.insert(move.source);
    }
    if (!moves.empty()) {
        for (int64_t index = 0; index <= largest; ++index) {
            if (!sources.contains(index))
                m_restingItems.push_back(index);
        }
    } else {
        m_restingItems.push_back(0);
    }
    m_sourceItems.assign(sources.begin(), sources.end());

    std::vector<Move> byDestination = moves;
    std::stable_sort(byDestination.begin(), byDestination.end(),
        [](const Move& a, const Move& b) { return a.destination < b.destination; });
    for (size_t k = 0; k < byDestination.size(); ++k) {
        m_holes.push_back(Hole { byDestination[k].destination - int64_t(k) });
        m_sourceToHoleIndexMapping[byDestination[k].source] = int64_t(k);
    }

    std::stable_sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) { return a.source < b.source; });
    m_moves = std::move(moves);
}

std::vector<QMIncrementalMoveCalculator::Move> QMIncrementalMoveCalculator::incrementalMoves()
{
    std::vector<Move> result;
    result.reserve(m_moves.size());
    for (const Move& move : m_moves)
        result.push_back(incrementalMove(move));
    return result;
}

QMIncrementalMoveCalculator::Move QMIncrementalMoveCalculator::incrementalMove(const Move& move)
{
    const auto hole = m_sourceToHoleIndexMapping.find(move.source);
    if (hole == m_sourceToHoleIndexMapping.end() || m_sourceItems.empty())
        return Move {};
    const int64_t holeIndex = hole->second;
    const int64_t toPass = m_holes[size_t(holeIndex)].restingItemsToPass;

    // The row that moves now is the first one still waiting.
    const int64_t from = m_sourceItems.front();
    removeShifting(m_sourceItems, from);
    removeShifting(m_restingItems, from);

    // Step past `toPass` resting rows.
    int64_t to = 0;
    if (toPass < 0)
        to = toPass;
    else if (m_restingItems.empty())
        to = toPass;
    else if (size_t(toPass) < m_restingItems.size())
        to = m_restingItems[size_t(toPass)];
    else
        to = m_restingItems.back() + 1 + (toPass - int64_t(m_restingItems.size()));
    to = std::max<int64_t>(to, 0);

    openGap(m_sourceItems, to);
    openGap(m_restingItems, to);
    insertSorted(m_restingItems, to);

    for (size_t i = size_t(holeIndex); i < m_holes.size(); ++i)
        ++m_holes[i].restingItemsToPass;

    return Move { from, to, move.associatedData };
}
