// URL query parameters: ordered items with bracketed list names, round trips, the dictionary form
// and the first matching value.
#include "core/entities/Body/QMURLQueryParameters.h"

#include <gtest/gtest.h>

namespace {

using Parameters = QList<std::pair<QString, QVariant>>;

// Writes parameter lists and dictionaries into the query of a URL and reads single values back by
// name. The starting URL already has the item old=1, so comparing the whole query also shows that
// written items replace the earlier ones instead of joining them. Each test takes its own copy
// from base(), because setQueryItems changes the URL it is given.
QUrl base()
{
    return QUrl(QStringLiteral("https://api.example.com/v1/entries?old=1"));
}

TEST(QMURLQueryParameters, writes_items_in_order_with_lists_as_bracketed_names)
{
    // A list becomes one item per element, each named with encoded brackets, so ids with 3 and 7
    // gives two items and an empty list gives none. Within a value &, =, +, # and % are
    // percent-encoded, as they could otherwise end the item or be read differently; a space
    // becomes %20.
    const struct {
        const char* name;
        Parameters parameters;
        QString query;
    } cases[] = {
        { "list then plain", { { QStringLiteral("ids"), QVariantList { 3, 7 } }, { QStringLiteral("limit"), 20 } },
            QStringLiteral("ids%5B%5D=3&ids%5B%5D=7&limit=20") },
        { "plain then list of strings",
            { { QStringLiteral("q"), QStringLiteral("a") },
                { QStringLiteral("tags"), QStringList { QStringLiteral("x"), QStringLiteral("y") } } },
            QStringLiteral("q=a&tags%5B%5D=x&tags%5B%5D=y") },
        { "empty list gives no item", { { QStringLiteral("ids"), QVariantList {} }, { QStringLiteral("a"), 1 } },
            QStringLiteral("a=1") },
        { "booleans and doubles", { { QStringLiteral("f"), true }, { QStringLiteral("d"), 2.5 } },
            QStringLiteral("f=true&d=2.5") },
        { "reserved characters cannot split or alter items",
            { { QStringLiteral("v"), QStringLiteral("a&b=c+d#e%f g") } },
            QStringLiteral("v=a%26b%3Dc%2Bd%23e%25f%20g") },
        { "unicode as UTF-8", { { QStringLiteral("name"), QStringLiteral("Zoë 😀") } },
            QStringLiteral("name=Zo%C3%AB%20%F0%9F%98%80") },
        { "nested list element as JSON", { { QStringLiteral("m"), QVariantList { QVariantList { 1, 2 } } } },
            QStringLiteral("m%5B%5D=%5B1%2C2%5D") },
    };
    for (const auto& c : cases) {
        QUrl url = base();
        QMURLQueryParameters::setQueryItems(url, c.parameters);
        // The fully encoded form is compared because the default form of query() decodes some of
        // the escapes and would hide differences.
        EXPECT_EQ(url.query(QUrl::FullyEncoded), c.query) << c.name;
        EXPECT_EQ(url.path(), QStringLiteral("/v1/entries")) << c.name;
    }
}

TEST(QMURLQueryParameters, values_round_trip)
{
    // The null string at the end must come back as a present, empty value, which differs from the
    // absent value of a missing name.
    const QString values[] = { QStringLiteral("a&b=c"), QStringLiteral("1+1"), QStringLiteral("x y"),
        QStringLiteral("Zoë 😀 日本"), QStringLiteral("100%"), QStringLiteral("#frag?q=1"), QString() };
    for (const QString& value : values) {
        QUrl url = base();
        // The item z follows the tested value, so reading it back shows that an & or # in the
        // value did not cut the query short.
        QMURLQueryParameters::setQueryItems(
            url, Parameters { { QStringLiteral("k"), value }, { QStringLiteral("z"), 1 } });
        EXPECT_EQ(QMURLQueryParameters::queryValue(url, QStringLiteral("k")), std::optional<QString>(value))
            << value.toStdString();
        EXPECT_EQ(
            QMURLQueryParameters::queryValue(url, QStringLiteral("z")), std::optional<QString>(QStringLiteral("1")));
    }
}

TEST(QMURLQueryParameters, dictionary_form)
{
    QUrl url = base();
    QMURLQueryParameters::setQueryItems(url, std::optional<QVariantMap>());
    EXPECT_EQ(url, base()) << "an absent dictionary leaves the URL unchanged";

    QMURLQueryParameters::setQueryItemsWithDictionary(url, QVariantMap {});
    EXPECT_TRUE(url.hasQuery()) << "an empty dictionary leaves an empty query";
    // Together with the check before it this means that the URL keeps a question mark with nothing
    // after it, and old=1 is gone.
    EXPECT_EQ(url.query(), QString());

    // QVariantMap is sorted by key, so a is written before b although b is listed first here.
    QMURLQueryParameters::setQueryItems(url,
        QVariantMap { { QStringLiteral("b"), QVariantList { 3, 7 } }, { QStringLiteral("a"), QStringLiteral("x") } });
    EXPECT_EQ(url.query(QUrl::FullyEncoded), QStringLiteral("a=x&b%5B%5D=3&b%5B%5D=7"));
}

TEST(QMURLQueryParameters, reads_the_first_matching_value)
{
    // Names match by case, so EntryId is passed over and the later entryId gives B. A name without
    // an equals sign has no value, while "empty=" has an empty one. Percent escapes are decoded in
    // names and values, but a bare plus stays a plus and does not become a space.
    const struct {
        const char* url;
        const char* name;
        std::optional<QString> value;
    } cases[] = {
        { "quillmark://view?entryId=A&entryId=B", "entryId", QStringLiteral("A") },
        { "quillmark://view?EntryId=A&entryId=B", "entryId", QStringLiteral("B") },
        { "quillmark://view?flag&x=1", "flag", std::nullopt },
        { "quillmark://view?empty=&x=1", "empty", QString() },
        { "quillmark://view?x=1", "y", std::nullopt },
        { "quillmark://view", "x", std::nullopt },
        { "quillmark://view?code=a%2Bb%20c+d", "code", QStringLiteral("a+b c+d") },
        { "quillmark://view?n%C3%A4me=%E2%9C%93", "n\xC3\xA4me", QStringLiteral("✓") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            QMURLQueryParameters::queryValueForName(QUrl(QString::fromUtf8(c.url)), QString::fromUtf8(c.name)), c.value)
            << c.url;
}

} // namespace
