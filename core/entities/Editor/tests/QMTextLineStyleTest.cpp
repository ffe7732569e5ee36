// Line styles: defaults and upper-case UUIDs, the full initialiser, equality and hash, copies,
// typing styles and one block style.
#include "core/entities/Editor/Styles/QMTextLineStyle.h"

#include "core/model/Model/QMUniversallyUniqueAttribute.h"

#include "platform/foundation/Archives/KeyedArchive.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>
#include <limits>

namespace {

const QString kID = QStringLiteral("6F1C1C2A-0D5B-4C7E-9E49-3B8C8E7F0A11");

std::shared_ptr<QMMutableTextLineStyle> bodyStyle(const QString& identifier = kID)
{
    return std::make_shared<QMMutableTextLineStyle>(identifier);
}

std::shared_ptr<const QMTextButtonStyle> button(const QString& type)
{
    return std::make_shared<QMTextButtonStyle>(false, nullptr, nullptr, type, nullptr);
}

std::shared_ptr<QMTextLineStyle> decode(const QByteArray& archive, QMError* error = nullptr)
{
    QMResult<std::shared_ptr<QMTextLineStyle>> decoded
        = platform::KeyedArchive::decodeObjectOfClass<QMTextLineStyle>(archive, QMTextLineStyle::secureCodingClasses());
    if (!decoded) {
        if (error)
            *error = decoded.error();
        return nullptr;
    }
    return *decoded;
}

// One field changed on a raw mutable copy (no setter rules).
struct FieldCase {
    const char* field;
    std::function<void(QMMutableTextLineStyle&)> change;
};

} // namespace

TEST(QMTextLineStyle, fresh_styles_have_defaults_and_upper_case_uuid_identifiers)
{
    const auto style = QMTextLineStyle::create();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(style->identifier())
                    .hasMatch())
        << style->identifier().toStdString();
    EXPECT_NE(QMTextLineStyle::create()->identifier(), style->identifier());
    EXPECT_EQ(style->listStyle(), QMTextLineListStyleNone);
    EXPECT_EQ(style->lineHeightStyle(), QMTextLineHeightStyleNormal);
    EXPECT_EQ(style->headerLevel(), 0);
    EXPECT_EQ(style->listNumber(), 0);
    EXPECT_EQ(style->indentLevel(), 0);
    EXPECT_FALSE(style->buttonStyle());
    EXPECT_FALSE(style->hasBlockStyle());

    const auto automatic = QMTextLineStyle::automaticHeaderLineStyle();
    EXPECT_EQ(automatic->headerLevel(), QMTextHeaderStyleAutomatic);
    EXPECT_TRUE(automatic->isHeader());
    EXPECT_EQ(automatic->visibleHeaderLevel(), 1);
    const auto noHeader = QMTextLineStyle::explicitlyNoHeaderLineStyle();
    EXPECT_FALSE(noHeader->isHeader());
    EXPECT_NE(noHeader->identifier(), QMTextLineStyle::explicitlyNoHeaderLineStyle()->identifier());
}

TEST(QMTextLineStyle, full_initialiser_stores_values_without_setter_rules)
{
    const auto style
        = QMTextLineStyle::createWithHeaderLevel(2, QMTextLineListStyleChecked, 7, true, true, true, 3, kID);
    EXPECT_EQ(style->headerLevel(), 2);
    EXPECT_EQ(style->listStyle(), QMTextLineListStyleChecked);
    EXPECT_EQ(style->listNumber(), 7);
    EXPECT_TRUE(style->isChecked());
    EXPECT_TRUE(style->isQuoted());
    EXPECT_TRUE(style->isCodeBlock());
    EXPECT_EQ(style->indentLevel(), 3);
    EXPECT_EQ(style->identifier(), kID);
    EXPECT_TRUE(style->isListItem());
    EXPECT_TRUE(style->requiresSurroundingBlankLines());
}

