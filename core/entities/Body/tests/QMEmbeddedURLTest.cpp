// Embedded URLs: moment URL kinds, identifiers and markdown by type, the cached moment flag,
// equality, kept hashes and copies.
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLAttributeFinder.h"

#include "platform/foundation/Archives/KeyedArchive.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

// Latin-1 is enough because the case tables keep their URLs as plain ASCII literals. QUrl parses
// in its tolerant mode here, so a literal that it cannot read gives an invalid QUrl and no failure
// at this point.
QUrl url(const char* text)
{
    return QUrl(QString::fromLatin1(text));
}

// One entry is all the tests need to tell present attributes from absent or empty ones, and two
// calls with the same name give maps that compare equal.
QVariantMap site(const char* name)
{
    return { { QStringLiteral("knownSiteName"), QString::fromLatin1(name) } };
}

// The kind comes from the first path segment and the identifier from the second, while the form
// with a host and no path counts as an image. A path with one slash works like one with three. The
// refused rows cover a path without an identifier and two kinds that are not attachments, and
// these give a null result instead of a value with a wrong type.
TEST(QMEmbeddedURL, moment_url_constructor_accepts_attachment_kinds_only)
{
    const struct {
        const char* url;
        const char* type; // nullptr: no object
        const char* identifier;
    } cases[] = {
        { "quillmark-moment://ABC", "image", "ABC" },
        { "quillmark-moment:///audio/ABC", "audio", "ABC" },
        { "quillmark-moment:/video/ABC", "video", "ABC" },
        { "quillmark-moment:///pdfAttachment/ABC", "pdfAttachment", "ABC" },
        { "quillmark-moment:///moment/ABC", nullptr, nullptr },
        { "quillmark-moment:///audio", nullptr, nullptr },
        { "quillmark-moment:///external-video/ABC", nullptr, nullptr },
    };
    for (const auto& c : cases) {
        const QMEmbeddedURLRef value = QMEmbeddedURL::createWithMomentURL(url(c.url));
        // Rows without a type expect no object, so the loop has to move on before the checks below
        // dereference the pointer.
        if (!c.type) {
            EXPECT_EQ(value, nullptr) << c.url;
            continue;
        }
        ASSERT_NE(value, nullptr) << c.url;
        EXPECT_EQ(value->urlType(), QString::fromLatin1(c.type));
        EXPECT_EQ(value->identifier(), QString::fromLatin1(c.identifier));
        EXPECT_TRUE(value->urlTypeIsMoment());
        // The markdown repeats the URL in the spelling it came with: the row with one slash gives
        // "![](quillmark-moment:/video/ABC)", not the form with three slashes.
        EXPECT_EQ(value->embeddableMarkdownString(), QStringLiteral("![](%1)").arg(QString::fromLatin1(c.url)));
        // The four optionals are joined with "or", so a single one that is set fails the check.
        EXPECT_FALSE(
            value->embeddableHtml() || value->contentURL() || value->originalEntryString() || value->attributes());
    }
}

