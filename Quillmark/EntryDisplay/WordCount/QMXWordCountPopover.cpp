// The word count hover popover: the entry's words and characters as pluralised, grouped numbers.
#include "Quillmark/EntryDisplay/WordCount/QMXWordCountPopover.h"

#include "Quillmark/EntryDisplay/WordCount/QMXEntryWordCounting.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The pluralised key carries the raw count (to choose the plural form) and
// the grouped number (to show); without it one reads as one ("1 Word") and
// every other count as a plural. The fallbacks come translated from the
// caller, whose literals the text extractor reads.
QString wordCountPhrase(qint64 count, const QString& pluralKey, QString one, QString other)
{
    const QString number = QLocale().toString(count);
    if (const std::optional<QString> format = preferredLocalizationForKey(coreBundle(), pluralKey)) {
        QString text = *format;
        text.replace(QStringLiteral("%1$d"), QString::number(count));
        text.replace(QStringLiteral("%2$@"), number);
        return text;
    }
    return (count == 1 ? one : other).replace(QStringLiteral("%@"), number);
}

} // namespace

QMXWordCountPopover* QMXWordCountPopover::view()
{
    static QPointer<QMXWordCountPopover> shared;
    if (!shared)
        shared = new QMXWordCountPopover;
    return shared;
}

QMXWordCountPopover::QMXWordCountPopover(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QMXWordCountPopover"));
    auto* stack = new QVBoxLayout(this);
    const int margin = fontMetrics().height() / 2;
    stack->setContentsMargins(margin * 2, margin, margin * 2, margin);
    stack->setSpacing(margin / 2);
    m_wordCountTextfield = new QLabel(this);
    m_wordCountTextfield->setObjectName(QStringLiteral("wordCountTextfield"));
    m_characterCountTextField = new QLabel(this);
    m_characterCountTextField->setObjectName(QStringLiteral("characterCountTextField"));
    stack->addWidget(m_wordCountTextfield);
    stack->addWidget(m_characterCountTextField);
}

QString QMXWordCountPopover::wordCountText(qint64 count)
{
    return wordCountPhrase(count, QStringLiteral("%2$@ Word(s) pluralizedFor(wordCount: %1$d)"),
        QMCoreLocalizedString(QStringLiteral("%@ Word"), QStringLiteral("Word count template for one word")),
        QMCoreLocalizedString(QStringLiteral("%@ Words"), QStringLiteral("Word count template")));
}

QString QMXWordCountPopover::characterCountText(qint64 count)
{
    return wordCountPhrase(count, QStringLiteral("%2$@ Character(s) pluralizedFor(characterCount: %1$d)"),
        QMCoreLocalizedString(
            QStringLiteral("%@ Character"), QStringLiteral("Character count template for one character")),
        QMCoreLocalizedString(QStringLiteral("%@ Characters"), QStringLiteral("Character count template")));
}

void QMXWordCountPopover::setEntry(QMEntry* entry)
{
    m_entry = entry;
    ++m_countRequest; // a count under way was of the entry before
    updateCounts();
}

void QMXWordCountPopover::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // After the event that showed it, so a popover opening on hover is not
    // held up by the count.
    QPointer<QMXWordCountPopover> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->updateCounts();
    });
}

void QMXWordCountPopover::updateCounts()
{
    if (!isVisible() || !m_entry)
        return;
    // Until a long body's counts come, no other entry's counts show.
    m_wordCountTextfield->clear();
    m_characterCountTextField->clear();
    const quint64 request = ++m_countRequest;
    QMXCountEntry(*m_entry, true, this, [this, request](QMXEntryCounts counts) {
        if (request != m_countRequest)
            return;
        m_wordCountTextfield->setText(wordCountText(qint64(counts.words)));
        m_characterCountTextField->setText(characterCountText(qint64(counts.characters.value_or(0))));
        adjustSize();
    });
}
