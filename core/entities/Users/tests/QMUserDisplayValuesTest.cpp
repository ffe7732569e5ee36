// Values derived for display: typed sign-in methods, profile colour and
// initials.

#include "core/entities/Users/QMUser.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/services/DataModel/tests/QMTestStore.h"

#include <gtest/gtest.h>

namespace {

class QMUserDisplayValues : public ::testing::Test {
protected:
    // Inserts the user on first use and hands out the same object afterwards, so values set
    // earlier in a test remain until they are overwritten.
    QMUser* user()
    {
        if (!m_user)
            m_user = QMUser::insertInManagedObjectContext(&m_store.mainContext());
        return m_user;
    }

private:
    // The user lives in this store's main context, so the store has to last as long as m_user is
    // used.
    QMTestStore m_store;
    QMUser* m_user = nullptr;
};

} // namespace

TEST_F(QMUserDisplayValues, typed_auth_types_keep_the_stored_order)
{
    user()->setAuthTypes({ QStringLiteral("Password"), QStringLiteral("SIWA") });
    EXPECT_EQ(user()->typedAuthTypes(), (QList<QMUserAuthType> { QMUserAuthTypePassword, QMUserAuthTypeSIWA }));
    EXPECT_TRUE(user()->isAuthorizedWithType(QMUserAuthTypePassword));
    EXPECT_TRUE(user()->isAuthorizedWithType(QMUserAuthTypeSIWA));
    EXPECT_FALSE(user()->isAuthorizedWithType(QMUserAuthTypeAppleID));
    // The comparison is case-sensitive: "password" does not match the stored "Password".
    EXPECT_FALSE(user()->isAuthorizedWithType(QMUserAuthType { QStringLiteral("password") }));

    user()->setAuthTypes({ QStringLiteral("Apple ID"), QStringLiteral("Passkey") });
    // A stored string is wrapped as it is, without checking it against a list of known methods, so
    // "Passkey" keeps its place in the result.
    EXPECT_EQ(user()->typedAuthTypes(),
        (QList<QMUserAuthType> { QMUserAuthTypeAppleID, QMUserAuthType { QStringLiteral("Passkey") } }));
    EXPECT_TRUE(user()->isAuthorizedWithType(QMUserAuthTypeAppleID));
}

TEST_F(QMUserDisplayValues, missing_or_mistyped_auth_types_authorize_nothing)
{
    // The first value reads as Missing, the other three as WrongType. In the mixed list the 3
    // invalidates everything, so even the "Password" stored beside it grants nothing.
    for (const QVariant& stored : { QVariant(), QVariant(QVariantList { 1, 2 }),
             QVariant(QVariantList { QStringLiteral("Password"), 3 }), QVariant(QStringLiteral("Password")) }) {
        // An invalid variant has no type name, and a null pointer must not reach the trace text.
        SCOPED_TRACE(stored.typeName() ? stored.typeName() : "none");
        // Writing by key allows values of the wrong type, which the typed setter would not take.
        user()->setValueForKey(QMUserAttributes::authTypes(), stored);
        EXPECT_TRUE(user()->typedAuthTypes().isEmpty());
        EXPECT_FALSE(user()->isAuthorizedWithType(QMUserAuthTypePassword));
    }
}

TEST_F(QMUserDisplayValues, the_profile_colour_falls_back_to_the_default)
{
    // A null name skips the colour lookup. The empty, lower-case and unknown names do go through
    // it, find no colour, and end at the same default, A66059.
    const struct {
        QString name;
        const char* hex;
    } cases[] = {
        { QStringLiteral("SharedJournalColor5"), "598CA6" },
        { QStringLiteral("SharedJournalColor10"), "CACED0" },
        { QString(), "A66059" },
        { QStringLiteral(""), "A66059" },
        { QStringLiteral("sharedjournalcolor5"), "A66059" },
        { QStringLiteral("teal"), "A66059" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        user()->setProfileColorName(c.name);
        EXPECT_EQ(hexString(user()->profileColor()), QString::fromLatin1(c.hex));
    }
}

TEST_F(QMUserDisplayValues, initials_come_from_the_stored_value_or_the_display_name)
{
    // A null QString stands for a field that is not set, while an empty one is a stored value,
    // which is why empty initials still win over "Ada Lovelace". For "Dr. Martin Luther King Jr."
    // the prefix and suffix are removed, and the first and last remaining words give "MK".
    // "Lovelace, Ada" loses its comma and swaps roles to give "AL". "Agent 47" fails the letter
    // check and falls back to its first grapheme, "A". Three spaces hold no words, so the fallback
    // returns a single space.
    const struct {
        const char* label;
        QString initials;
        QString displayName;
        QString expected;
    } cases[] = {
        { "stored initials win", QStringLiteral("XY"), QStringLiteral("Ada Lovelace"), QStringLiteral("XY") },
        { "empty stored initials win", QStringLiteral(""), QStringLiteral("Ada Lovelace"), QStringLiteral("") },
        { "no display name", QString(), QString(), QStringLiteral("") },
        { "given and family name", QString(), QStringLiteral("Ada Lovelace"), QStringLiteral("AL") },
        { "middle names are skipped", QString(), QStringLiteral("Augusta Ada King"), QStringLiteral("AK") },
        { "extra white space", QString(), QStringLiteral("  Ada \t Lovelace "), QStringLiteral("AL") },
        { "family name first", QString(), QStringLiteral("Lovelace, Ada"), QStringLiteral("AL") },
        { "title and suffix", QString(), QStringLiteral("Dr. Martin Luther King Jr."), QStringLiteral("MK") },
        { "hyphens and apostrophes", QString(), QStringLiteral("Mary-Ann O'Brien"), QStringLiteral("MO") },
        { "letters keep their case", QString(), QStringLiteral("ada lovelace"), QStringLiteral("al") },
        { "non-Latin letters", QString(), QStringLiteral("Émile Zola"), QStringLiteral("ÉZ") },
        { "one word", QString(), QStringLiteral("Ada"), QStringLiteral("A") },
        { "not a name", QString(), QStringLiteral("ada@example.org"), QStringLiteral("a") },
        { "digits", QString(), QStringLiteral("Agent 47"), QStringLiteral("A") },
        // One grapheme of several code points stays whole.
        { "combining mark", QString(), QStringLiteral("E\u0301lise"), QStringLiteral("E\u0301") },
        { "emoji", QString(), QStringLiteral("\U0001F469\u200D\U0001F4BB coder"),
            QStringLiteral("\U0001F469\u200D\U0001F4BB") },
        { "white space only", QString(), QStringLiteral("   "), QStringLiteral(" ") },
        { "empty display name", QString(), QStringLiteral(""), QStringLiteral("") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Both fields are written in each round, since the same user serves all cases and would
        // otherwise carry over the previous values.
        user()->setInitials(c.initials);
        user()->setDisplayName(c.displayName);
        EXPECT_EQ(user()->displayInitials(), c.expected);
    }
}