// Three behaviours are told apart. A moment gives the last path segment as identifier and an image
// link as markdown. A rule line gives a fixed identifier, and "---" unless it was created with its
// own markdown such as "***". The other types give the whole URL for both, query included, and the
// HTML in the last row has no influence on either.
TEST(QMEmbeddedURL, identifier_and_markdown_by_type)
{
    const struct {
        QMEmbeddedURLRef value;
        QString identifier;
        QString markdown;
    } cases[] = {
        { QMEmbeddedURL::create(url("quillmark-moment:///audio/A1"), QMEmbeddedURLTypeMoment), QStringLiteral("A1"),
            QStringLiteral("![](quillmark-moment:///audio/A1)") },
        { QMEmbeddedURL::embeddedURLForHorizonalRuleLine(), QStringLiteral("horizonal-rule-line"),
            QStringLiteral("---") },
        { QMEmbeddedURL::create(QUrl(QStringLiteral("horizonal-rule-line")), QMEmbeddedURLTypeHorizontalRuleLine,
              std::nullopt, std::nullopt, QStringLiteral("***")),
            QStringLiteral("horizonal-rule-line"), QStringLiteral("***") },
        { QMEmbeddedURL::create(url("https://example.com/a?b=c"), QMEmbeddedURLTypePreview),
            QStringLiteral("https://example.com/a?b=c"), QStringLiteral("https://example.com/a?b=c") },
        { QMEmbeddedURL::create(
              url("quillmark://view?entryId=AB12"), QMEmbeddedURLTypeQuillmarkEntry, QStringLiteral("<p>x</p>")),
            QStringLiteral("quillmark://view?entryId=AB12"), QStringLiteral("quillmark://view?entryId=AB12") },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value->identifier(), c.identifier);
        EXPECT_EQ(c.value->embeddableMarkdownString(), c.markdown);
    }
    const QMEmbeddedURLRef rule = QMEmbeddedURL::embeddedURLForHorizonalRuleLine(site("x"));
    EXPECT_EQ(rule->url().toString(), QStringLiteral("horizonal-rule-line"));
    // The rule line's URL is a bare word without a scheme, which QUrl treats as relative. Code
    // that expects a scheme on every embedded URL would miss this one.
    EXPECT_TRUE(rule->url().isRelative());
    EXPECT_EQ(rule->urlType(), QStringLiteral("horizontal-rule-line"));
    EXPECT_EQ(rule->attributes(), site("x"));
}

// The value has the audio type and a moment URL, so the flag starts out true. Once it is
// overwritten with false, identifier() gives the full URL in place of "A1" and the markdown loses
// its "![](...)" wrapping, although neither URL nor type has changed. Both methods therefore
// depend on the flag and do not look at the URL again.
TEST(QMEmbeddedURL, moment_flag_is_cached_and_can_be_overwritten)
{
    const QMEmbeddedURLRef value = QMEmbeddedURL::create(url("quillmark-moment:///audio/A1"), QMEmbeddedURLTypeAudio);
    EXPECT_TRUE(value->urlTypeIsMoment());
    value->setUrlTypeIsMoment(false);
    EXPECT_FALSE(value->urlTypeIsMoment());
    EXPECT_EQ(value->identifier(), QStringLiteral("quillmark-moment:///audio/A1"));
    EXPECT_EQ(value->embeddableMarkdownString(), QStringLiteral("quillmark-moment:///audio/A1"));
}

// Equality covers URL, type, attributes, markdown and HTML. Absent attributes equal an empty map,
// but absent markdown or HTML differs from a present one.
TEST(QMEmbeddedURL, equality_rules)
{
    // The optional arguments come in another order than in create(): attributes first, then
    // markdown, then HTML, so that a row can leave out the trailing ones. The content URL is
    // passed as absent each time, which means this table says nothing about how equality treats
    // it.
    const auto make = [](const char* text, const QString& type, std::optional<QVariantMap> attributes = std::nullopt,
                          std::optional<QString> markdown = std::nullopt, std::optional<QString> html = std::nullopt) {
        return QMEmbeddedURL::create(url(text), type, html, std::nullopt, markdown, attributes);
    };
    // Despite its name this holds the preview type. The row marked "type" depends on that: it sets
    // a preview against an external video with the same URL.
    const QString video = QMEmbeddedURLTypePreview;
    const struct {
        QMEmbeddedURLRef a;
        QMEmbeddedURLRef b;
        bool equal;
        const char* why;
    } cases[] = {
        { make("https://vimeo.com/1", video), make("https://vimeo.com/1", video), true, "same fields" },
        { make("https://vimeo.com/1", video), make("https://vimeo.com/1", video, QVariantMap()), true,
            "absent and empty attributes" },
        { make("https://vimeo.com/1", video), make("https://vimeo.com/1", video, site("Vimeo")), false,
            "absent and non-empty attributes" },
        { make("https://vimeo.com/1", video, site("Vimeo")), make("https://vimeo.com/1", video, site("Vimeo")), true,
            "equal attributes" },
        { make("https://vimeo.com/1", video), make("https://vimeo.com/1", video, std::nullopt, QStringLiteral("x")),
            false, "markdown absent against present" },
        { make("https://vimeo.com/1", video),
            make("https://vimeo.com/1", video, std::nullopt, std::nullopt, QStringLiteral("<p/>")), false,
            "html absent against present" },
        { make("https://vimeo.com/1", video), make("https://vimeo.com/1", QMEmbeddedURLTypeExternalVideo), false,
            "type" },
        { make("https://vimeo.com/1", video), make("https://vimeo.com/2", video), false, "url" },
        { QMEmbeddedURL::createWithMomentURL(url("quillmark-moment:/audio/ABC")),
            QMEmbeddedURL::createWithMomentURL(url("quillmark-moment:///audio/ABC")), false,
            "two path forms of one attachment" },
        { QMEmbeddedURL::createWithMomentURL(url("quillmark-moment://abc")),
            QMEmbeddedURL::createWithMomentURL(url("quillmark-moment://ABC")), true, "host case" },
    };
    for (const auto& c : cases) {
        // Each pair is compared in both directions, because a rule such as "absent equals empty"
        // could easily be written for one side alone.
        EXPECT_EQ(c.a->isEqual(c.b.get()), c.equal) << c.why;
        EXPECT_EQ(c.b->isEqual(c.a.get()), c.equal) << c.why;
        // Equal values must share a hash or hashed containers would miss them. Unequal values may
        // collide, so nothing is asked of their hashes.
        if (c.equal) {
            EXPECT_EQ(c.a->hash(), c.b->hash()) << c.why;
        }
    }
    EXPECT_FALSE(cases[0].a->isEqual(nullptr));

    // The two functors make the set go by value and not by object. The first two inserts are
    // separate objects with the same fields and count as one; the third has the same URL but
    // carries attributes, so it stays, which makes two.
    std::unordered_set<QMEmbeddedURLRef, QMEmbeddedURLRefHash, QMEmbeddedURLRefEqual> set;
    set.insert(cases[0].a);
    set.insert(cases[0].b);
    set.insert(cases[2].b);
    EXPECT_EQ(set.size(), 2u);
}

