// Token conversion: token streams, unusable results, bounded hostile nesting, tag names and URLs,
// and the compact token form.
#include "core/entities/Body/QMMarkdownParserTokenConverter.h"
#include "core/entities/Body/QMMarkdownTokenStream.h"

#include <QSet>

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// The type is a separate argument and the other fields come as a map, so a token without fields is
// just `token("hr")`.
QVariantMap token(const QString& type, const QVariantMap& fields = {})
{
    QVariantMap result = fields;
    // Inserted after the copy because insert replaces an existing value: a "type" key in `fields`
    // loses to the argument.
    result.insert(QStringLiteral("type"), type);
    return result;
}

// Nests the children as a QVariantList under "children". An empty argument still gives an inline
// token with an empty list, which is not the same input as no inline token: after heading_open the
// first gives "heading1()", the second an unknown node.
QVariantMap inlineToken(const QList<QVariantMap>& children)
{
    QVariantList list;
    for (const QVariantMap& child : children)
        list.append(child);
    return token(QStringLiteral("inline"), { { QStringLiteral("children"), list } });
}

QVariantMap text(const QString& content)
{
    return token(QStringLiteral("text"), { { QStringLiteral("content"), content } });
}

// Holds one inline tag, so an element takes several tokens: `<b>`, a text token and `</b>`
// together become one strong node. Block HTML uses "htmlblock" tokens instead.
QVariantMap html(const QString& content)
{
    return token(QStringLiteral("htmltag"), { { QStringLiteral("content"), content } });
}

// Flattens the tree to one string, so a single comparison covers kinds, attributes, order and
// nesting. Children stand in parentheses after their parent and siblings are separated by a space.
QString convert(const QList<QVariantMap>& tokens)
{
    return MarkdownNode::debugDescription(MarkdownTokenConverter::nodes(tokens));
}

