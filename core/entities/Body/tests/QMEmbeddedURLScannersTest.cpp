// The one-pass scanners against the expressions they stand in for: on short
// texts, where the expressions are quick, both give the same matches.

#include "core/entities/Editor/Embedded/QMEmbeddedURLScanners.h"

#include <gtest/gtest.h>

#include <unicode/regex.h>

#include <memory>
#include <random>

namespace {

// The expressions as the finder compiled them before it scanned.
const char16_t momentLinkExpression[] = uR"((?:^|\s)(!\[.*?\]\((quillmark-moment:/[^\s()]*/[^\s()]*?)\))(?=\s|$))";
// Group 0 includes the whitespace before the address, group 1 is the address with its trailing
// parameters, and group 2 is the identifier, which may be empty. The lazy part after "watch" may
// cross spaces but not a line feed, so "watch?x=1 y&v=2" still yields "2".
const char16_t videoSiteAExpression[]
    = uR"((?:^|\s)((?:https?://)?(?:www\.|m\.)?(?:youtube\.com/watch.*?[&?]v=|youtu\.be/)([a-z0-9_-]*)(?:&(?:amp;)?[\w?=-]*)*))";

// Returns null when the expression does not compile, so the caller has to check the pointer before
// using it.
std::unique_ptr<icu::RegexPattern> compileReference(const char16_t* expression)
{
    // ICU calls do nothing when handed a status that already holds an error, so it has to start as
    // U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError {};
    // With UREGEX_UNIX_LINES only a line feed ends a line, so the dot runs across \r, U+0085 and
    // U+2028. Ignoring case also lets U+212A match "k" and U+017F match "s". The scanners have to
    // agree on both points.
    std::unique_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(
        icu::UnicodeString(expression), UREGEX_CASE_INSENSITIVE | UREGEX_UNIX_LINES, parseError, status));
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return pattern;
}

// Writes location+length for each group, for instance "[ 1+27 2+26 7+20 ]", so a failed comparison
// shows the offsets. A group that took no part prints as "-", which keeps it apart from an empty
// group such as "5+0".
std::string describe(const QList<QMEmbeddedURLMatch>& matches)
{
    std::string text;
    for (const QMEmbeddedURLMatch& match : matches) {
        text += "[";
        for (const platform::TextRange& group : match.groups)
            text += group.isNotFound() ? std::string(" -")
                                       : " " + std::to_string(group.location) + "+" + std::to_string(group.length);
        text += " ]";
    }
    return text;
}

struct ScannerCase {
    const char* name;
    const char16_t* expression;
    QList<QMEmbeddedURLMatch> (*scan)(QStringView);
    std::vector<QString> pieces; // random texts are made of these
    std::vector<QString> texts; // and these are tried as they are
};

// Printing the text with the failure matters for the random rounds, where it is the only record of
// the input that broke.
void expectSameMatches(const ScannerCase& c, const icu::RegexPattern& reference, const QString& text)
{
    const auto expected = findExpressionMatches(reference, text);
    const auto scanned = c.scan(text);
    EXPECT_EQ(describe(scanned), describe(expected)) << c.name << " in \"" << text.toStdString() << "\"";
}