TEST(QMTextLineStyle, equality_covers_every_field_and_hash_follows)
{
    const std::vector<FieldCase> cases = {
        { "identifier", [](QMMutableTextLineStyle& s) { s.setIdentifier(QStringLiteral("other")); } },
        { "no identifier", [](QMMutableTextLineStyle& s) { s.setIdentifier(QString()); } },
        { "header level", [](QMMutableTextLineStyle& s) { s.setHeaderLevel(QMTextHeaderStyleAutomatic); } },
        { "list style", [](QMMutableTextLineStyle& s) { s.setListStyle(QMTextLineListStyleBullet); } },
        { "line height", [](QMMutableTextLineStyle& s) { s.setLineHeightStyle(QMTextLineHeightStyleTall); } },
        { "button", [](QMMutableTextLineStyle& s) { s.setButtonStyle(button(QStringLiteral("a"))); } },
        { "list number", [](QMMutableTextLineStyle& s) { s.setListNumber(4); } },
        { "indent level", [](QMMutableTextLineStyle& s) { s.setIndentLevel(2); } },
        { "scalable offset", [](QMMutableTextLineStyle& s) { s.setScalableOffset(0.5); } },
        { "checked", [](QMMutableTextLineStyle& s) { s.setIsChecked(true); } },
        { "quoted", [](QMMutableTextLineStyle& s) { s.setIsQuoted(true); } },
        { "code block", [](QMMutableTextLineStyle& s) { s.setIsCodeBlock(true); } },
    };
    // A numbered, checked-capable base whose fields the setters may change.
    const auto base
        = QMTextLineStyle::createWithHeaderLevel(0, QMTextLineListStyleNumbered, 1, false, false, false, 1, kID);
    for (const FieldCase& c : cases) {
        auto changed = base->mutableCopy();
        if (std::string(c.field) == "checked")
            changed
                = QMTextLineStyle::createWithHeaderLevel(0, QMTextLineListStyleChecked, 1, true, false, false, 1, kID)
                      ->mutableCopy();
        else
            c.change(*changed);
        auto reference = base->mutableCopy();
        if (std::string(c.field) == "checked")
            reference
                = QMTextLineStyle::createWithHeaderLevel(0, QMTextLineListStyleChecked, 1, false, false, false, 1, kID)
                      ->mutableCopy();
        EXPECT_FALSE(changed->isEqual(*reference)) << c.field;
        EXPECT_FALSE(reference->isEqual(*changed)) << c.field;
    }
    // Either class, equal fields: equal with equal hashes; buttons compare by value.
    auto a = base->mutableCopy();
    auto b = base->copy()->mutableCopy();
    a->setButtonStyle(button(QStringLiteral("same")));
    b->setButtonStyle(button(QStringLiteral("same")));
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_TRUE(base->isEqual(*base->mutableCopy()));
    EXPECT_EQ(base->hash(), base->mutableCopy()->hash());
    EXPECT_FALSE(base->isEqual(*QMTextAtomicUnit::create()));
    // Null identifiers are equal only to each other.
    EXPECT_TRUE(bodyStyle(QString())->isEqual(*bodyStyle(QString())));
    EXPECT_FALSE(bodyStyle(QString())->isEqual(*bodyStyle(QStringLiteral(""))));
}