// The hash is read before the URL changes and must come back the same afterwards, so a value that
// already sits in a hashed container keeps its bucket. The identifier is not frozen in this way
// and follows the new URL from A to B.
TEST(QMEmbeddedURL, hash_is_kept_when_the_url_is_replaced)
{
    const QMEmbeddedURLRef value = QMEmbeddedURL::createWithMomentURL(url("quillmark-moment://A"));
    const std::size_t before = value->hash();
    value->setUrl(url("quillmark-moment://B"));
    EXPECT_EQ(value->hash(), before);
    EXPECT_EQ(value->identifier(), QStringLiteral("B"));
}

TEST(QMEmbeddedURL, copies)
{
    const QMEmbeddedURLRef plain = QMEmbeddedURL::createWithMomentURL(url("quillmark-moment://A"));
    // Asking for no attributes on a value that has none returns the same object. A caller
    // therefore cannot count on a fresh copy, and a setter called on the result would change the
    // original too.
    EXPECT_EQ(plain->copyWithAttributes(std::nullopt).get(), plain.get());
    const QMEmbeddedURLRef withSite = plain->copyWithAttributes(site("YouTube"));
    EXPECT_NE(withSite.get(), plain.get());
    EXPECT_EQ(withSite->attributes(), site("YouTube"));
    // Here there is something to remove, so a new object is made and withSite keeps its
    // attributes.
    const QMEmbeddedURLRef stripped = withSite->copyWithAttributes(std::nullopt);
    EXPECT_NE(stripped.get(), withSite.get());
    EXPECT_FALSE(stripped->attributes());

    // Every optional field is filled, so that a field dropped on the way to the new URL shows up
    // in the comparisons below.
    const QMEmbeddedURLRef full
        = QMEmbeddedURL::create(url("quillmark-moment:///video/V1"), QMEmbeddedURLTypeVideo, QStringLiteral("<v/>"),
            url("https://x.test/e"), QStringLiteral("![x](quillmark-moment:///video/V1)"), site("s"));
    const QMEmbeddedURLRef moved = full->copyToNewMomentURL(url("quillmark-moment:///video/V2"));
    EXPECT_EQ(moved->url(), url("quillmark-moment:///video/V2"));
    // The identifier is derived from the new URL and not carried over with the other fields.
    EXPECT_EQ(moved->identifier(), QStringLiteral("V2"));
    EXPECT_EQ(moved->urlType(), full->urlType());
    EXPECT_EQ(moved->embeddableHtml(), full->embeddableHtml());
    EXPECT_EQ(moved->contentURL(), full->contentURL());
    // The original markdown is copied as it stands, so it still names V1 while the URL names V2.
    EXPECT_EQ(moved->originalEntryString(), full->originalEntryString());
    EXPECT_EQ(moved->attributes(), full->attributes());
}

