// The tag token field: tokens split on comma or Return, shown as "tag, tag", with completions for
// the token being typed. A tag may hold a comma (one made in the tag picker, or synced): it is
// shown in double quotes, as a CSV field is, so that it reads back as one token.
#include "Quillmark/Templates/QMXTagTokenField.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QStringListModel>

namespace {

const QChar quote = QLatin1Char('"');

// Reads the text from left to right, with "at" as the start of the next token. When no comma is
// left it becomes size + 1, which ends the loop. The text a, "b,c" has 8 characters: the first
// pass takes a, and the second takes b,c and sets "at" to 9.
QStringList splitTokens(const QString& text)
{
    QStringList tokens;
    qsizetype at = 0;
    while (at <= text.size()) {
        while (at < text.size() && text.at(at).isSpace())
            ++at;
        QString token;
        if (at < text.size() && text.at(at) == quote) {
            // A quoted token runs to its closing quote; "" inside is a quote.
            for (++at; at < text.size(); ++at) {
                if (text.at(at) != quote) {
                    token += text.at(at);
                } else if (at + 1 < text.size() && text.at(at + 1) == quote) {
                    token += quote;
                    ++at;
                } else {
                    ++at;
                    break;
                }
            }
            // Whatever stands between the closing quote and the next comma is skipped: "a"b, c
            // gives a and c.
            const qsizetype comma = text.indexOf(QLatin1Char(','), at);
            at = comma < 0 ? text.size() + 1 : comma + 1;
        } else {
            const qsizetype comma = text.indexOf(QLatin1Char(','), at);
            token = text.mid(at, comma < 0 ? -1 : comma - at).trimmed();
            at = comma < 0 ? text.size() + 1 : comma + 1;
        }
        // Drops the empty pieces left by doubled or trailing commas.
        if (!token.isEmpty())
            tokens.append(token);
    }
    return tokens;
}

QString shownToken(const QString& token)
{
    // A quote further inside needs no escaping, because splitTokens gives quotes a meaning only at
    // the start of a token.
    if (!token.contains(QLatin1Char(',')) && !token.startsWith(quote))
        return token;
    QString escaped = token;
    // The tag x,"y" becomes "x,""y""", which splitTokens turns back into the same tag.
    escaped.replace(quote, QStringLiteral("\"\""));
    return quote + escaped + quote;
}

} // namespace

QMXTagTokenField::QMXTagTokenField(QWidget* parent)
    : QLineEdit(parent)
    , m_completionModel(new QStringListModel(this))
{
    setPlaceholderText(tr("Tags, separated by commas"));
    m_completer = new QCompleter(m_completionModel, this);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    // Attached with setWidget rather than the line edit's own setCompleter, which would match
    // against the whole text instead of the token being typed.
    m_completer->setWidget(this);
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this, &QMXTagTokenField::insertCompletion);
    // textEdited fires for the user's edits and not for setText, so setTokens and insertCompletion
    // do not bring the popup back.
    connect(this, &QLineEdit::textEdited, this, &QMXTagTokenField::refreshCompletions);
    // Also fires when the field loses focus, so a last tag without a comma still passes the add
    // filter.
    connect(this, &QLineEdit::editingFinished, this, &QMXTagTokenField::endToken);
}

QStringList QMXTagTokenField::tokens() const
{
    return splitTokens(text());
}

void QMXTagTokenField::setTokens(const QStringList& tokens)
{
    QStringList shown;
    for (const QString& token : tokens)
        shown.append(shownToken(token));
    setText(shown.join(QStringLiteral(", ")));
}

QString QMXTagTokenField::currentToken() const
{
    const QString before = text().left(cursorPosition());
    const qsizetype comma = before.lastIndexOf(QLatin1Char(','));
    // With no comma, lastIndexOf gives -1 and the piece starts at 0. In "red, green" with the
    // cursor after "gr", the result is "gr".
    return before.mid(comma + 1).trimmed();
}

void QMXTagTokenField::keyPressEvent(QKeyEvent* event)
{
    if (m_completer->popup()->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
            // An ignored key goes back to the completer, which then accepts the choice or closes
            // its popup. Handling it here would end the half-typed token instead.
            event->ignore();
            return;
        default:
            break;
        }
    }
    const bool endsToken
        = event->text() == QStringLiteral(",") || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The line edit handles the key first, so a typed comma is already in the text when endToken
    // reads it.
    QLineEdit::keyPressEvent(event);
    if (endsToken)
        endToken();
}

void QMXTagTokenField::refreshCompletions()
{
    const QString token = currentToken();
    // Right after a comma there is nothing to complete, so a popup still open is closed.
    if (token.isEmpty() || !m_completions) {
        m_completer->popup()->hide();
        return;
    }
    m_completionModel->setStringList(m_completions(token));
    m_completer->setCompletionPrefix(token);
    if (m_completionModel->rowCount() > 0)
        m_completer->complete();
    else
        m_completer->popup()->hide();
}

void QMXTagTokenField::insertCompletion(const QString& completion)
{
    // Replaces the piece before the cursor. With "red, gr" and the choice "green", the prefix is
    // "red, ", the text becomes "red, green, " and the cursor goes to 5 + 5 + 2 = 12.
    const QString before = text().left(cursorPosition());
    const qsizetype comma = before.lastIndexOf(QLatin1Char(','));
    QString prefix = before.left(comma + 1);
    if (comma >= 0)
        prefix += QLatin1Char(' ');
    // Read before setText, which moves the cursor.
    const QString after = text().mid(cursorPosition());
    setText(prefix + completion + QStringLiteral(", ") + after.trimmed());
    setCursorPosition(int(prefix.size() + completion.size() + 2));
    endToken();
}

void QMXTagTokenField::endToken()
{
    if (!m_addFilter)
        return;
    const QStringList current = tokens();
    const QStringList kept = m_addFilter(current);
    // The filter sees all tokens, not just the newest. The text is rewritten only when the answer
    // differs, since setText would move the cursor to the end and drop the separator just typed.
    if (kept != current)
        setTokens(kept);
}
