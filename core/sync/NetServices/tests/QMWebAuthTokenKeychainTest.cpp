// The saved session token: one account per service, the e-mail read back
// from the comment or the label, deletions that find nothing counted as
// done, and a token that never shows in logs.

#include "core/sync/NetServices/Account/QMWebAuthTokenKeychain.h"
#include "core/foundation/BuildAndDevice/QMKeychain.h"
#include "core/sync/Encryption/tests/KeychainTestSupport.h"

#include <gtest/gtest.h>

namespace {

using keychain_test::SharedKeychainTest;

// The token calls below all pass this service together with the group, and the items added by hand
// carry the same two values, so that saved() finds them.
const QString TokenTestService = QStringLiteral("Quillmark Tokens (Tests)");
const QString TokenTestGroup = QStringLiteral("TEAM.quillmark-access-group");

// The test's keychain, whose deletions of one account fail.
class RefusingRemovalBackend : public platform::KeychainBackend {
public:
    // Wraps the backend already in use, so items stored earlier stay readable and every operation
    // but the removal of the one account goes straight through.
    RefusingRemovalBackend(std::shared_ptr<platform::KeychainBackend> inner, QString refusedAccount)
        : m_inner(std::move(inner))
        , m_refused(std::move(refusedAccount))
    {
    }
    QString name() const override { return QStringLiteral("refusing"); }
    QMStatus add(const platform::KeychainItem& item) override { return m_inner->add(item); }
    QMResult<std::vector<platform::KeychainItem>> findAll(const platform::KeychainQuery& query) const override
    {
        return m_inner->findAll(query);
    }
    QMStatus update(const platform::KeychainQuery& query, const platform::KeychainItemChanges& changes) override
    {
        return m_inner->update(query, changes);
    }
    QMStatus remove(const platform::KeychainQuery& query) override
    {
        // Only a query that names the refused account fails. With "A" refused, removing "B" still
        // reaches the inner backend.
        if (query.account == m_refused) {
            ++refusals;
            return platform::keychainError(platform::KeychainErrorUnavailable);
        }
        return m_inner->remove(query);
    }
    QMStatus replace(const platform::KeychainQuery& existing, const platform::KeychainItem& item) override
    {
        // The inner backend does the whole replacement itself, so whatever it removes on the way
        // does not pass through remove() above and is never refused.
        return m_inner->replace(existing, item);
    }
    int refusals = 0;

private:
    std::shared_ptr<platform::KeychainBackend> m_inner;
    QString m_refused;
};

class QMWebAuthTokenKeychainTest : public SharedKeychainTest {
protected:
    // A failed read also comes back as an empty list. A test that must tell failure from emptiness
    // has to call the keychain class directly, as the one for the unreadable keychain does.
    static QList<QMWebAuthToken> saved()
    {
        QMResult<QList<QMWebAuthToken>> all = QMWebAuthTokenKeychain::allSavedTokens(TokenTestService, TokenTestGroup);
        return all ? *all : QList<QMWebAuthToken>();
    }
};

TEST_F(QMWebAuthTokenKeychainTest, saving_a_token_leaves_only_that_account_and_twice_leaves_one_item)
{
    const QMWebAuthToken ada { QStringLiteral("A"), QStringLiteral("tok-a"), QStringLiteral("ada@example.org") };
    const QMWebAuthToken bob { QStringLiteral("B"), QStringLiteral("tok-b"), std::nullopt };
    // Saving "bob" has to remove "ada", and saving "bob" again must neither fail on the existing
    // item nor add a second one. Three saves therefore end with one token.
    ASSERT_TRUE(QMWebAuthTokenKeychain::save(ada, TokenTestService, TokenTestGroup).ok());
    ASSERT_TRUE(QMWebAuthTokenKeychain::save(bob, TokenTestService, TokenTestGroup).ok());
    ASSERT_TRUE(QMWebAuthTokenKeychain::save(bob, TokenTestService, TokenTestGroup).ok());
    EXPECT_EQ(saved(), QList<QMWebAuthToken> { bob });
    const QMResult<std::optional<QMWebAuthToken>> first
        = QMWebAuthTokenKeychain::savedToken(TokenTestService, TokenTestGroup);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(*first, bob);
}

TEST_F(QMWebAuthTokenKeychainTest, a_refused_deletion_of_the_other_account_is_logged_and_the_save_still_succeeds)
{
    const QMWebAuthToken ada { QStringLiteral("A"), QStringLiteral("tok-a"), std::nullopt };
    const QMWebAuthToken bob { QStringLiteral("B"), QStringLiteral("tok-b"), std::nullopt };
    ASSERT_TRUE(QMWebAuthTokenKeychain::save(ada, TokenTestService, TokenTestGroup).ok());
    // Put in place only after "A" has been saved, so that saving "B" finds another account to
    // delete and meets the refusal.
    auto refusing = std::make_shared<RefusingRemovalBackend>(keychain().backend(), QStringLiteral("A"));
    platform::Keychain::setSharedBackend(refusing);

    EXPECT_TRUE(QMWebAuthTokenKeychain::save(bob, TokenTestService, TokenTestGroup).ok());
    // The test asks for at least one refusal, not an exact number, so it does not depend on how
    // often the deletion is tried. The log line, in contrast, must appear exactly once.
    EXPECT_GT(refusing->refusals, 0) << "A's deletion was asked for";
    EXPECT_EQ(linesWith(QStringLiteral("Error deleting token from keychain - ")).size(), 1);
    // Membership is checked instead of the whole list, because "A" could not be deleted and may
    // still be there.
    EXPECT_TRUE(saved().contains(bob)) << "B itself is never deleted";
}

TEST_F(QMWebAuthTokenKeychainTest, the_email_comes_from_the_comment_else_a_label_with_an_at_sign)
{
    // The third row is the telling one: a comment is present but has no at sign, so it is passed
    // over and the label is used. In the last row neither text has one, and the e-mail stays unset
    // instead of becoming the label's words.
    const struct {
        QString label;
        QString comment;
        std::optional<QString> email;
    } cases[] = {
        { QStringLiteral("Quillmark Token"), QStringLiteral("ada@example.org"), QStringLiteral("ada@example.org") },
        { QStringLiteral("bob@example.org"), QString(), QStringLiteral("bob@example.org") },
        { QStringLiteral("bob@example.org"), QStringLiteral("no at sign"), QStringLiteral("bob@example.org") },
        { QStringLiteral("Quillmark Token"), QString(), std::nullopt },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label.toStdString() + " / " + test.comment.toStdString());
        // Every row stores the same account and expects exactly one token, so nothing may be left
        // over from the row before.
        reset();
        platform::KeychainItem item;
        item.service = TokenTestService;
        item.account = QStringLiteral("U1");
        item.accessGroup = TokenTestGroup;
        item.label = test.label;
        item.comment = test.comment;
        item.data = "the-token";
        // Added directly and not through save(), which leaves the test in control of the label and
        // comment that are read back.
        ASSERT_TRUE(keychain().add(item).ok());
        const QList<QMWebAuthToken> tokens = saved();
        ASSERT_EQ(tokens.size(), 1);
        EXPECT_EQ(tokens.first().email, test.email);
        EXPECT_EQ(tokens.first().token, QStringLiteral("the-token"));
    }
}