// Attributes appear by key alone: the value "s" is not in the expected text. Absent attributes
// print as nil, and present ones as a parenthesised block with each key on its own indented line.
TEST(QMEmbeddedURL, description_lists_attribute_keys_or_nil)
{
    EXPECT_EQ(QMEmbeddedURL::createWithMomentURL(url("quillmark-moment://A"))->description(),
        QStringLiteral("<QMEmbeddedURL url:quillmark-moment://A attribute-keys:nil>"));
    EXPECT_EQ(QMEmbeddedURL::createWithMomentURL(url("quillmark-moment://A"), site("s"))->description(),
        QStringLiteral("<QMEmbeddedURL url:quillmark-moment://A attribute-keys:(\n    knownSiteName\n)>"));
}

TEST(QMEmbeddedURL, attribute_finder_is_made_once_and_bound_to_its_value)
{
    const QMEmbeddedURLRef value = QMEmbeddedURL::createWithMomentURL(url("quillmark-moment://A"));
    const auto finder = value->attrFinder();
    ASSERT_NE(finder, nullptr);
    EXPECT_EQ(value->attrFinder(), finder);
    // The finder leads back to the value that made it, and its fetch state is still unknown, so
    // asking for a finder does not by itself mark a fetch as begun.
    EXPECT_EQ(finder->url(), value);
    EXPECT_EQ(finder->fetchState(), QMPreviewFetcherFetchState::unknown);
    // A finder set from outside takes the place of the one made at first use, and later calls
    // return it.
    const auto replacement = std::make_shared<QMEmbeddedURLAttributeFinder>(value);
    value->setAttrFinder(replacement);
    EXPECT_EQ(value->attrFinder(), replacement);
}

// A failed encode is passed on as the error of the same result type, so the caller needs one check
// for both halves. Decoding gets the class's own allow-list, as the decoder refuses objects of
// classes outside it.
QMResult<QMEmbeddedURLRef> roundTrip(const QMEmbeddedURL& value)
{
    const QMResult<QByteArray> archive = platform::KeyedArchive::encode(value);
    if (!archive)
        return archive.error();
    return platform::KeyedArchive::decodeObjectOfClass<QMEmbeddedURL>(*archive, QMEmbeddedURL::secureCodingClasses());
}

TEST(QMEmbeddedURL, archive_round_trip)
{
    // The three values cover different shapes: every field set, a moment URL with a single slash
    // whose form must survive, and a rule line with a relative URL and a map that is present but
    // empty.
    const QMEmbeddedURLRef values[] = {
        QMEmbeddedURL::create(url("https://www.youtube.com/watch?v=abc"), QMEmbeddedURLTypePreview,
            QStringLiteral("<iframe/>"), url("http://www.youtube.com/embed/abc?rel=0"),
            QStringLiteral("https://www.youtube.com/watch?v=abc"), site("YouTube")),
        QMEmbeddedURL::createWithMomentURL(url("quillmark-moment:/audio/ABC")),
        QMEmbeddedURL::embeddedURLForHorizonalRuleLine(QVariantMap()),
    };
    for (const QMEmbeddedURLRef& value : values) {
        const QMResult<QMEmbeddedURLRef> decoded = roundTrip(*value);
        ASSERT_TRUE(decoded) << decoded.error().description().toStdString();
        EXPECT_TRUE((*decoded)->isEqual(value.get())) << value->description().toStdString();
        // isEqual() takes empty and absent attributes for the same, so it would not notice if the
        // rule line's empty map came back as absent. Comparing the optionals directly does.
        EXPECT_EQ((*decoded)->attributes(), value->attributes());
        EXPECT_EQ((*decoded)->url(), value->url());
    }
}

