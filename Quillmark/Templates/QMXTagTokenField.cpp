// The tag token field: tokens split on comma or Return, shown as "tag, tag", with completions for
// the token being typed.
#include "Quillmark/Templates/QMXTagTokenField.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QStringListModel>

namespace {

QStringList splitTokens(const QString& text)
{
    QStringList tokens;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QString token = piece.trimmed();
        if (!token.isEmpty())
            tokens.append(token);
    }
    return tokens;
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
    m_completer->setWidget(this);
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this, &QMXTagTokenField::insertCompletion);
    connect(this, &QLineEdit::textEdited, this, &QMXTagTokenField::refreshCompletions);
    connect(this, &QLineEdit::editingFinished, this, &QMXTagTokenField::endToken);
}

QStringList QMXTagTokenField::tokens() const
{
    return splitTokens(text());
}

void QMXTagTokenField::setTokens(const QStringList& tokens)
{
    setText(tokens.join(QStringLiteral(", ")));
}

QString QMXTagTokenField::currentToken() const
{
    const QString before = text().left(cursorPosition());
    const qsizetype comma = before.lastIndexOf(QLatin1Char(','));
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
            event->ignore();
            return;
        default:
            break;
        }
    }
    const bool endsToken
        = event->text() == QStringLiteral(",") || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QLineEdit::keyPressEvent(event);
    if (endsToken)
        endToken();
}

void QMXTagTokenField::refreshCompletions()
{
    const QString token = currentToken();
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
    const QString before = text().left(cursorPosition());
    const qsizetype comma = before.lastIndexOf(QLatin1Char(','));
    QString prefix = before.left(comma + 1);
    if (comma >= 0)
        prefix += QLatin1Char(' ');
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
    if (kept != current)
        setTokens(kept);
}
