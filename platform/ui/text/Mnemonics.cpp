// Giving a menu's items unique Alt letters, keeping earlier ones and escaping a lone "&".
#include "platform/ui/text/Mnemonics.h"

#include <QAction>
#include <QMenu>

#include <optional>

namespace platform {

namespace {

// Set on a menu once it is connected, so a second call adds no second handler.
const char* const keptMenuProperty = "qm_keptMnemonics";

// Where the mnemonic marker of a title stands, as an index of the "&".
std::optional<qsizetype> markerIndex(const QString& title)
{
    // The bound stops one short of the end, so there is a character after each "&" looked at; a
    // final "&" marks nothing.
    for (qsizetype at = 0; at + 1 < title.size(); ++at) {
        if (title.at(at) != u'&')
            continue;
        if (title.at(at + 1) == u'&') {
            // Steps over both halves of the pair; otherwise the second "&" of "R&&D" would be read
            // as a marker for D.
            ++at;
            continue;
        }
        if (title.at(at + 1).isLetterOrNumber())
            return at;
    }
    return std::nullopt;
}

// The title as the menu shows it: "&&" is one "&", a marker goes.
QString visibleText(const QString& title)
{
    QString shown;
    shown.reserve(title.size());
    for (qsizetype at = 0; at < title.size(); ++at) {
        const QChar c = title.at(at);
        // Drops this "&" and takes the next character unread, so "&&&File" shows as "&File". An
        // "&" before a space or at the end falls through and stays visible.
        if (c == u'&' && at + 1 < title.size() && (title.at(at + 1) == u'&' || title.at(at + 1).isLetterOrNumber())) {
            ++at;
            shown.append(title.at(at));
            continue;
        }
        shown.append(c);
    }
    return shown;
}

// Whatever is no letter or digit ends a word, so the "t" after the hyphen in "Tool-tips" starts
// one.
bool startsWord(const QString& text, qsizetype at)
{
    return at == 0 || !text.at(at - 1).isLetterOrNumber();
}

// The shown text with the marker before `position` and every "&" doubled.
QString markedText(const QString& shown, qsizetype position)
{
    QString marked;
    marked.reserve(shown.size() + 2);
    for (qsizetype at = 0; at < shown.size(); ++at) {
        // "Walks & Talks" with position 8 becomes "Walks && &Talks".
        if (at == position)
            marked.append(u'&');
        if (shown.at(at) == u'&')
            marked.append(u'&');
        marked.append(shown.at(at));
    }
    return marked;
}

// Tries word starts first, then every letter or digit. For "Save As" with S and A taken, the first
// pass finds nothing and the second stops at index 2, giving "Sa&ve As".
std::optional<qsizetype> firstFreePosition(const QString& shown, const QSet<QChar>& taken)
{
    for (const bool wordStartsOnly : { true, false }) {
        for (qsizetype at = 0; at < shown.size(); ++at) {
            const QChar c = shown.at(at);
            if (c.isLetterOrNumber() && (!wordStartsOnly || startsWord(shown, at)) && !taken.contains(c.toUpper()))
                return at;
        }
    }
    return std::nullopt;
}

} // namespace

QChar mnemonicOf(const QString& title)
{
    const std::optional<qsizetype> at = markerIndex(title);
    // Upper case is the form the sets of taken letters hold, so "&save" and "&Sort" clash.
    return at ? title.at(*at + 1).toUpper() : QChar();
}

QString titleAsShown(const QString& title)
{
    return visibleText(title);
}

QString titleShowing(const QString& text)
{
    QString title = text;
    return title.replace(QStringLiteral("&"), QStringLiteral("&&"));
}

QString titleWithMnemonic(const QString& title, QChar letter)
{
    const QString shown = visibleText(title);
    const QChar wanted = letter.toUpper();
    std::optional<qsizetype> found;
    for (qsizetype at = 0; at < shown.size(); ++at) {
        if (shown.at(at).toUpper() != wanted || !shown.at(at).isLetterOrNumber())
            continue;
        // A word start wins over an earlier match inside a word: "t" in "Reset Text" is first
        // found at 4, then replaced by 6.
        if (startsWord(shown, at)) {
            found = at;
            break;
        }
        if (!found)
            found = at;
    }
    return found ? markedText(shown, *found) : title;
}

QString titleWithFreeMnemonic(const QString& title, const QSet<QChar>& taken)
{
    const QChar own = mnemonicOf(title);
    if (!own.isNull() && !taken.contains(own))
        return title;
    const QString shown = visibleText(title);
    const std::optional<qsizetype> free = firstFreePosition(shown, taken);
    // With no letter free the title keeps its old marker, so two items can then share a letter.
    return free ? markedText(shown, *free) : title;
}

void assignMenuMnemonics(QMenu* menu)
{
    if (!menu)
        return;
    QList<QAction*> items;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->isVisible() && !action->text().isEmpty())
            items.append(action);
    }
    // Items that chose their letter keep it before the others pick theirs.
    QSet<QChar> taken;
    // Holds items without a letter and those whose letter an earlier item took. From "&File",
    // "&Find" and "Format", File keeps F, then Find becomes "F&ind" and Format "F&ormat".
    QList<QAction*> unmarked;
    for (QAction* item : items) {
        const QChar own = mnemonicOf(item->text());
        if (!own.isNull() && !taken.contains(own))
            taken.insert(own);
        else
            unmarked.append(item);
    }
    for (QAction* item : unmarked) {
        const QString title = titleWithFreeMnemonic(item->text(), taken);
        if (title != item->text())
            item->setText(title);
        const QChar chosen = mnemonicOf(title);
        if (!chosen.isNull())
            taken.insert(chosen);
    }
}

void keepMenuMnemonics(QMenu* menu)
{
    if (!menu || menu->property(keptMenuProperty).toBool())
        return;
    menu->setProperty(keptMenuProperty, true);
    // The menu is also the context object, so the connection ends with it and the captured pointer
    // is not used afterwards. The actions are listed anew at each showing, which picks up submenus
    // added since.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        assignMenuMnemonics(menu);
        // Submenus from here, so their own filling-in, connected when they
        // were made, comes first.
        for (QAction* action : menu->actions()) {
            if (action->menu())
                keepMenuMnemonics(action->menu());
        }
    });
}

} // namespace platform
