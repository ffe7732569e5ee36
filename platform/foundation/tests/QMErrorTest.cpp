// Errors: description fallbacks, underlying errors and their chain, results holding one side, and
// domain codes kept.
#include "platform/foundation/QMError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <type_traits>
#include <utility>
#include <vector>

// Without a description in its user info, an error makes a sentence from its domain and code. A
// description that is present replaces the whole sentence.
TEST(QMError, description_falls_back_to_domain_and_code)
{
    const QMError plain = QMError::fromRecord(QStringLiteral("TestDomain"), 7);
    EXPECT_EQ(
        plain.localizedDescription(), QStringLiteral("The operation couldn't be completed. (TestDomain error 7.)"));

    const QMError described = QMError::fromRecord(
        QStringLiteral("TestDomain"), 7, { { QMLocalizedDescriptionKey, QStringLiteral("Disk full") } });
    EXPECT_EQ(described.localizedDescription(), QStringLiteral("Disk full"));
    // With only a description in the user info, the long form has no UserInfo part.
    EXPECT_EQ(described.description(), QStringLiteral("Error Domain=TestDomain Code=7 \"Disk full\""));
}

TEST(QMError, underlying_error_round_trips_through_user_info)
{
    QMError outer = QMError::fromRecord(QStringLiteral("Outer"), 1);
    EXPECT_FALSE(outer.underlyingError().has_value());
    // fromErrno puts the number in the POSIX domain and keeps the path in the user info, and both
    // must survive being stored inside another error.
    outer.setUnderlyingError(QMError::fromErrno(ENOENT, QStringLiteral("/x")));
    const auto inner = outer.underlyingError();
    // The lines below dereference the optional, so the test has to stop here if it is empty.
    ASSERT_TRUE(inner.has_value());
    EXPECT_TRUE(inner->is(QMPOSIXErrorDomain, QMPOSIXErrorCode(ENOENT)));
    EXPECT_EQ(inner->userInfo().value(QMFilePathErrorKey).toString(), QStringLiteral("/x"));
}

TEST(QMResult, holds_either_value_or_error)
{
    QMResult<int> good(5);
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, 5);

    QMResult<int> bad(QMError::fromRecord(QStringLiteral("D"), 2));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().code(), 2);
    // The fallback 9 differs from the stored code 2 and from a default int, so neither can pass
    // for it.
    EXPECT_EQ(bad.valueOr(9), 9);

    // A status made without arguments means success. Only one made from an error has failed.
    QMStatus done;
    EXPECT_TRUE(done.ok());
    QMStatus failed(QMError::fromRecord(QStringLiteral("D"), 3));
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code(), 3);
}

// Each error prints its cause inside its own UserInfo braces. Two links give two closing braces at
// the end, and SQLite, which has no cause, opens none.
TEST(QMError, description_names_the_whole_chain_of_causes)
{
    QMError outer = QMError::fromRecord(
        QStringLiteral("Outer"), 1, { { QMLocalizedDescriptionKey, QStringLiteral("Cannot open") } });
    QMError middle
        = QMError::fromRecord(QStringLiteral("Middle"), 2, { { QMLocalizedDescriptionKey, QStringLiteral("Locked") } });
    middle.setUnderlyingError(QMError::fromRecord(
        QStringLiteral("SQLite"), 5, { { QMLocalizedDescriptionKey, QStringLiteral("database is locked") } }));
    // The chain is built from the inside out, so outer receives a middle that already has its own
    // cause.
    outer.setUnderlyingError(middle);
    EXPECT_EQ(outer.description(),
        QStringLiteral("Error Domain=Outer Code=1 \"Cannot open\" UserInfo={NSUnderlyingError="
                       "Error Domain=Middle Code=2 \"Locked\" UserInfo={NSUnderlyingError="
                       "Error Domain=SQLite Code=5 \"database is locked\"}}"));
}

namespace {

// Says through `alive` when the copy that holds it is destroyed.
struct TrackedList {
    // The flag belongs to the caller and must outlive the list, because the destructor writes to
    // it.
    explicit TrackedList(bool* alive)
        : alive(alive)
        , items { 1, 2, 3 }
    {
    }
    // The moved-from list gives up the flag, so its destructor stays silent. Otherwise the flag
    // would fall on the first move, while the values live on in the new list.
    TrackedList(TrackedList&& other) noexcept
        : alive(std::exchange(other.alive, nullptr))
        , items(std::move(other.items))
    {
    }
    // Without copies just one list holds the flag, and code that tries to copy the value out of a
    // result does not build.
    TrackedList(const TrackedList&) = delete;
    ~TrackedList()
    {
        // The pointer is null after a move, or when the list was made without a flag.
        if (alive)
            *alive = false;
    }
    std::vector<int>::const_iterator begin() const { return items.begin(); }
    std::vector<int>::const_iterator end() const { return items.end(); }
    bool* alive;
    std::vector<int> items;
};

// The returned list is moved into the result. The temporary it came from is then destroyed without
// touching the flag.
QMResult<TrackedList> fetched(bool* alive)
{
    return TrackedList(alive);
}

} // namespace