// Token streams the parser would give (or malformed ones) and the tree
// each must become.
TEST(MarkdownTokenConverter, converts_token_streams)
{
    // Needed for the one token whose type is the number 3. `token()` takes a QString and can't
    // build it. A type that is not a string must give the same "No type" node as a missing one.
    const QString t = QStringLiteral("type");
    // Item numbers come from the position among the list's children, not from a count of items.
    // With order 3, three items get #3, #4 and #5. Without order the count starts at 1, and an hr
    // in front takes that place, so the first item is #2.
    const struct {
        const char* name;
        // The lists need not be balanced. An open container without its close takes the remaining
        // tokens as children, while a closing token that nothing opened becomes an unknown node of
        // its own.
        QList<QVariantMap> tokens;
        // Failures show up as nodes in the tree, and conversion goes on after them. A link_open
        // with an unusable href gives one unknown node, then its text and its link_close follow as
        // siblings instead of being lost.
        QString expected;
    } cases[] = {
        { "bullet items have no index",
            { token("bullet_list_open"), token("list_item_open"), token("paragraph_open"), inlineToken({ text("a") }),
                token("paragraph_close"), token("list_item_close"), token("bullet_list_close") },
            "bulletList(listItem(paragraph(text(\"a\"))))" },
        { "ordered list from 3 indexes 3, 4, 5",
            { token("ordered_list_open", { { "order", 3 } }), token("list_item_open"), token("list_item_close"),
                token("list_item_open"), token("list_item_close"), token("list_item_open"), token("list_item_close"),
                token("ordered_list_close") },
            "orderedList@3(listItem#3() listItem#4() listItem#5())" },
        { "ordered list without order starts at 1; non-items keep their place in the count",
            { token("ordered_list_open"), token("hr"), token("list_item_open"), token("list_item_close"),
                token("ordered_list_close") },
            "orderedList@1(hr listItem#2())" },
        { "checkbox without meta is unchecked; with meta follows it; without hasCheckbox absent",
            { token("list_item_open", { { "hasCheckbox", true } }), token("list_item_close"),
                token("list_item_open",
                    { { "hasCheckbox", true }, { "checkboxMeta", QVariantMap { { "checked", true } } } }),
                token("list_item_close"),
                token("list_item_open",
                    { { "hasCheckbox", true }, { "checkboxMeta", QVariantMap { { "checked", "yes" } } } }),
                token("list_item_close"),
                token("list_item_open", { { "checkboxMeta", QVariantMap { { "checked", true } } } }),
                token("list_item_close") },
            "listItem[ ]() listItem[x]() listItem[ ]() listItem()" },
        { "soft and hard breaks both become hardbreak",
            { token("paragraph_open"), inlineToken({ text("a"), token("softbreak"), text("b"), token("hardbreak") }),
                token("paragraph_close") },
            "paragraph(text(\"a\") hardbreak text(\"b\") hardbreak)" },
        { "paragraph followed by a footnote anchor gets the return link",
            { token("paragraph_open"), inlineToken({ text("n") }),
                token("footnote_anchor", { { "id", 2 }, { "subId", 0 } }), token("paragraph_close") },
            "paragraph(text(\"n\") footnoteReturnLink \"2:0\")" },
        { "footnote reference and footnote",
            { token("footnote_ref", { { "id", 2 }, { "subId", 1 } }), token("footnote_block_open"),
                token("footnote_open", { { "id", 2 } }), token("footnote_close"), token("footnote_block_close") },
            "footnoteLink 2 \"2:1\" footnoteSection(footnote 2 \"2:0\"())" },
        { "heading with level and nested inline containers",
            { token("heading_open", { { "hLevel", 2 } }),
                inlineToken({ token("strong_open"), token("em_open"), text("x"), token("em_close"),
                    token("strong_close"), token("del_open"), text("d"), token("del_close"), token("mark_open"),
                    text("m"), token("mark_close") }),
                token("heading_close") },
            "heading2(strong(emphasis(text(\"x\"))) strikethrough(text(\"d\")) mark(text(\"m\")))" },
        { "heading without level is level 1", { token("heading_open"), inlineToken({}), token("heading_close") },
            "heading1()" },
        { "heading without inline token", { token("heading_open"), text("x") },
            "unknown(\"No inline node after heading_open\")" },
        { "paragraph without inline token", { token("paragraph_open") },
            "unknown(\"Paragraph open without following inline node\")" },
        { "nested blockquotes close at their own level",
            { token("blockquote_open"), token("blockquote_open"), token("hr"), token("blockquote_close"), token("hr"),
                token("blockquote_close"), token("hr") },
            "blockQuote(blockQuote(hr) hr) hr" },
        { "code: block, inline, fence",
            { token("code", { { "content", "a" }, { "block", true } }), token("code", { { "content", "b" } }),
                token("fence", { { "content", "c\n" } }), token("code") },
            "codeBlock(\"a\") inlineCode(\"b\") codeBlock(\"c\\n\") inlineCode(\"\")" },
        { "link and image",
            { token("link_open", { { "href", "https://example.com/a" } }), text("l"), token("link_close"),
                token("image", { { "src", "https://example.com/i.png" }, { "alt", "pic" } }),
                token("image", { { "src", "quillmark-moment://abc-1" } }) },
            "link[https://example.com/a](text(\"l\")) image[pic|https://example.com/i.png] "
            "image[|quillmark-moment://abc-1]" },
        { "link without usable href: the rest are siblings",
            { token("link_open", { { "href", "http://exa mple.com" } }), text("l"), token("link_close"),
                token("link_open"), token("link_close") },
            "unknown(\"Open link with invalid or missing url\") text(\"l\") "
            "unknown(\"Invalid node type found: link_close\") unknown(\"Open link with invalid or missing url\") "
            "unknown(\"Invalid node type found: link_close\")" },
        { "image without source", { token("image", { { "alt", "x" } }) },
            "unknown(\"Markdown image with no source\")" },
        { "table with alignments",
            { token("table_open"), token("thead_open"), token("tr_open"), token("th_open", { { "align", "left" } }),
                inlineToken({ text("a") }), token("th_close"), token("th_open", { { "align", "center" } }),
                inlineToken({ text("b") }), token("th_close"), token("tr_close"), token("thead_close"),
                token("tbody_open"), token("tr_open"), token("td_open", { { "align", "right" } }),
                inlineToken({ text("1") }), token("td_close"), token("td_open", { { "align", "justify" } }),
                inlineToken({}), token("td_close"), token("tr_close"), token("tbody_close"), token("table_close"),
                token("hr") },
            "table(header(tableCell:left(text(\"a\")) tableCell:center(text(\"b\"))) "
            "rows(tableRow(tableCell:right(text(\"1\")) tableCell()))) hr" },
        { "table without tbody_open",
            { token("table_open"), token("thead_open"), token("tr_open"), token("tr_close"), token("thead_close"),
                token("tr_open"), token("tr_close") },
            "unknown(\"Invalid table\") unknown(\"Invalid node type found: tr_close\")" },
        { "table without head", { token("table_open"), token("tbody_open") }, "unknown(\"Invalid table\")" },
        { "cell without inline token / without close",
            { token("td_open"), token("td_close"), token("th_open"), inlineToken({}), token("td_close") },
            "unknown(\"Table header open without inline node\") unknown(\"No close tag for table header\")" },
        { "html blocks",
            { token("htmlblock", { { "content", "<hr />\n" } }),
                token("htmlblock", { { "content", "<div>x</div>" } }) },
            "hr htmlBlock(\"<div>x</div>\")" },
        { "inline b, i, cite, br, hr, span",
            { html("<b>"), text("w"), html("</b>"), html("<i>"), text("i"), html("</i>"), html("<cite>"),
                html("</cite>"), html("<br>"), html("<hr/>"), html("<span class=\"x\">") },
            "strong(text(\"w\")) emphasis(text(\"i\")) emphasis() hardbreak hr inlineCode(\"<span "
            "class=\\\"x\\\">\")" },
        { "inline img",
            { html("<img alt=\"A\" src=\"https://example.com/i.png\" title=\"T\">"),
                html("<img title=\"T\" src=\"x.png\">"), html("<img alt=\"nothing\">"), html("<img src=\"bad url\">") },
            "image[A|https://example.com/i.png] image[T|x.png] unknown(\"Html image with no image source\") "
            "htmlTag(\"<img src=\\\"bad url\\\">\")" },
        { "inline a",
            { html("<a href=\"https://example.com\">"), text("x"), html("</a>"), html("<a name=\"n\">"), text("y") },
            "link[https://example.com](text(\"x\")) htmlTag(\"<a name=\\\"n\\\">\") text(\"y\")" },
        { "inline a with unusable href keeps its text", { html("<a href=\"bad url\">"), text("z"), html("</a>") },
            "htmlTag(\"<a href=\\\"bad url\\\">\") text(\"z\") htmlTag(\"</a>\")" },
        { "unsupported and stray tokens", { token("sub"), token("paragraph_close"), token("weird") },
            "unknown(\"Invalid node type found: sub\") unknown(\"Invalid node type found: paragraph_close\") "
            "unknown(\"Invalid node type found: weird\")" },
        { "token without type", { QVariantMap { { "content", "x" } }, QVariantMap { { t, 3 } } },
            "unknown(\"No type\") unknown(\"No type\")" },
        { "unclosed container runs to the end", { token("strong_open"), text("a") }, "strong(text(\"a\"))" },
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the case name
    // tells which row failed. Both sides become std::string so that gtest prints them as readable
    // text.
    for (const auto& c : cases)
        EXPECT_EQ(convert(c.tokens).toStdString(), c.expected.toStdString()) << c.name;
}

// The parse result is accepted as a whole or not at all: it has to be a list in which each entry
// is a map. Any other shape gives an empty node list, not unknown nodes.
TEST(MarkdownTokenConverter, unusable_parse_results_give_no_nodes)
{
    const QVariant paragraph = token("hr");
    // Shows that the token itself converts, so the empty results below are due to the shape around
    // it.
    EXPECT_EQ(MarkdownTokenConverter::nodesFromParseResult(QVariantList { paragraph }).size(), 1);
    // One entry that is not a map discards the good token before it as well.
    EXPECT_TRUE(MarkdownTokenConverter::nodesFromParseResult(QVariantList { paragraph, 1 }).isEmpty());
    EXPECT_TRUE(MarkdownTokenConverter::nodesFromParseResult(QVariantList { QStringLiteral("hr") }).isEmpty());
    // A single token map outside a list is not taken as a list of one.
    EXPECT_TRUE(MarkdownTokenConverter::nodesFromParseResult(paragraph).isEmpty());
    EXPECT_TRUE(MarkdownTokenConverter::nodesFromParseResult(QVariant()).isEmpty());
}

// Opens far more blockquotes than the converter will nest and closes none, so each would become
// the child of the one before. The outer levels are kept, and the level past the bound is replaced
// by a single unknown node.
TEST(MarkdownTokenConverter, hostile_nesting_is_bounded)
{
    QList<QVariantMap> tokens;
    // The count has to stay above maximumDepth, or the bound would never be reached.
    for (int i = 0; i < 100000; ++i)
        tokens.append(token("blockquote_open"));
    const QList<MarkdownNode> nodes = MarkdownTokenConverter::nodes(tokens);
    // ASSERT stops the test here on a mismatch, because `first()` below needs a list that is not
    // empty.
    ASSERT_EQ(nodes.size(), 1);
    int depth = 0;
    // Points into `nodes`, which must stay alive and unchanged during the walk.
    const MarkdownNode* node = &nodes.first();
    // Follows the first child down until a node is not a blockquote. The check for children keeps
    // `first()` from being called on an empty list.
    while (node->kind == MarkdownNode::Kind::blockQuote && !node->children().isEmpty()) {
        // Counts a blockquote when the walk steps from it to its child, so the node at the bottom
        // is not included.
        ++depth;
        node = &node->children().first();
    }
    EXPECT_EQ(depth, MarkdownTokenConverter::maximumDepth);
    // The cut must be visible in the tree. If the innermost blockquote were merely left empty, the
    // walk would end on a blockQuote here.
    EXPECT_EQ(node->kind, MarkdownNode::Kind::unknown);
}

// The tag name is what remains without brackets, slashes, surrounding spaces and attributes, so
// `<b>` and `</b>` both give "b". A newline ends the name just as a space does, and `<>` gives an
// empty name.
TEST(MarkdownTokenConverter, tag_names_and_urls)
{
    const struct {
        const char* html;
        const char* name;
    } tags[] = { { "<b>", "b" }, { "</b>", "b" }, { "<br/>", "br" }, { " < img src=\"x\" > ", "img" }, { "<>", "" },
        { "<hr\n/>", "hr" } };
    for (const auto& c : tags)
        EXPECT_EQ(MarkdownTokenConverter::tagName(QString::fromUtf8(c.html)), QString::fromUtf8(c.name)) << c.html;

    // A space is accepted when percent-encoded, while the raw one in the last check makes the URL
    // invalid.
    EXPECT_TRUE(MarkdownTokenConverter::isValidURL(QStringLiteral("https://example.com/a%20b")));
    // No scheme is required. The inline img case with the source "x.png" depends on this.
    EXPECT_TRUE(MarkdownTokenConverter::isValidURL(QStringLiteral("relative/path.png")));
    EXPECT_FALSE(MarkdownTokenConverter::isValidURL(QString()));
    EXPECT_FALSE(MarkdownTokenConverter::isValidURL(QStringLiteral("http://a b")));
}

// A compact form with each "{type}" replaced by that type's code.
QString compactForm(const char* pattern)
{
    // Patterns name the types so that the cases don't depend on the code values. Lengths written
    // in a pattern count the characters of the data after them, not of the placeholders.
    QString stream = QString::fromUtf8(pattern);
    // The braces are part of the search text, so a bare word such as "text" in the data is left
    // alone, and so is `{"level":1}`, which names no type.
    for (const MarkdownTokenTypeInfo& type : MarkdownTokenTypes::all())
        stream.replace(
            QLatin1Char('{') + type.name + QLatin1Char('}'), QString(MarkdownTokenStream::codeOf(type.type)));
    return stream;
}

// The form is "X" for no tokens, or "L", a count and ":" followed by that many records. A record
// is a type code and the fields of that type. Strings carry their length, so in "5:a:b;c" the
// separators belong to the text; numbers end with ";". A wrong count, a missing field or leftover
// characters reject the whole stream.
TEST(MarkdownTokenConverter, reads_the_compact_token_form)
{
    const auto tree = [](const char* pattern) -> std::string {
        // An empty optional means the text is not the form, while "X" and "L0:" give a present but
        // empty list. Hence the separate "(none)" result, as an empty tree prints as "".
        const std::optional<QList<MarkdownNode>> nodes = MarkdownTokenConverter::nodesFromStream(compactForm(pattern));
        return nodes ? MarkdownNode::debugDescription(*nodes).toStdString() : "(none)";
    };
    // An order is cut toward zero, so -2.9 gives -2. The largest 32-bit int, 2147483647, is kept;
    // one more falls back to 1 instead of wrapping round. The digit after a list item means 0 for
    // no checkbox, 1 for unchecked and 2 for checked, and 3 is refused. A type that has a code may
    // not be spelled out, so "T2:hr" is refused while "T3:sup" is read.
    const struct {
        const char* stream;
        const char* expected;
    } cases[] = {
        { "X", "" },
        { "L0:", "" },
        { "L3:{heading_open}3;{inline}2:{text}5:a:b;c{text}0:{heading_close}", "heading3(text(\"a:b;c\") text(\"\"))" },
        { "L3:{heading_open};{inline}0:{heading_close}", "heading1()" },
        { "L1:{ordered_list_open}-2.9;", "orderedList@-2()" },
        { "L1:{ordered_list_open}1e12;", "orderedList@1()" },
        { "L1:{ordered_list_open}2147483647;", "orderedList@2147483647()" },
        { "L1:{ordered_list_open}2147483648;", "orderedList@1()" },
        { "L2:{list_item_open}2{list_item_close}", "listItem[x]()" },
        { "L3:{list_item_open}1{list_item_close}{list_item_open}0", "listItem[ ]() listItem()" },
        { "L2:{footnote_ref}2;1;{footnote_ref};;", "footnoteLink 2 \"2:1\" footnoteLink 0 \"0:0\"" },
        { "L2:{code}b3:x\ny{code}-0:", "codeBlock(\"x\\ny\") inlineCode(\"\")" },
        { "L1:{image}21:https://example.com/i1:p", "image[p|https://example.com/i]" },
        { "L2:{th_open}6:center{inline}0:", "unknown(\"No close tag for table header\")" },
        { "L3:{paragraph_open}{inline}2:NU11:{\"level\":1}{paragraph_close}",
            "paragraph(unknown(\"No type\") unknown(\"No type\"))" },
        { "L2:T3:sup{hr}", "unknown(\"Invalid node type found: sup\") hr" },
        // Not the form: nothing is made of them.
        { "", "(none)" },
        { "Y", "(none)" },
        { "X.", "(none)" },
        { "L2:{hr}", "(none)" },
        { "L1:{hr}junk", "(none)" },
        { "L1:!", "(none)" },
        { "L1:T9:sup", "(none)" },
        { "L1:T2:hr", "(none)" },
        { "L1:{heading_open}3", "(none)" },
        { "L1:{code}x1:a", "(none)" },
        { "L1:{list_item_open}3", "(none)" },
        { "L1:{text}", "(none)" },
        { "L1:{text}5:ab", "(none)" },
        { "L1:{image}1:a", "(none)" },
        { "L1:{footnote_ref}2;", "(none)" },
        { "L1:{inline}1:", "(none)" },
        { "L1:{inline}9:N", "(none)" },
        { "L1:{inline}:", "(none)" },
        { "L:", "(none)" },
        { "L99999999999999999999:", "(none)" },
    };
    // The pattern is printed on failure, not the stream made from it, so the type names stay
    // readable.
    for (const auto& c : cases)
        EXPECT_EQ(tree(c.stream), c.expected) << c.stream;
}

// The bound differs from the one for token lists in its effect: there the outer levels survive
// with an unknown node at the bottom, here one level too many refuses the whole stream.
TEST(MarkdownTokenConverter, the_compact_form_bounds_nesting)
{
    // `lists` children lists nested in one another, the innermost holding
    // one child that is not a record.
    const auto nested = [](int lists) {
        // The outer list counts as one record and is not part of `lists`. For `lists` = 2 the
        // pattern is "L1:{inline}1:{inline}1:N".
        std::string stream = "L1:";
        for (int level = 0; level < lists; ++level)
            stream += "{inline}1:";
        // "N" has no children of its own, so it ends the chain without adding a level.
        stream += "N";
        return MarkdownTokenConverter::nodesFromStream(compactForm(stream.c_str()));
    };
    // Together with the check below this fixes the limit exactly: maximumDepth lists are read, and
    // one more is not.
    EXPECT_TRUE(nested(MarkdownTokenConverter::maximumDepth).has_value());
    // Children nested past the converter's bound are not the form.
    EXPECT_FALSE(nested(MarkdownTokenConverter::maximumDepth + 1).has_value());
}

// Every type the converter has a case for has a code of its own.
TEST(MarkdownTokenConverter, type_codes_are_distinct)
{
    // Collects the codes seen so far, so a clash is reported at the later of the two types.
    QSet<QChar> codes;
    for (const MarkdownTokenTypeInfo& type : MarkdownTokenTypes::all()) {
        const QChar code = MarkdownTokenStream::codeOf(type.type);
        // Has to come before the insert below, or each code would be found as its own duplicate.
        EXPECT_FALSE(codes.contains(code)) << type.name.data();
        // These letters already start records that have no type code: "N" a child that is not a
        // record, "T" a type given by its name, "U" a child without a type. A type using one of
        // them could not be told apart from those.
        EXPECT_FALSE(code == u'N' || code == u'T' || code == u'U') << type.name.data();
        codes.insert(code);
        // Name to type and type to name must agree, so that a type read from its code and one read
        // from its name lead to the same case.
        EXPECT_EQ(MarkdownTokenTypes::named(QString(type.name)), type.type) << type.name.data();
        EXPECT_EQ(MarkdownTokenTypes::info(type.type).name, type.name) << type.name.data();
    }
    // A name outside the table maps to `other` instead of failing. The name itself still reaches
    // the tree, as in "Invalid node type found: sup".
    EXPECT_EQ(MarkdownTokenTypes::named(u"sup"), MarkdownTokenType::other);
}

} // namespace
