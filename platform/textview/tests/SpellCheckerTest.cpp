// Spelling: choosing dictionaries, misspellings and guesses, Latin-1 dictionaries, underlines, the
// context menu, and no dictionary.
#include "TextViewTestSupport.h"

#include "platform/textview/SpellChecker.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

using platform::SpellChecker;
using platform::TextRange;
using namespace textviewtest;

namespace {

// The fixture dictionaries for the test, the defaults again after it.
class FixtureDictionaries : public ::testing::Test {
protected:
    void SetUp() override { SpellChecker::setDictionarySearchPaths({ QStringLiteral(QM_TEXTVIEW_FIXTURES) }); }
    void TearDown() override { SpellChecker::setDictionarySearchPaths({}); }
};

QString textOf(const QString& text, TextRange range)
{
    return text.mid(range.location, range.length);
}

} // namespace

TEST_F(FixtureDictionaries, a_language_picks_its_own_dictionary_else_one_of_its_language_else_none)
{
    struct Case {
        const char* requested;
        const char* dictionary; // "" for none
    };
    const std::vector<Case> cases = {
        { "en_ZZ", "en_ZZ" },
        { "en-ZZ", "en_ZZ" },
        { "en_GB", "en_ZZ" },
        { "fr", "fr_ZZ" },
        { "es_ES", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        const auto checker = SpellChecker::forLanguage(QString::fromLatin1(c.requested));
        if (*c.dictionary == 0) {
            EXPECT_EQ(checker, nullptr);
        } else {
            ASSERT_NE(checker, nullptr);
            EXPECT_EQ(checker->language(), QString::fromLatin1(c.dictionary));
        }
    }
    EXPECT_EQ(SpellChecker::availableLanguages(), (QStringList { "de_ZZ", "en_ZZ", "fr_ZZ" }));
    EXPECT_EQ(SpellChecker::forLanguage(QStringLiteral("en_ZZ")), SpellChecker::forLanguage(QStringLiteral("en_ZZ")));
}

TEST_F(FixtureDictionaries, misspelled_words_are_found_and_guessed)
{
    const auto checker = SpellChecker::forLanguage(QStringLiteral("en_ZZ"));
    ASSERT_NE(checker, nullptr);
    const QString text = QStringLiteral("the quikc brown fox jmups over 42 lazy dgo");
    const auto wrong = checker->misspelledRanges(text, TextRange(0, text.size()));
    ASSERT_EQ(wrong.size(), 3u);
    EXPECT_EQ(textOf(text, wrong[0]), QStringLiteral("quikc"));
    EXPECT_EQ(textOf(text, wrong[1]), QStringLiteral("jmups"));
    EXPECT_EQ(textOf(text, wrong[2]), QStringLiteral("dgo"));
    EXPECT_TRUE(checker->suggestions(QStringLiteral("quikc")).contains(QStringLiteral("quick")));
    EXPECT_EQ(checker->completions(QStringLiteral("jum")), QStringList { QStringLiteral("jumps") });
    // Only inside the range asked about.
    EXPECT_EQ(checker->misspelledRanges(text, TextRange(10, 10)).size(), 0u);
    checker->ignoreWord(QStringLiteral("dgo"));
    EXPECT_TRUE(checker->isCorrect(QStringLiteral("dgo")));
}

TEST_F(FixtureDictionaries, a_dictionary_in_latin_1_reads_and_guesses_in_its_own_encoding)
{
    const auto checker = SpellChecker::forLanguage(QStringLiteral("de_ZZ"));
    ASSERT_NE(checker, nullptr);
    EXPECT_TRUE(checker->isCorrect(QString::fromUtf16(u"gr\u00FCn")));
    EXPECT_FALSE(checker->isCorrect(QStringLiteral("grun")));
    EXPECT_TRUE(checker->suggestions(QStringLiteral("grun")).contains(QString::fromUtf16(u"gr\u00FCn")));
}

TEST_F(FixtureDictionaries, the_view_underlines_misspelled_words_but_not_links_the_word_being_typed_or_read_only_text)
{
    auto view = makeView(QStringLiteral("hello wrold and the fxo"), QSize(500, 200));
    view->setSpellCheckingLanguage(QStringLiteral("en_ZZ"));
    view->textStorage()->addAttribute(
        platform::AttributeName::link, QStringLiteral("https://x.test"), TextRange(12, 3));
    const auto words = [&] {
        QStringList list;
        for (const TextRange& r : view->misspelledRanges(TextRange(0, view->string().size())))
            list << textOf(view->string(), r);
        return list;
    };
    EXPECT_EQ(words(), (QStringList { "wrold", "fxo" })); // "and" is a link
    view->setSelectedRange(TextRange(view->string().size(), 0));
    QTest::keyClicks(view.get(), QStringLiteral(" jmu"));
    EXPECT_EQ(words(), (QStringList { "wrold", "fxo" })); // "jmu" is still being typed
    QTest::keyClick(view.get(), Qt::Key_Space);
    EXPECT_EQ(words(), (QStringList { "wrold", "fxo", "jmu" }));
    // Read only, as an entry shown but not edited: nothing is marked.
    view->setEditable(false);
    EXPECT_TRUE(words().isEmpty());
    view->setEditable(true);
    EXPECT_EQ(words(), (QStringList { "wrold", "fxo", "jmu" }));
    view->setContinuousSpellCheckingEnabled(false);
    EXPECT_TRUE(words().isEmpty());
    view->viewport()->repaint(); // drawing with checking off and on both work
    view->setContinuousSpellCheckingEnabled(true);
    view->viewport()->repaint();
}

TEST_F(FixtureDictionaries, the_context_menu_offers_guesses_that_replace_the_word)
{
    auto view = makeView(QStringLiteral("the quikc fox"), QSize(500, 200));
    view->setSpellCheckingLanguage(QStringLiteral("en_ZZ"));
    std::unique_ptr<QMenu> menu(view->menuForEvent(centreOfCharacter(*view, 6)));
    view->validateMenu(menu.get());
    QAction* guess = nullptr;
    QStringList selectors;
    for (QAction* action : menu->actions()) {
        selectors << platform::TextView::selectorOfAction(action);
        if (action->text() == QLatin1String("quick"))
            guess = action;
    }
    ASSERT_NE(guess, nullptr);
    EXPECT_TRUE(selectors.contains(QStringLiteral("learnSpelling:")));
    EXPECT_TRUE(selectors.contains(QStringLiteral("cut:")));
    EXPECT_FALSE(menu->actions().at(selectors.indexOf(QStringLiteral("cut:")))->isEnabled()); // nothing selected
    view->doCommandBySelector(platform::TextView::selectorOfAction(guess), platform::TextView::argumentOfAction(guess));
    EXPECT_EQ(view->string(), QStringLiteral("the quick fox"));
    view->doCommandBySelector(QStringLiteral("undo:"));
    EXPECT_EQ(view->string(), QStringLiteral("the quikc fox"));
}

TEST(SpellCheckerWithoutDictionaries, no_dictionary_means_no_underlines_and_no_guesses)
{
    SpellChecker::setDictionarySearchPaths({ QStringLiteral("/nonexistent/dictionaries") });
    EXPECT_EQ(SpellChecker::forLanguage(QStringLiteral("en_US")), nullptr);
    EXPECT_TRUE(SpellChecker::availableLanguages().isEmpty());
    auto view = makeView(QStringLiteral("zzkq wrold"), QSize(300, 100));
    view->setSpellCheckingLanguage(QStringLiteral("en_US"));
    EXPECT_TRUE(view->misspelledRanges(TextRange(0, 10)).empty());
    EXPECT_TRUE(view->guessesForWordRange(TextRange(5, 5)).isEmpty());
    view->viewport()->repaint();
    std::unique_ptr<QMenu> menu(view->menuForEvent(centreOfCharacter(*view, 6)));
    EXPECT_EQ(platform::TextView::selectorOfAction(menu->actions().value(0)), QStringLiteral("cut:"));
    SpellChecker::setDictionarySearchPaths({});
}
