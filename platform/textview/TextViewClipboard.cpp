// TextView: copy, cut and paste as plain text (the hooks a richer
// clipboard overrides) and the context menu.

#include "platform/textview/TextView.h"

#include "platform/text/TextStorage.h"
#include "platform/textview/SpellChecker.h"
#include "platform/ui/commands/BodyEditing.h"
#include "platform/ui/text/Mnemonics.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

namespace platform {

namespace {

// Moves text between the view's storage and the system clipboard, and builds the context menu.
// Copy and cut both take their data from mimeDataForRange, and paste hands the clipboard's data to
// insertFromMimeData, so a change to either hook reaches the commands built on it. Menu entries
// are not connected to slots here: they carry a selector and an argument that name the command to
// run.
constexpr int textViewMaximumGuesses = 5;

// The menu owns the returned action. The selector and argument are kept as properties on it, where
// validateMenu later finds them.
QAction* textViewMenuItem(QMenu* menu, const QString& title, const QString& selector, const QVariant& argument = {})
{
    QAction* action = menu->addAction(title);
    TextView::setSelectorOfAction(action, selector, argument);
    return action;
}

} // namespace

// The caller owns the result, which without a storage is an empty object, not null. The text may
// be shorter than the range, because attachment characters are dropped.
QMimeData* TextView::mimeDataForRange(TextRange range) const
{
    auto* data = new QMimeData;
    const TextStorage* storage = textStorage();
    if (!storage)
        return data;
    QString text = storage->string().mid(range.location, range.length);
    text.remove(AttachmentCharacter);
    text.replace(QChar(0x2028), u'\n');
    text.replace(QChar(0x2029), u'\n');
    data->setText(text);
    return data;
}

bool TextView::insertFromMimeData(const QMimeData& data, TextRange range)
{
    if (!data.hasText())
        return false;
    QString text = data.text();
    // Windows line ends become one newline, so a pasted line break does not count as two
    // characters.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return replaceRangeWithUndo(range, typedText(text), QStringLiteral("Paste"));
}

void TextView::copy()
{
    const TextRange selection = selectedRange();
    if (selection.isEmpty())
        return;
    // The clipboard takes ownership of the data. There is no check for editability, so copying
    // works in a read-only view too.
    QGuiApplication::clipboard()->setMimeData(mimeDataForRange(selection));
}

void TextView::cut()
{
    const TextRange selection = selectedRange();
    if (selection.isEmpty() || !m_editable)
        return;
    // The clipboard first, while the text is still there.
    QMimeData* data = mimeDataForRange(selection);
    // The clipboard is replaced only once the edit went through. If it is refused, the old
    // clipboard contents stay and the data, still owned here, is deleted.
    if (editCharacters(selection, AttributedString(), EditKind::Other, QStringLiteral("Cut")))
        QGuiApplication::clipboard()->setMimeData(data);
    else
        delete data;
}

void TextView::paste()
{
    if (!m_editable)
        return;
    // The clipboard keeps ownership of this data, and may have none to give.
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
        insertFromMimeData(*data, selectedRange());
}

QMenu* TextView::menuForEvent(QPoint point)
{
    auto* menu = new QMenu(this);
    const QPointF documentPoint = documentPointFromViewport(point);
    if (m_continuousSpellChecking && spellChecker() && textStorage() && textStorage()->length() > 0) {
        const qsizetype index = characterIndexForPoint(documentPoint);
        // The word under the mouse is checked, wherever the caret is.
        const TextRange word = misspelledWordAt(index);
        if (!word.isNotFound()) {
            const QStringList guesses = guessesForWordRange(word);
            for (const QString& guess : guesses.mid(0, textViewMaximumGuesses)) {
                // The argument holds the unaltered guess and the word's range, under the keys the
                // replaceWithSpellingGuess: action reads. The title is for display alone.
                markEditsEntryBody(textViewMenuItem(menu, platform::titleShowing(guess),
                    QStringLiteral("replaceWithSpellingGuess:"),
                    QVariantMap { { QStringLiteral("location"), qlonglong(word.location) },
                        { QStringLiteral("length"), qlonglong(word.length) }, { QStringLiteral("guess"), guess } }));
            }
            // This entry has no selector, so validateMenu skips it and it stays disabled.
            if (guesses.isEmpty())
                menu->addAction(tr("No Guesses Found"))->setEnabled(false);
            menu->addSeparator();
            const QString text = string().mid(word.location, word.length);
            textViewMenuItem(menu, tr("Ignore Spelling"), QStringLiteral("ignoreSpelling:"), text);
            textViewMenuItem(menu, tr("Learn Spelling"), QStringLiteral("learnSpelling:"), text);
            menu->addSeparator();
        }
    }
    markEditsEntryBody(textViewMenuItem(menu, tr("Cut"), QStringLiteral("cut:")));
    textViewMenuItem(menu, tr("Copy"), QStringLiteral("copy:"));
    markEditsEntryBody(textViewMenuItem(menu, tr("Paste"), QStringLiteral("paste:")));
    menu->addSeparator();
    QMenu* font = menu->addMenu(tr("Font"));
    markEditsEntryBody(textViewMenuItem(font, tr("Bold"), QStringLiteral("addFontTrait:"), QStringLiteral("bold")));
    markEditsEntryBody(textViewMenuItem(font, tr("Italic"), QStringLiteral("addFontTrait:"), QStringLiteral("italic")));
    QMenu* spelling = menu->addMenu(tr("Spelling and Grammar"));
    QAction* whileTyping = textViewMenuItem(
        spelling, tr("Check Spelling While Typing"), QStringLiteral("toggleContinuousSpellChecking:"));
    whileTyping->setCheckable(true);
    // The check mark is a snapshot taken as the menu is built; choosing the entry flips the
    // setting by its selector.
    whileTyping->setChecked(m_continuousSpellChecking);
    QAction* grammar
        = textViewMenuItem(spelling, tr("Check Grammar With Spelling"), QStringLiteral("toggleGrammarChecking:"));
    grammar->setCheckable(true);
    grammar->setChecked(m_grammarChecking);
    QAction* correct = textViewMenuItem(
        spelling, tr("Correct Spelling Automatically"), QStringLiteral("toggleAutomaticSpellingCorrection:"));
    correct->setCheckable(true);
    correct->setChecked(m_automaticSpellingCorrection);
    // Letters once the menu shows, so those a subclass adds get theirs too.
    platform::keepMenuMnemonics(menu);
    return menu;
}

} // namespace platform
