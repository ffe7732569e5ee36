// The find bar: its find and replace rows, match count status, case matching, and the signals it
// sends.
#include "platform/textview/FindBar.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace platform {

// Builds the find row and a hidden replace row, and turns edits, clicks and keys into signals for
// the owner, without searching anything itself. State flows the other way through the setters;
// those for the find text, case matching and the replace row mute their widget first, so a change
// made by the owner does not come back as if the user had made it. An event filter on both text
// fields adds the Return and Escape keys.
FindBar::FindBar(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(6, 4, 6, 4);
    rows->setSpacing(4);

    auto* findRow = new QHBoxLayout;
    m_replaceToggle = new QCheckBox(tr("Replace"), this);
    m_findField = new QLineEdit(this);
    m_findField->setPlaceholderText(tr("Find"));
    m_findField->setClearButtonEnabled(true);
    m_matchCase = new QToolButton(this);
    m_matchCase->setText(QStringLiteral("Aa"));
    m_matchCase->setToolTip(tr("Match Case"));
    m_matchCase->setCheckable(true);
    m_status = new QLabel(this);
    // Reserves room so that short status texts do not make the find field change its width.
    m_status->setMinimumWidth(70);
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* previous = new QToolButton(this);
    previous->setArrowType(Qt::LeftArrow);
    previous->setToolTip(tr("Previous"));
    auto* next = new QToolButton(this);
    next->setArrowType(Qt::RightArrow);
    next->setToolTip(tr("Next"));
    auto* done = new QPushButton(tr("Done"), this);
    findRow->addWidget(m_replaceToggle);
    findRow->addWidget(m_findField, 1);
    findRow->addWidget(m_matchCase);
    findRow->addWidget(m_status);
    findRow->addWidget(previous);
    findRow->addWidget(next);
    findRow->addWidget(done);
    rows->addLayout(findRow);

    m_replaceRow = new QWidget(this);
    auto* replaceRow = new QHBoxLayout(m_replaceRow);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    m_replaceField = new QLineEdit(m_replaceRow);
    m_replaceField->setPlaceholderText(tr("Replace"));
    auto* replace = new QPushButton(tr("Replace"), m_replaceRow);
    auto* replaceAll = new QPushButton(tr("All"), m_replaceRow);
    replaceRow->addWidget(m_replaceField, 1);
    replaceRow->addWidget(replace);
    replaceRow->addWidget(replaceAll);
    rows->addWidget(m_replaceRow);
    // Hidden explicitly, which is the state isReplaceShown() reads.
    m_replaceRow->hide();

    // A filter sees key presses before the field does, so Return and Escape can be taken from it.
    m_findField->installEventFilter(this);
    m_replaceField->installEventFilter(this);
    // textEdited fires for the user's edits and not for setText(), unlike textChanged.
    connect(m_findField, &QLineEdit::textEdited, this, &FindBar::findStringEdited);
    connect(m_replaceField, &QLineEdit::textEdited, this, &FindBar::replaceStringEdited);
    connect(previous, &QToolButton::clicked, this, &FindBar::previousRequested);
    connect(next, &QToolButton::clicked, this, &FindBar::nextRequested);
    connect(done, &QPushButton::clicked, this, &FindBar::doneRequested);
    connect(replace, &QPushButton::clicked, this, &FindBar::replaceRequested);
    connect(replaceAll, &QPushButton::clicked, this, &FindBar::replaceAllRequested);
    // The button says "match case" while the signal says "ignores case", so the value is inverted:
    // checking the button emits false.
    connect(m_matchCase, &QToolButton::toggled, this, [this](bool matchCase) { emit ignoresCaseToggled(!matchCase); });
    connect(m_replaceToggle, &QCheckBox::toggled, this, &FindBar::setReplaceShown);
}

bool FindBar::isReplaceShown() const
{
    // Asks for the row's own hidden flag. isVisible() would also be false whenever the bar itself
    // is not on screen, even with the row switched on.
    return !m_replaceRow->isHidden();
}

void FindBar::setReplaceShown(bool shown)
{
    // The check box's toggled signal is connected to this method, so setChecked() without the
    // blocker would call it again from within. When the user clicks the box, it already has the
    // new state and setChecked() changes nothing.
    const QSignalBlocker blocker(m_replaceToggle);
    m_replaceToggle->setChecked(shown);
    m_replaceRow->setVisible(shown);
    adjustSize();
    // The text view lays itself out around the new height.
    if (parentWidget())
        QCoreApplication::postEvent(parentWidget(), new QEvent(QEvent::LayoutRequest));
}

bool FindBar::ignoresCase() const
{
    return !m_matchCase->isChecked();
}

void FindBar::setIgnoresCase(bool ignores)
{
    // Keeps toggled, and with it ignoresCaseToggled, from firing for a change the caller made.
    const QSignalBlocker blocker(m_matchCase);
    m_matchCase->setChecked(!ignores);
}

// The empty find string is tested first, since it would otherwise read "Not found" when total is
// 0. current counts from 1, and 0 means no current match: (3, 7) gives "3 of 7" and (0, 7) gives
// "7 found".
void FindBar::setStatus(int current, int total, bool findStringEmpty)
{
    if (findStringEmpty)
        m_status->clear();
    else if (total == 0)
        m_status->setText(tr("Not found"));
    else if (current > 0)
        m_status->setText(tr("%1 of %2").arg(current).arg(total));
    else
        m_status->setText(tr("%1 found").arg(total));
}

QString FindBar::statusText() const
{
    return m_status->text();
}

void FindBar::setFindString(const QString& string)
{
    // Also holds back textChanged from anyone connected to the field through findField().
    const QSignalBlocker blocker(m_findField);
    m_findField->setText(string);
}

// Returning true consumes the key, so the field never handles it; other events go on to the base
// class.
bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        emit doneRequested();
        return true;
    }
    // Key_Return is the main key and Key_Enter the one on the keypad.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // In the replace field Return replaces, with or without Shift; Shift reverses the
        // direction only in the find field.
        if (watched == m_replaceField)
            emit replaceRequested();
        else if (key->modifiers() & Qt::ShiftModifier)
            emit previousRequested();
        else
            emit nextRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace platform