TEST_F(QMWebAuthTokenKeychainTest, an_item_with_empty_data_gives_no_token_and_deleting_nothing_succeeds)
{
    platform::KeychainItem blank;
    blank.service = TokenTestService;
    blank.account = QStringLiteral("U1");
    blank.accessGroup = TokenTestGroup;
    ASSERT_TRUE(keychain().add(blank).ok());
    // The item exists but its data was never set. It must be left out of the list, not returned as
    // a token with an empty string.
    EXPECT_TRUE(saved().isEmpty());
    // An empty secret reads as blank or as unreadable: either way a warning.
    EXPECT_EQ(linesWith(QStringLiteral("Unable to read from keychain")).size(), 1);

    reset();
    // Nothing is stored after the reset, so both ways of deleting are tried on a missing item: the
    // whole service here, and a single account below.
    EXPECT_TRUE(QMWebAuthTokenKeychain::deleteSavedTokens(TokenTestService, TokenTestGroup).ok());
    const QMWebAuthToken never { QStringLiteral("Z"), QStringLiteral("tok"), std::nullopt };
    EXPECT_TRUE(QMWebAuthTokenKeychain::remove(never, TokenTestService, TokenTestGroup).ok())
        << "a missing item counts as deleted";
}

TEST_F(QMWebAuthTokenKeychainTest, an_unreadable_keychain_fails_instead_of_reading_as_signed_out)
{
    // A token is really stored before the keychain goes away, so an empty answer would be wrong. A
    // successful read holding no token means signed out; here the read itself has to fail, with an
    // error the caller can recognise.
    ASSERT_TRUE(QMWebAuthTokenKeychain::save(
        { QStringLiteral("A"), QStringLiteral("tok"), std::nullopt }, TokenTestService, TokenTestGroup)
                    .ok());
    makeKeychainUnavailable();
    const QMResult<std::optional<QMWebAuthToken>> read
        = QMWebAuthTokenKeychain::savedToken(TokenTestService, TokenTestGroup);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().is(QMKeychainErrorDomain, QMKeychainErrorUnavailable));
    // A missing item counts as deleted, but an unavailable keychain does not: the token may still
    // be there, so success must not be reported.
    EXPECT_FALSE(QMWebAuthTokenKeychain::deleteSavedTokens(TokenTestService, TokenTestGroup).ok());
}

TEST_F(QMWebAuthTokenKeychainTest, equality_and_the_description_of_a_token)
{
    const QMWebAuthToken plain { QStringLiteral("U1"), QStringLiteral("secret-token"), std::nullopt };
    // Same user and same token as the one above, differing only in the e-mail, so the inequality
    // below shows that the e-mail takes part in the comparison.
    const QMWebAuthToken mailed { QStringLiteral("U1"), QStringLiteral("secret-token"), QStringLiteral("a@b.c") };
    EXPECT_NE(plain, mailed);
    EXPECT_EQ(plain, (QMWebAuthToken { QStringLiteral("U1"), QStringLiteral("secret-token"), std::nullopt }));
    const QString description = mailed.description();
    EXPECT_TRUE(description.contains(QStringLiteral("userID:U1")));
    EXPECT_TRUE(description.contains(QStringLiteral("email:a@b.c")));
    // The description names the user and the e-mail, which is enough to recognise a token in a
    // log, and must leave out the secret itself.
    EXPECT_FALSE(description.contains(QStringLiteral("secret-token")));
}

} // namespace
