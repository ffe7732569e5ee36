// Incremental moves: documented batches, associated data in source order, and results that give the
// new order.
#include "core/foundation/Collections/QMIncrementalMoveCalculator.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <random>

namespace {

using Move = QMIncrementalMoveCalculator::Move;

// Replays single moves on a list of rows, one after another, to check that the calculator's output
// leads to the intended order. The fixed batches compare exact moves as well as the resulting
// rows, and the random rounds build a new order first and derive the batch from it. The row data
// attached to each move is checked separately, since comparing moves ignores it.
template <typename T> std::vector<T> applied(std::vector<T> rows, const std::vector<Move>& moves)
{
    for (const Move& move : moves) {
        EXPECT_GE(move.source, 0);
        EXPECT_LT(move.source, int64_t(rows.size()));
        EXPECT_GE(move.destination, 0);
        EXPECT_LT(move.destination, int64_t(rows.size()));
        // EXPECT only records a failure and carries on, so the replay stops here before erase or
        // insert gets an index outside the list.
        if (move.source < 0 || move.source >= int64_t(rows.size()) || move.destination < 0
            || move.destination >= int64_t(rows.size()))
            return {};
        const T row = rows[size_t(move.source)];
        rows.erase(rows.begin() + move.source);
        // The destination counts positions after the row has been taken out, so the old last index
        // now means the end.
        rows.insert(rows.begin() + move.destination, row);
    }
    return rows;
}

} // namespace

TEST(QMIncrementalMoveCalculator, documented_batches)
{
    EXPECT_TRUE(QMIncrementalMoveCalculator({}).incrementalMoves().empty());

    const std::vector<Move> single = QMIncrementalMoveCalculator({ { 0, 3, {} } }).incrementalMoves();
    EXPECT_EQ(single, (std::vector<Move> { { 0, 3, {} } }));
    EXPECT_EQ(applied<QString>({ "a", "b", "c", "d" }, single), (std::vector<QString> { "b", "c", "d", "a" }));

    // Both input orders must give the same moves. A first goes to 1 rather than its final 2,
    // because D is not yet ahead of it; inserting D at 1 then pushes A to 2.
    for (const auto& input :
        { std::vector<Move> { { 0, 2, {} }, { 3, 1, {} } }, std::vector<Move> { { 3, 1, {} }, { 0, 2, {} } } }) {
        const std::vector<Move> result = QMIncrementalMoveCalculator(input).incrementalMoves();
        EXPECT_EQ(result, (std::vector<Move> { { 0, 1, {} }, { 3, 1, {} } }));
        EXPECT_EQ(
            applied<QString>({ "A", "B", "C", "D", "E" }, result), (std::vector<QString> { "B", "D", "A", "C", "E" }));
    }
}

TEST(QMIncrementalMoveCalculator, associated_data_travels_with_results_in_source_order)
{
    QMIncrementalMoveCalculator calculator({ { 4, 0, QStringLiteral("four") }, { 1, 3, QStringLiteral("one") } });
    const std::vector<Move> result = calculator.incrementalMoves();
    ASSERT_EQ(result.size(), 2u);
    // Source 4 is listed first in the input, but results follow ascending sources, so source 1
    // comes first.
    EXPECT_EQ(std::any_cast<QString>(result[0].associatedData), QStringLiteral("one"));
    EXPECT_EQ(std::any_cast<QString>(result[1].associatedData), QStringLiteral("four"));
    EXPECT_EQ(applied<int>({ 0, 1, 2, 3, 4 }, result), (std::vector<int> { 4, 0, 2, 1, 3 }));

    // The batch is consumed, and unknown sources give the empty move.
    EXPECT_EQ(calculator.incrementalMoves(), (std::vector<Move> { {}, {} }));
    // Source 7 is not in the batch, so the result is an empty move and the 5 passed in is not
    // handed back.
    EXPECT_FALSE(QMIncrementalMoveCalculator({ { 1, 2, {} } }).incrementalMove({ 7, 0, 5 }).associatedData.has_value());

    EXPECT_EQ((Move { 1, 2, 10 }), (Move { 1, 2, QStringLiteral("other") }));
    EXPECT_NE((Move { 1, 2, {} }), (Move { 2, 1, {} }));
}

TEST(QMIncrementalMoveCalculator, applying_the_result_gives_the_new_order)
{
    // A fixed seed makes a failing round repeatable.
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        const int count = 1 + int(random() % 12);
        std::vector<int> before(static_cast<size_t>(count));
        // Each row's value is its starting index, so it can serve below as both the source and the
        // associated data.
        for (int i = 0; i < count; ++i)
            before[size_t(i)] = i;

        // Take some rows out and put them back at random places.
        std::vector<int> after = before;
        std::vector<int> moved;
        for (int row : before) {
            if (random() % 3 == 0)
                moved.push_back(row);
        }
        // The chosen rows all leave before any returns, so the others keep their relative order.
        std::erase_if(after, [&](int row) { return std::find(moved.begin(), moved.end(), row) != moved.end(); });
        for (int row : moved)
            after.insert(after.begin() + long(random() % (after.size() + 1)), row);

        std::vector<Move> moves;
        for (int row : moved) {
            // Looked up only after all insertions, since a later one can shift rows placed
            // earlier.
            const auto to = std::find(after.begin(), after.end(), row) - after.begin();
            moves.push_back({ row, to, row });
        }
        // The result must not depend on the order in which the moves are given.
        std::shuffle(moves.begin(), moves.end(), random);

        const std::vector<Move> result = QMIncrementalMoveCalculator(moves).incrementalMoves();
        ASSERT_EQ(result.size(), moves.size());
        EXPECT_EQ(applied(before, result), after) << "round " << round;
        // Replays the first i + 1 moves and checks that the row now at move i's destination is the
        // one its data names. Data attached to the wrong move would not show in the final order.
        for (size_t i = 0; i < result.size(); ++i)
            EXPECT_EQ(applied(before, std::vector<Move>(result.begin(), result.begin() + long(i) + 1))
                          .at(size_t(result[i].destination)),
                std::any_cast<int>(result[i].associatedData))
                << "round " << round << " move " << i;
    }
}