std::vector<ScannerCase> scannerCases()
{
    // Goes through UTF-16 literals so that escapes such as U+1F600 arrive as surrogate pairs,
    // which offsets count as two units.
    const auto q = [](const char16_t* text) { return QString::fromUtf16(text); };
    return {
        { "moment image links", momentLinkExpression, scanMomentImageLinks,
            { q(u" "), q(u"\n"), q(u"\t"), q(u"\u00a0"), q(u"\u2028"), q(u"\r"), q(u"\u0085"), q(u"x"), q(u"!"),
                q(u"!["), q(u"["), q(u"]"), q(u"("), q(u")"), q(u"]("), q(u"quillmark-moment:/"),
                q(u"QUILLMARK-Moment:/"), q(u"quillmar\u212a-moment:/"), q(u"quillmark-moment"), q(u"/"), q(u"//"),
                q(u"ABC"), q(u"\U0001F600"), q(u"\u0301"), q(u"@"), q(u" !["), q(u"](quillmark-moment://A)"),
                q(u"](quillmark-moment:/x/y)"), q(u"](QUILLMARK-MOMENT:/audio/B) "), q(u"/C)"), q(u"D)"), q(u"/)\n") },
            { q(u"a ![](quillmark-moment://ABC) b"), q(u"![](quillmark-moment:///video/V1)."),
                q(u"![x](quillmark-moment://A) ![y](quillmark-moment://B)\n![](quillmark-moment:/audio/C)"),
                q(u"![a](b) ![](quillmark-moment://A)"), q(u"![a](b)\n](quillmark-moment://A)"),
                q(u"![](quillmark-moment://A)x ![](quillmark-moment://B)"), q(u" ![](quillmark-moment:/A)"),
                q(u"![](quillmark-moment://a(b)"), q(u"![](quillmark-moment://A)\n"),
                q(u"\u00a0![](quillmark-moment://A)\u2028") } },
        { "video site A addresses", videoSiteAExpression, scanVideoSiteAAddresses,
            { q(u" "), q(u"\n"), q(u"\t"), q(u"https://"), q(u"http://"), q(u"HTTPS://"), q(u"www."), q(u"m."),
                q(u"M."), q(u"youtube.com/watch"), q(u"YouTube.COM/Watch"), q(u"youtu.be/"), q(u"youtu.be"), q(u"?v="),
                q(u"&v="), q(u"&V="), q(u"v="), q(u"?"), q(u"&"), q(u"amp;"), q(u"&amp;"), q(u"_"), q(u"-"), q(u"="),
                q(u"x"), q(u"Z9"), q(u"\u212a"), q(u"\u017f"), q(u"\u00e9"), q(u"e\u0301"), q(u"\U0001F600"),
                q(u"\U0001D400"), q(u"\u200c"), q(u"\u00b7"), q(u"."), q(u"/"), q(u"#") },
            { q(u"https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=10"),
                q(u"see\nhttps://m.youtube.com/watch?feature=x&v=abc"), q(u"youtu.be/abc_-1 x"),
                q(u"www.youtube.com/watch?x=1 y&v=2"), q(u"youtube.com/watch\n?v=1 youtu.be/2"),
                q(u"youtu.be/a&amp;b=c&d?e=f-g&&x youtu.be/z"), q(u"xyoutu.be/a youtu.be/b") } },
    };
}

TEST(QMEmbeddedURLScanners, give_the_matches_of_the_expressions_they_replace)
{
    // The fixed seed makes a failure repeatable. One generator serves both scanners, so changing
    // the first one's pieces also changes the texts drawn for the second.
    std::mt19937 random(20261218);
    for (const ScannerCase& c : scannerCases()) {
        const auto reference = compileReference(c.expression);
        ASSERT_TRUE(reference);
        for (const QString& text : c.texts)
            expectSameMatches(c, *reference, text);
        // Both bounds are inclusive, hence the minus one. The piece list must not be empty, or the
        // unsigned subtraction would wrap round.
        std::uniform_int_distribution<size_t> pieceIndex(0, c.pieces.size() - 1);
        std::uniform_int_distribution<int> pieceCount(1, 12);
        for (int round = 0; round < 4000; ++round) {
            QString text;
            for (int n = pieceCount(random); n > 0; --n)
                text += c.pieces[pieceIndex(random)];
            expectSameMatches(c, *reference, text);
        }
    }
}

// Checks offsets worked out by hand, so it does not depend on the reference expressions being
// right.
TEST(QMEmbeddedURLScanners, groups_of_a_moment_link_and_a_video_address)
{
    // One space separates the links. The first match only looks ahead at it without consuming it,
    // which leaves it free to open the second match.
    const QString links = QStringLiteral("a ![x](quillmark-moment://A) ![](quillmark-moment:/audio/B)");
    const auto moments = scanMomentImageLinks(links);
    ASSERT_EQ(moments.size(), 2);
    // Group 0 starts at the space at 1 and group 1 at the "!" at 2; both end after the closing
    // bracket at 27, giving lengths 27 and 26.
    EXPECT_EQ(moments[0].groups[0], platform::TextRange(1, 27));
    EXPECT_EQ(moments[0].groups[1], platform::TextRange(2, 26));
    EXPECT_EQ(
        links.mid(moments[0].groups[2].location, moments[0].groups[2].length), QStringLiteral("quillmark-moment://A"));
    EXPECT_EQ(links.mid(moments[1].groups[2].location, moments[1].groups[2].length),
        QStringLiteral("quillmark-moment:/audio/B"));

    const QString address = QStringLiteral("https://youtu.be/xyz&amp;t=1");
    const auto videos = scanVideoSiteAAddresses(address);
    ASSERT_EQ(videos.size(), 1);
    EXPECT_EQ(videos[0].groups[1], platform::TextRange(0, address.size()));
    EXPECT_EQ(videos[0].groups[2], platform::TextRange(17, 3));
}

} // namespace