TEST(QMTextLineStyle, copies_share_immutable_styles_and_detach_mutable_ones)
{
    const auto immutable = QMTextLineStyle::createWithIdentifier(kID);
    EXPECT_EQ(immutable->copy().get(), immutable.get());

    const auto mutableStyle = immutable->mutableCopy();
    EXPECT_TRUE(mutableStyle->isEqual(*immutable));
    mutableStyle->setHeaderLevel(3);
    EXPECT_EQ(immutable->headerLevel(), 0);

    const auto frozen = mutableStyle->copy();
    EXPECT_NE(frozen.get(), mutableStyle.get());
    EXPECT_EQ(frozen->className(), QStringLiteral("QMTextLineStyle"));
    EXPECT_TRUE(frozen->isEqual(*mutableStyle));
    mutableStyle->setHeaderLevel(4);
    EXPECT_EQ(frozen->headerLevel(), 3);

    // The symbol cache travels with the list information.
    QMTextLineStyle::SymbolCache cache;
    cache.text = platform::AttributedString(QStringLiteral("•"));
    cache.darkMode = true;
    immutable->setCachedSymbol(cache);
    const auto withCache = immutable->mutableCopy();
    ASSERT_TRUE(withCache->cachedSymbol().text);
    EXPECT_TRUE(withCache->cachedSymbol().darkMode);
    withCache->setListNumber(2);
    EXPECT_FALSE(withCache->cachedSymbol().text);
}

TEST(QMTextLineStyle, typing_style_drops_line_height_and_button)
{
    const auto plain = QMTextLineStyle::createWithIdentifier(kID);
    EXPECT_EQ(plain->validStyleForTypingAttributes().get(), plain.get());

    auto tall = bodyStyle();
    tall->setLineHeightStyle(QMTextLineHeightStyleTall);
    tall->setButtonStyle(button(QStringLiteral("b")));
    const auto typing = tall->validStyleForTypingAttributes();
    EXPECT_EQ(typing->className(), QStringLiteral("QMTextLineStyle"));
    EXPECT_EQ(typing->lineHeightStyle(), QMTextLineHeightStyleNormal);
    EXPECT_FALSE(typing->buttonStyle());
    EXPECT_EQ(typing->identifier(), kID);
    EXPECT_EQ(tall->lineHeightStyle(), QMTextLineHeightStyleTall);
}

TEST(QMTextLineStyle, setters_keep_one_block_style)
{
    {
        auto s = bodyStyle();
        s->setListStyle(QMTextLineListStyleNumbered);
        EXPECT_EQ(s->listNumber(), 1);
        EXPECT_EQ(s->indentLevel(), 1);
        s->setListStyle(QMTextLineListStyleNone);
        EXPECT_EQ(s->listNumber(), 1);
        EXPECT_EQ(s->indentLevel(), 0);
        EXPECT_FALSE(s->isListItem());
    }
    {
        auto s = bodyStyle();
        s->setIsQuoted(true);
        EXPECT_EQ(s->indentLevel(), 1);
        s->setIndentLevel(3);
        EXPECT_EQ(s->indentLevel(), 1);
        EXPECT_TRUE(s->isQuoted());
        s->setIndentLevel(0);
        EXPECT_FALSE(s->isQuoted());
        EXPECT_EQ(s->indentLevel(), 0);
    }
    {
        auto s = bodyStyle();
        s->setListStyle(QMTextLineListStyleBullet);
        s->setIsChecked(true);
        EXPECT_FALSE(s->isChecked());
        s->setListNumber(5);
        EXPECT_EQ(s->listNumber(), 0);
        s->setListStyle(QMTextLineListStyleChecked);
        s->setIsChecked(true);
        EXPECT_TRUE(s->isChecked());
    }
    {
        auto s = bodyStyle();
        s->setListStyle(QMTextLineListStyleBullet);
        s->setIndentLevel(2);
        s->setHeaderLevel(QMTextHeaderStyleAutomatic);
        EXPECT_TRUE(s->isListItem());
        EXPECT_EQ(s->indentLevel(), 2);
        s->setHeaderLevel(2);
        EXPECT_FALSE(s->isListItem());
        EXPECT_EQ(s->indentLevel(), 0);
        EXPECT_EQ(s->headerLevel(), 2);
    }
    {
        // Quote, code block and header exclude each other.
        auto s = bodyStyle();
        s->setHeaderLevel(1);
        s->setIsQuoted(true);
        EXPECT_EQ(s->headerLevel(), 0);
        s->setIsCodeBlock(true);
        EXPECT_FALSE(s->isQuoted());
        EXPECT_TRUE(s->isCodeBlock());
        s->setLineHeightStyle(QMTextLineHeightStyleSmall);
        EXPECT_FALSE(s->hasBlockStyle());
    }
    {
        // A numbered item restarts at 1 when its level changes.
        auto s = bodyStyle();
        s->setListStyle(QMTextLineListStyleNumbered);
        s->setListNumber(6);
        s->setIndentLevel(2);
        EXPECT_EQ(s->listNumber(), 1);
        EXPECT_EQ(s->indentLevel(), 2);
    }
    {
        auto s = bodyStyle();
        auto source = bodyStyle(QStringLiteral("src"));
        source->setListStyle(QMTextLineListStyleNumbered);
        source->setIndentLevel(3);
        source->setListNumber(4);
        s->copyOnlyListInfoFromStyle(*source);
        EXPECT_EQ(s->listStyle(), QMTextLineListStyleNumbered);
        EXPECT_EQ(s->listNumber(), 1); // the level change after the number restarts it
        EXPECT_EQ(s->indentLevel(), 3);
        EXPECT_EQ(s->identifier(), kID);
    }
}