// A range-for extends the life of the object its range expression yields, but before C++23 not of
// other temporaries in that expression. The result itself dies before the first pass, so reading a
// temporary result must yield the value and not a reference into it.
TEST(QMResult, the_value_of_a_temporary_result_lives_through_the_loop_over_it)
{
    // decltype does not run the call, so the null flag is never used here.
    static_assert(std::is_same_v<decltype(*fetched(nullptr)), TrackedList>, "a temporary gives its value away");
    static_assert(std::is_same_v<decltype(fetched(nullptr).value()), TrackedList>);
    bool alive = true;
    int sum = 0;
    for (const int item : *fetched(&alive)) {
        // A reference into the dead result would show up here, since the flag falls when the list
        // is destroyed.
        EXPECT_TRUE(alive) << "the loop reads a destroyed value";
        sum += item;
    }
    EXPECT_EQ(sum, 6);
    // The list moved out of the result lives exactly as long as the loop, so the flag has fallen
    // by now.
    EXPECT_FALSE(alive) << "gone after the loop";
    // The flag is raised again for the same check through value(), which must give its value away
    // just as the star does.
    alive = true;
    for (const int item : fetched(&alive).value())
        EXPECT_TRUE(alive) << item;
}

// Other programs read these values (a share host reads the domain and the
// code off standard error), so the names must keep the classic numbers.
TEST(QMError, cocoa_domain_and_codes_keep_the_values_other_programs_read)
{
    EXPECT_EQ(QMCocoaErrorDomain, QStringLiteral("NSCocoaErrorDomain"));
    // The names are compared as plain ints, because the number itself is what must not change.
    const std::pair<int, int> codes[] = {
        { QMFileReadUnknownError, 256 },
        { QMFileWriteUnknownError, 512 },
        { QMUserCancelledError, 3072 },
        { QMObjectWithoutContextError, 134060 },
    };
    for (const auto& [named, value] : codes)
        EXPECT_EQ(named, value);
    // The info has no description, so the code shows twice: once as Code= and once inside the
    // fallback sentence.
    const QMError cancelled(QMCocoaErrorDomain, QMUserCancelledError);
    EXPECT_EQ(cancelled.description(),
        QStringLiteral("Error Domain=NSCocoaErrorDomain Code=3072 \"The operation couldn't be completed. "
                       "(NSCocoaErrorDomain error 3072.)\""));
}

// An error read back from a stored record or a peer's reply, whose domain is
// known only then, is the same error as one this system makes by name.
TEST(QMError, an_error_read_from_a_record_is_the_error_of_its_domain_and_code)
{
    const QVariantMap info { { QMFilePathErrorKey, QStringLiteral("/j/entry.json") } };
    // Each row builds one error twice: "read" from a text and a number, "made" from the typed
    // constants. The two must be equal and print alike, and -1 must keep its sign on both ways.
    const struct {
        const char* name;
        QMError read;
        QMError made;
    } cases[] = {
        { "a cocoa file error", QMError::fromRecord(QStringLiteral("NSCocoaErrorDomain"), 512, info),
            QMError(QMCocoaErrorDomain, QMFileWriteUnknownError, info) },
        { "an errno", QMError::fromRecord(QStringLiteral("NSPOSIXErrorDomain"), ENOENT),
            QMError(QMPOSIXErrorDomain, QMPOSIXErrorCode(ENOENT)) },
        { "a negative code", QMError::fromRecord(QStringLiteral("NSCocoaErrorDomain"), -1),
            QMError(QMCocoaErrorDomain, QMCocoaErrorCode(-1)) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read, c.made);
        EXPECT_EQ(c.read.description(), c.made.description());
    }
    // The match is on the exact code: 512 is not taken for 256, although both are file errors of
    // the same domain.
    const QMError written = cases[0].read;
    EXPECT_TRUE(written.is(QMCocoaErrorDomain, QMFileWriteUnknownError));
    EXPECT_FALSE(written.is(QMCocoaErrorDomain, QMFileReadUnknownError));
    // A matching domain is not enough either, as ENOENT and EIO share theirs.
    EXPECT_FALSE(cases[1].read.is(QMPOSIXErrorDomain, QMPOSIXErrorCode(EIO)));
    EXPECT_EQ(written.userInfo().value(QMFilePathErrorKey).toString(), QStringLiteral("/j/entry.json"));
}

// A foreign domain keeps its text and number as they came.
TEST(QMError, an_error_of_a_foreign_domain_keeps_its_text_and_number)
{
    const QMError foreign = QMError::fromRecord(
        QStringLiteral("org.example.Peer"), 42, { { QMLocalizedDescriptionKey, QStringLiteral("The peer refused.") } });
    EXPECT_EQ(foreign.domain(), QStringLiteral("org.example.Peer"));
    EXPECT_EQ(foreign.code(), 42);
    // The code is 42 on both sides, so only the domain can make this false.
    EXPECT_FALSE(foreign.is(QMCocoaErrorDomain, QMCocoaErrorCode(42)));
    EXPECT_EQ(foreign.description(), QStringLiteral("Error Domain=org.example.Peer Code=42 \"The peer refused.\""));
}
