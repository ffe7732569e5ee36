#pragma once
// Turns a set of row moves (old index -> new index) into single moves that
// can be applied one after another: each removes the row at `source` of the
// list as the previous moves left it and inserts it at `destination`.
// Applying the result in order to the old order gives the new order.
//
// One calculator serves one batch; make a new one for every batch.
// Sources are expected to be distinct and non-negative, and so are
// destinations.

#include "qmcorefoundation_export.h"
#include <any>
#include <cstdint>
#include <unordered_map>
#include <vector>

class QMCOREFOUNDATION_EXPORT QMIncrementalMoveCalculator {
public:
    struct Move {
        int64_t source = 0;
        int64_t destination = 0;
        // The caller's data, passed through unchanged; empty when absent.
        std::any associatedData;

        // Compares source and destination only.
        bool operator==(const Move& other) const { return source == other.source && destination == other.destination; }
    };

    explicit QMIncrementalMoveCalculator(std::vector<Move> moves);

    // The single moves, one per input move, in ascending order of the input
    // sources. Consumes the calculator's state.
    std::vector<Move> incrementalMoves();
    // The next single move for `move`; a move with source and destination 0
    // and no data when `move`'s source is not one of the input sources.
    Move incrementalMove(const Move& move);

    // The input moves sorted by source.
    const std::vector<Move>& moves() const { return m_moves; }

private:
    struct Hole {
        int64_t restingItemsToPass = 0;
    };

    std::vector<Move> m_moves;
    std::vector<int64_t> m_restingItems; // ascending
    std::vector<int64_t> m_sourceItems; // ascending
    std::vector<Hole> m_holes;
    std::unordered_map<int64_t, int64_t> m_sourceToHoleIndexMapping;
};