TEST(QMTextLineStyle, the_last_block_setter_wins_and_leaves_one_block_style)
{
    // Every ordered pair of block styles set one after the other leaves
    // exactly the second; a line height other than normal leaves none.
    enum Kind { Header, Bullet, Numbered, Checked, Quote, Code };
    struct Setter {
        const char* name;
        Kind kind;
        std::function<void(QMMutableTextLineStyle&)> apply;
    };
    const std::vector<Setter> setters = {
        { "header 2", Header, [](QMMutableTextLineStyle& s) { s.setHeaderLevel(2); } },
        { "bullet", Bullet, [](QMMutableTextLineStyle& s) { s.setListStyle(QMTextLineListStyleBullet); } },
        { "numbered", Numbered, [](QMMutableTextLineStyle& s) { s.setListStyle(QMTextLineListStyleNumbered); } },
        { "checked", Checked, [](QMMutableTextLineStyle& s) { s.setListStyle(QMTextLineListStyleChecked); } },
        { "quote", Quote, [](QMMutableTextLineStyle& s) { s.setIsQuoted(true); } },
        { "code", Code, [](QMMutableTextLineStyle& s) { s.setIsCodeBlock(true); } },
    };
    const auto kinds = [](const QMTextLineStyle& s) {
        std::vector<Kind> found;
        if (s.headerLevel() > 0)
            found.push_back(Header);
        if (s.listStyle() == QMTextLineListStyleBullet)
            found.push_back(Bullet);
        if (s.listStyle() == QMTextLineListStyleNumbered)
            found.push_back(Numbered);
        if (s.listStyle() == QMTextLineListStyleChecked)
            found.push_back(Checked);
        if (s.isQuoted())
            found.push_back(Quote);
        if (s.isCodeBlock())
            found.push_back(Code);
        return found;
    };
    for (const Setter& first : setters) {
        for (const Setter& second : setters) {
            auto s = bodyStyle();
            first.apply(*s);
            second.apply(*s);
            const std::string name = std::string(first.name) + " then " + second.name;
            EXPECT_EQ(kinds(*s), std::vector<Kind> { second.kind }) << name;
            EXPECT_TRUE(s->hasBlockStyle()) << name;
            EXPECT_EQ(s->identifier(), kID) << name;
            s->setLineHeightStyle(QMTextLineHeightStyleTall);
            EXPECT_TRUE(kinds(*s).empty()) << name << " then tall";
            EXPECT_FALSE(s->hasBlockStyle()) << name << " then tall";
            EXPECT_EQ(s->indentLevel(), 0) << name << " then tall";
        }
    }
}

