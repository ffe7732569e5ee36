// Cached properties: first reads compute, writes and refreshes, modification, per-owner caches, and
// reads without an owner.
#include "core/foundation/Scheduling/CachedPropertyWrapper.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace {

// Gives the tests an owner whose cached label records how it was computed: the owner's name, "#"
// and the number of computations so far. A value such as "a#1" therefore shows both which owner
// the creation function was handed and whether the cache was reused. Reads, writes and
// modifications pass the owner and a pointer to its member to static functions, while refresh acts
// on the member alone.
class Owner {
public:
    explicit Owner(QString name)
        : m_name(std::move(name))
    {
    }

    QString label() { return Cached<QString, Owner>::read(*this, &Owner::m_label); }
    void setLabel(QString label) { Cached<QString, Owner>::write(*this, &Owner::m_label, std::move(label)); }
    void appendToLabel(const QString& suffix)
    {
        Cached<QString, Owner>::modify(*this, &Owner::m_label, [&](QString& label) { label += suffix; });
    }
    void refreshLabel() { m_label.refresh(); }

    QString m_name;
    int creations = 0;
    QStringList creators; // whose name each computation saw
    Cached<QString, Owner> m_label { [](Owner& owner) {
        ++owner.creations;
        owner.creators << owner.m_name;
        return owner.m_name + QStringLiteral("#") + QString::number(owner.creations);
    } };
};

TEST(Cached, the_first_read_computes_with_the_owner_and_later_reads_reuse_it)
{
    Owner owner(QStringLiteral("a"));
    EXPECT_FALSE(owner.m_label.hasCachedValue());
    EXPECT_EQ(owner.label(), QStringLiteral("a#1"));
    EXPECT_EQ(owner.label(), QStringLiteral("a#1"));
    EXPECT_EQ(owner.creations, 1);
    EXPECT_EQ(owner.creators, QStringList { "a" });
}

TEST(Cached, a_write_is_read_back_without_computing)
{
    Owner owner(QStringLiteral("a"));
    owner.setLabel(QStringLiteral("given"));
    EXPECT_EQ(owner.label(), QStringLiteral("given"));
    EXPECT_EQ(owner.creations, 0);
}

TEST(Cached, refresh_makes_the_next_read_compute_and_cache_again)
{
    Owner owner(QStringLiteral("a"));
    owner.setLabel(QStringLiteral("given"));
    owner.refreshLabel();
    EXPECT_FALSE(owner.m_label.hasCachedValue());
    // The rename comes after the refresh, so "b#1" shows that computing waits for the next read
    // and sees the owner as it is then. The count is still 1 because the earlier write computed
    // nothing.
    owner.m_name = QStringLiteral("b");
    EXPECT_EQ(owner.label(), QStringLiteral("b#1"));
    EXPECT_EQ(owner.label(), QStringLiteral("b#1"));
    EXPECT_EQ(owner.creations, 1);
}

TEST(Cached, modify_computes_when_empty_and_keeps_the_changed_value)
{
    Owner owner(QStringLiteral("a"));
    // The first append finds no value, computes "a#1" and stores "a#1!"; the second works on that
    // stored value and leaves "a#1!?".
    owner.appendToLabel(QStringLiteral("!"));
    owner.appendToLabel(QStringLiteral("?"));
    EXPECT_EQ(owner.label(), QStringLiteral("a#1!?"));
    EXPECT_EQ(owner.creations, 1);
}

TEST(Cached, each_owner_has_its_own_cache)
{
    Owner first(QStringLiteral("a")), second(QStringLiteral("b"));
    EXPECT_EQ(first.label(), QStringLiteral("a#1"));
    EXPECT_EQ(second.label(), QStringLiteral("b#1"));
    first.refreshLabel();
    first.m_name = QStringLiteral("c");
    // The second computation of this owner, hence "#2"; the other owner's value and count are
    // untouched.
    EXPECT_EQ(first.label(), QStringLiteral("c#2"));
    EXPECT_EQ(second.label(), QStringLiteral("b#1"));
}

TEST(CachedDeathTest, reaching_the_value_without_an_owner_stops_the_process)
{
    // This style runs the death test in a freshly started process instead of continuing from a
    // bare fork, which is unreliable once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Owner owner(QStringLiteral("a"));
    EXPECT_DEATH(owner.m_label.wrappedValue(), "This should not get called");
}

} // namespace