// Holds several embedded URLs in one archive.
class URLList : public platform::Codable {
public:
    // The same name has to be registered with a factory and put in the allow-list before an
    // archive of this class can be decoded.
    QString className() const override { return QStringLiteral("QMTestEmbeddedURLList"); }
    void encode(platform::KeyedArchiver& archiver) const override
    {
        archiver.encodeObjects(QStringLiteral("list"), urls);
    }
    QList<QMEmbeddedURLRef> urls;
};

// With several embedded URLs in one archive, each must get back its own URL and content URL and
// not those of a neighbour. For that reason all the URLs differ, and some values have a content
// URL while others have none.
TEST(QMEmbeddedURL, several_values_in_one_archive_keep_their_own_urls)
{
    // Registration ties the class name to a factory and has to come before the decode. The factory
    // reads the key "list", the one that encode() writes.
    platform::KeyedArchive::registerClass(QStringLiteral("QMTestEmbeddedURLList"),
        [](platform::KeyedUnarchiver& unarchiver) -> std::shared_ptr<platform::Codable> {
            auto list = std::make_shared<URLList>();
            list->urls = unarchiver.decodeObjectsOfClass<QMEmbeddedURL>(QStringLiteral("list"));
            return list;
        });
    URLList list;
    for (const char* text : { "quillmark-moment://A1", "quillmark-moment:///audio/B2", "quillmark-moment:/video/C3" })
        list.urls.append(QMEmbeddedURL::createWithMomentURL(url(text)));
    list.urls.append(QMEmbeddedURL::create(url("https://youtu.be/x"), QMEmbeddedURLTypePreview, std::nullopt,
        url("http://www.youtube.com/embed/x"), QStringLiteral("orig")));
    list.urls.append(QMEmbeddedURL::create(
        url("https://vimeo.com/1"), QMEmbeddedURLTypePreview, std::nullopt, url("http://player.vimeo.com/video/1")));
    const QMResult<QByteArray> data = platform::KeyedArchive::encode(list);
    ASSERT_TRUE(data);
    // The list is the root object of the archive, so its class name must be allowed next to those
    // an embedded URL needs.
    QSet<QString> allowed = QMEmbeddedURL::secureCodingClasses();
    allowed.insert(QStringLiteral("QMTestEmbeddedURLList"));
    const auto decoded = platform::KeyedArchive::decodeObjectOfClass<URLList>(*data, allowed);
    ASSERT_TRUE(decoded) << decoded.error().description().toStdString();
    // The sizes are asserted first, because the loop uses the original's indexes on the decoded
    // list.
    ASSERT_EQ((*decoded)->urls.size(), list.urls.size());
    for (qsizetype i = 0; i < list.urls.size(); ++i) {
        EXPECT_TRUE((*decoded)->urls.at(i)->isEqual(list.urls.at(i).get()))
            << list.urls.at(i)->description().toStdString();
        // Compared separately so that the check holds whether or not isEqual() looks at the
        // content URL.
        EXPECT_EQ((*decoded)->urls.at(i)->contentURL(), list.urls.at(i)->contentURL());
    }
}

// Writes an archive object of the embedded-URL class with chosen fields.
class HandMadeArchive : public platform::Codable {
public:
    // Borrowing the real class name makes the decoder build a QMEmbeddedURL from whatever fields a
    // case supplies, including combinations that the real encoder would not write.
    QString className() const override { return QMEmbeddedURL::archiveClassName; }
    void encode(platform::KeyedArchiver& archiver) const override
    {
        // A null pointer leaves the key out altogether, which is how the "no _url" case is made.
        if (url)
            archiver.encodeObject(QStringLiteral("_url"), url.get());
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            archiver.encode(it.key(), it.value());
    }
    // The base type lets a case put an object of the wrong class here.
    std::shared_ptr<platform::Codable> url;
    QVariantMap values;
};

class OtherClass : public platform::Codable {
public:
    // The object carries the key of an archived URL and a valid text under it, so the class name
    // is what gets it refused.
    QString className() const override { return QStringLiteral("QMSomethingElse"); }
    void encode(platform::KeyedArchiver& archiver) const override
    {
        archiver.encode(QStringLiteral("NS.relative"), QStringLiteral("https://x.test"));
    }
};