TEST(QMTextLineStyle, automatic_identifier_switch_gates_buttons_and_uniquifying)
{
    auto s = bodyStyle();
    QMTextLineStyle::setAutomaticIdentifiersEnabled(false);
    s->uniquifyIdentifier();
    s->setButtonStyle(button(QStringLiteral("x")));
    QMTextLineStyle::setAutomaticIdentifiersEnabled(true);
    EXPECT_EQ(s->identifier(), kID);
    EXPECT_FALSE(s->buttonStyle());
    s->uniquifyIdentifier();
    EXPECT_NE(s->identifier(), kID);
    s->setListStyle(QMTextLineListStyleBullet);
    s->setButtonStyle(button(QStringLiteral("x")));
    EXPECT_TRUE(s->buttonStyle());
    EXPECT_FALSE(s->isListItem());
}

TEST(QMTextLineStyle, blank_line_between_styles)
{
    struct Case {
        const char* name;
        std::function<void(QMMutableTextLineStyle&)> first;
        std::function<void(QMMutableTextLineStyle&)> second;
        bool sameIdentity;
        bool expected;
    };
    const auto none = [](QMMutableTextLineStyle&) {};
    const auto header = [](QMMutableTextLineStyle& s) { s.setHeaderLevel(2); };
    const auto code = [](QMMutableTextLineStyle& s) { s.setIsCodeBlock(true); };
    const std::vector<Case> cases = {
        { "same line", header, code, true, false },
        { "two body lines", none, none, false, false },
        { "body and header", none, header, false, true },
        { "header and body", header, none, false, true },
        { "two code lines", code, code, false, false },
        { "code and body", code, none, false, true },
        { "body and code", none, code, false, true },
    };
    for (const Case& c : cases) {
        auto a = bodyStyle(QStringLiteral("A"));
        auto b = bodyStyle(c.sameIdentity ? QStringLiteral("A") : QStringLiteral("B"));
        c.first(*a);
        c.second(*b);
        EXPECT_EQ(a->needBlankLineBetweenMeAndLineStyle(*b), c.expected) << c.name;
    }
}

TEST(QMTextLineStyle, archive_round_trip_keeps_archived_fields_only)
{
    auto style = bodyStyle();
    style->setListStyle(QMTextLineListStyleChecked);
    style->setIsChecked(true);
    style->setIndentLevel(2);
    style->setScalableOffset(0.1);
    style->setLineHeightStyle(QMTextLineHeightStyleNormal);
    const auto frozen
        = QMTextLineStyle::createWithHeaderLevel(3, QMTextLineListStyleNone, 0, false, true, true, 1, kID);

    const std::vector<std::shared_ptr<const QMTextLineStyle>> originals { style, frozen };
    for (const std::shared_ptr<const QMTextLineStyle>& original : originals) {
        QMResult<QByteArray> archive = platform::KeyedArchive::encode(*original);
        ASSERT_TRUE(archive) << archive.error().description().toStdString();
        const auto decoded = decode(*archive);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->className(), original->className());
        EXPECT_EQ(decoded->scalableOffset(), static_cast<double>(static_cast<float>(original->scalableOffset())));
        auto expected = original->mutableCopy();
        expected->setScalableOffset(decoded->scalableOffset());
        EXPECT_TRUE(decoded->isEqual(*expected)) << decoded->description().toStdString();
    }
    EXPECT_NE(0.1, static_cast<double>(static_cast<float>(0.1)));

    // Line height and button are not archived.
    auto tall = bodyStyle();
    tall->setButtonStyle(button(QStringLiteral("b")));
    tall->setLineHeightStyle(QMTextLineHeightStyleTall);
    const auto decodedTall = decode(*platform::KeyedArchive::encode(*tall));
    ASSERT_TRUE(decodedTall);
    EXPECT_EQ(decodedTall->lineHeightStyle(), QMTextLineHeightStyleNormal);
    EXPECT_FALSE(decodedTall->buttonStyle());

    // No identifier in, no identifier out.
    const auto anonymous = decode(*platform::KeyedArchive::encode(*bodyStyle(QString())));
    ASSERT_TRUE(anonymous);
    EXPECT_TRUE(anonymous->identifier().isNull());
}

