// Results: assignment between values and errors, move-only values, and reading the side not held
// stopping.
#include "platform/foundation/QMError.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace {

// Counts the values alive, so a test sees each one destroyed exactly once.
struct Counted {
    // Constructors add one and the destructor takes one away. A leaked value leaves the count
    // above 0, and a value destroyed twice takes it below.
    static inline int alive = 0;
    QString text;
    explicit Counted(QString t)
        : text(std::move(t))
    {
        ++alive;
    }
    Counted(const Counted& other)
        : text(other.text)
    {
        ++alive;
    }
    Counted(Counted&& other) noexcept
        : text(std::move(other.text))
    {
        ++alive;
    }
    // Assignment starts and ends no object, so it leaves the count alone.
    Counted& operator=(const Counted&) = default;
    Counted& operator=(Counted&&) noexcept = default;
    ~Counted() { --alive; }
};

// The same text goes into the value or into the error's description, so expectHolds can compare
// one string whichever side is held.
QMResult<Counted> make(bool ok, const QString& text)
{
    if (ok)
        return Counted(text);
    return QMError::fromRecord(QStringLiteral("Test"), 7, { { QMLocalizedDescriptionKey, text } });
}

// What a result holds after an assignment: its side and its text.
void expectHolds(const QMResult<Counted>& result, bool ok, const QString& text)
{
    // Reading the side not held stops the program, so the side is checked first. ASSERT leaves
    // only this helper, and the calling test goes on.
    ASSERT_EQ(result.ok(), ok);
    if (ok)
        EXPECT_EQ(result.value().text, text);
    else
        EXPECT_EQ(result.error().localizedDescription(), text);
}

} // namespace

TEST(QMResult, assignment_between_values_and_errors_keeps_the_source_and_loses_nothing)
{
    struct Case {
        bool targetOk;
        bool sourceOk;
    };
    // When the sides differ, assignment has to destroy one type and construct the other in its
    // place; when they match, the old text must still give way to the new.
    const Case cases[] = { { true, true }, { true, false }, { false, true }, { false, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "target ok " << c.targetOk << ", source ok " << c.sourceOk);
        {
            QMResult<Counted> target = make(c.targetOk, QStringLiteral("old"));
            const QMResult<Counted> source = make(c.sourceOk, QStringLiteral("new"));
            // The source is const and is checked again afterwards, so a copy that took its text
            // would fail.
            target = source;
            expectHolds(target, c.sourceOk, QStringLiteral("new"));
            expectHolds(source, c.sourceOk, QStringLiteral("new"));
        }
        // The inner block has ended, so both results are destroyed and no value may be left.
        EXPECT_EQ(Counted::alive, 0);
        {
            QMResult<Counted> target = make(c.targetOk, QStringLiteral("old"));
            target = make(c.sourceOk, QStringLiteral("moved"));
            expectHolds(target, c.sourceOk, QStringLiteral("moved"));
            // The copy is taken before target is moved from, as target's text cannot be relied on
            // afterwards.
            QMResult<Counted> copy(target);
            QMResult<Counted> moved(std::move(target));
            expectHolds(copy, c.sourceOk, QStringLiteral("moved"));
            expectHolds(moved, c.sourceOk, QStringLiteral("moved"));
            // Assigning a result to itself must keep its content. Destroying the old side before
            // copying would lose the text.
            copy = copy;
            expectHolds(copy, c.sourceOk, QStringLiteral("moved"));
        }
        EXPECT_EQ(Counted::alive, 0);
    }
}

TEST(QMResult, a_move_only_value_moves_through_results_and_out_of_a_temporary)
{
    static_assert(!std::is_copy_constructible_v<QMResult<std::unique_ptr<int>>>);
    // Standard containers such as std::vector move elements on growth only if the move cannot
    // throw, or if there is no copy to fall back on.
    static_assert(std::is_nothrow_move_constructible_v<QMResult<std::unique_ptr<int>>>);
    QMResult<std::unique_ptr<int>> first(std::make_unique<int>(42));
    QMResult<std::unique_ptr<int>> second(QMError::fromRecord(QStringLiteral("Test"), 1));
    // second held an error, so this move also changes its side.
    second = std::move(first);
    ASSERT_TRUE(second.ok());
    // The first star reads the result, the second the pointer.
    EXPECT_EQ(**second, 42);
    // std::move makes second a temporary for this call, so the pointer can be moved out. A
    // unique_ptr could not be copied from a reference to the stored one.
    std::unique_ptr<int> taken = std::move(second).value();
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, 42);
    EXPECT_EQ(QMResult<int>(QMError::fromRecord(QStringLiteral("Test"), 1)).valueOr(9), 9);
}

TEST(QMResultDeathTest, reading_the_side_a_result_does_not_hold_stops_and_names_the_error)
{
    // In this style the child process runs the test binary afresh up to the death statement, which
    // avoids forking a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QMResult<int> failed(
        QMError::fromRecord(QStringLiteral("Test"), 3, { { QMLocalizedDescriptionKey, QStringLiteral("disk gone") } }));
    // EXPECT_DEATH matches its pattern against the child's standard error, so the stop must print
    // the description of the error held.
    EXPECT_DEATH((void)failed.value(), "disk gone");
    const QMResult<int> fine(1);
    // The other way round there is no error to print, so the message says which side is held.
    EXPECT_DEATH((void)fine.error(), "holds a value");
}