TEST(QMEmbeddedURL, decoding_requires_url_and_type_and_refuses_other_classes)
{
    QMEmbeddedURL::secureCodingClasses();
    const auto urlObject = std::make_shared<QMArchivedURL>(url("https://vimeo.com/1"));
    // The two required fields, URL and type, make the decode fail when they are absent or of the
    // wrong kind. The optional attributes are treated more mildly: a text in place of a dictionary
    // is dropped and the value still decodes.
    const struct {
        std::shared_ptr<platform::Codable> url;
        QVariantMap values;
        bool decodes;
        const char* why;
    } cases[] = {
        { urlObject, { { QStringLiteral("_urlType"), QStringLiteral("url-preview") } }, true, "minimal" },
        { nullptr, { { QStringLiteral("_urlType"), QStringLiteral("url-preview") } }, false, "no _url" },
        { urlObject, {}, false, "no _urlType" },
        { urlObject, { { QStringLiteral("_urlType"), 7 } }, false, "_urlType not a string" },
        { std::make_shared<OtherClass>(), { { QStringLiteral("_urlType"), QStringLiteral("url-preview") } }, false,
            "_url of a class outside the allow-list" },
        { urlObject,
            { { QStringLiteral("_urlType"), QStringLiteral("url-preview") },
                { QStringLiteral("_attributes"), QStringLiteral("x") } },
            true, "_attributes not a dictionary" },
    };
    for (const auto& c : cases) {
        HandMadeArchive archive;
        archive.url = c.url;
        archive.values = c.values;
        const QMResult<QByteArray> data = platform::KeyedArchive::encode(archive);
        // Encoding has to succeed even for the bad rows, or a failure there could be taken for the
        // refusal that the decoder should give.
        ASSERT_TRUE(data) << c.why;
        const auto decoded
            = platform::KeyedArchive::decodeObjectOfClass<QMEmbeddedURL>(*data, QMEmbeddedURL::secureCodingClasses());
        EXPECT_EQ(bool(decoded), c.decodes) << c.why;
        if (decoded) {
            EXPECT_EQ((*decoded)->url(), url("https://vimeo.com/1"));
            EXPECT_FALSE((*decoded)->attributes()) << c.why;
            EXPECT_FALSE((*decoded)->contentURL() || (*decoded)->embeddableHtml() || (*decoded)->originalEntryString());
        }
    }
}

TEST(QMEmbeddedURL, archived_url_text_is_bounded_and_must_parse)
{
    QMEmbeddedURL::secureCodingClasses();
    // A space in the host makes the URL invalid, and an empty text is refused as well. The last
    // text is one that would parse, but its 15-character prefix puts it 15 characters over the
    // limit, so its length is what rules it out.
    const struct {
        QString text;
        bool decodes;
    } cases[] = {
        { QStringLiteral("https://x.test/a"), true },
        { QStringLiteral("http://exa mple.com"), false },
        { QString(), false },
        { QStringLiteral("https://x.test/") + QString(QMArchivedURL::maxTextLength, QLatin1Char('a')), false },
    };
    for (const auto& c : cases) {
        // Writes the text under the archived URL's class name without passing it through QUrl, so
        // that broken and overlong texts reach the decoder unchanged.
        class RawURL : public platform::Codable {
        public:
            explicit RawURL(QString text)
                : text(std::move(text))
            {
            }
            QString className() const override { return QMArchivedURL::archiveClassName; }
            void encode(platform::KeyedArchiver& archiver) const override
            {
                archiver.encode(QStringLiteral("NS.relative"), text);
            }
            QString text;
        };
        HandMadeArchive archive;
        archive.url = std::make_shared<RawURL>(c.text);
        archive.values = { { QStringLiteral("_urlType"), QStringLiteral("url-preview") } };
        const QMResult<QByteArray> data = platform::KeyedArchive::encode(archive);
        ASSERT_TRUE(data);
        const auto decoded
            = platform::KeyedArchive::decodeObjectOfClass<QMEmbeddedURL>(*data, QMEmbeddedURL::secureCodingClasses());
        // The text is cut to 40 characters to keep the overlong case from flooding the failure
        // message.
        EXPECT_EQ(bool(decoded), c.decodes) << c.text.left(40).toStdString();
    }
}

} // namespace