TEST(QMTextLineStyle, archive_decoding_refuses_unlisted_classes_and_non_string_identifiers)
{
    QMTextLineStyle::secureCodingClasses();
    const QByteArray immutable = *platform::KeyedArchive::encode(*QMTextLineStyle::create());
    const QByteArray mutableArchive = *platform::KeyedArchive::encode(*bodyStyle());
    for (const auto& refused :
        { platform::KeyedArchive::decode(immutable, { QStringLiteral("QMMutableTextLineStyle") }),
            platform::KeyedArchive::decode(mutableArchive, { QStringLiteral("QMTextLineStyle") }) }) {
        ASSERT_FALSE(refused);
        EXPECT_TRUE(refused.error().is(QMCocoaErrorDomain, QMCoderReadCorruptError))
            << refused.error().description().toStdString();
    }
    EXPECT_TRUE(platform::KeyedArchive::decode(mutableArchive, QMTextLineStyle::secureCodingClasses()));

    struct NumberIdentifier : platform::Codable {
        QString className() const override { return QStringLiteral("QMTextLineStyle"); }
        void encode(platform::KeyedArchiver& archiver) const override
        {
            archiver.encode(QStringLiteral("_identifier"), 42);
        }
    };
    QMError error;
    EXPECT_FALSE(decode(*platform::KeyedArchive::encode(NumberIdentifier()), &error));
    EXPECT_TRUE(error.is(QMCocoaErrorDomain, QMCoderReadCorruptError)) << error.description().toStdString();
}

TEST(QMTextLineStyle, archived_levels_are_kept_in_the_editors_range)
{
    // Pasted or stored archives come from outside; their levels size the
    // markdown of the line.
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    const struct {
        qint64 indent, header;
        qint64 expectedIndent, expectedHeader;
    } cases[] = {
        { most, most, QMTextIndentLevelMaximum, QMTextHeaderLevelMaximum },
        { 4000000000, 4000000000, QMTextIndentLevelMaximum, QMTextHeaderLevelMaximum },
        { QMTextIndentLevelMaximum + 1, 7, QMTextIndentLevelMaximum, QMTextHeaderLevelMaximum },
        { least, least, 0, 0 },
        { -3, -2, 0, 0 },
        { 0, QMTextHeaderStyleAutomatic, 0, QMTextHeaderStyleAutomatic },
        { QMTextIndentLevelMaximum, QMTextHeaderLevelMaximum, QMTextIndentLevelMaximum, QMTextHeaderLevelMaximum },
        { 3, 2, 3, 2 },
    };
    for (const auto& c : cases) {
        const auto raw = QMTextLineStyle::createWithHeaderLevel(
            c.header, QMTextLineListStyleBullet, 0, false, false, false, c.indent, kID);
        const auto decoded = decode(*platform::KeyedArchive::encode(*raw));
        ASSERT_TRUE(decoded) << c.indent << " " << c.header;
        EXPECT_EQ(decoded->indentLevel(), c.expectedIndent) << c.indent;
        EXPECT_EQ(decoded->headerLevel(), c.expectedHeader) << c.header;
    }
}

TEST(QMTextLineStyle, description_names_the_fields)
{
    auto s = bodyStyle();
    s->setListStyle(QMTextLineListStyleNumbered);
    const QString text = s->description();
    EXPECT_TRUE(text.startsWith(QStringLiteral("{QMTextLineStyle (0x"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" header:0 list:numbered listNumber:1 checked:NO quoted:NO "
                                             "lineHeightStyle:normal codeBlock:NO indentLevel:1 "
                                             "scalableOffset:0.000000 identifier:")
        + kID + QStringLiteral(", buttonStyle: (")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(")}")));
}
