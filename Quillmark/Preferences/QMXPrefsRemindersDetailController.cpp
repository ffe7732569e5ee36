// The Reminders pane's detail table: message, time and weekdays, journal, tags and template of one
// reminder.
#include "Quillmark/Preferences/QMXPrefsRemindersDetailController.h"

#include "Quillmark/Preferences/QMXReminderValueTransformers.h"

#include "QMXKit/Pickers/QMXJournalPickerPopover.h"
#include "QMXKit/Pickers/QMXJournalPickerViewController.h"
#include "QMXKit/Pickers/QMXJournalPickerViewModel.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/entities/Journals/QMJournalDisplayName.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/text/Mnemonics.h"

#include <algorithm>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// Calendar weekday (1 Sunday … 7 Saturday) to Qt's (Monday 1 … Sunday 7).
Qt::DayOfWeek qtDay(int calendarWeekday)
{
    // Sunday moves from the front of the week to its end: 1 becomes 7, while 2 (Monday) becomes 1
    // and 7 (Saturday) becomes 6. The argument has to lie in 1 to 7.
    return Qt::DayOfWeek(calendarWeekday == 1 ? 7 : calendarWeekday - 1);
}

// Tests one day in the reminder's recurrence bit set. The weekday indexes the table directly, so
// callers must pass 1 to 7.
bool hasWeekday(const QMReminder& reminder, int calendarWeekday)
{
    // The order is the calendar's, Sunday first, so that weekday minus one is the index: 4 reads
    // entry 3, Wednesday. Reordering the entries would tick the wrong buttons.
    static const qint64 bits[] = { QMReminderRecurrenceSunday, QMReminderRecurrenceMonday, QMReminderRecurrenceTuesday,
        QMReminderRecurrenceWednesday, QMReminderRecurrenceThursday, QMReminderRecurrenceFriday,
        QMReminderRecurrenceSaturday };
    return (reminder.recurrence() & bits[calendarWeekday - 1]) != 0;
}

} // namespace

QMXReminderTimeCellView::QMXReminderTimeCellView(QWidget* parent)
    : QWidget(parent)
    , m_timeEdit(new QTimeEdit(this))
{
    setObjectName(QStringLiteral("TimeRow"));
    m_timeEdit->setObjectName(QStringLiteral("reminderTimeEdit"));
    // Reminders keep hour and minute only.
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    // Both separators are handled, so "HH:mm:ss" becomes "HH:mm" and "HH.mm.ss" becomes "HH.mm".
    format.remove(QStringLiteral(":ss")).remove(QStringLiteral(".ss"));
    m_timeEdit->setDisplayFormat(format);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_timeEdit);
    layout->addSpacing(8);
    // The calendar's weekday order, from Sunday.
    for (int i = 0; i < 7; ++i) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        // The tag carries the weekday to the toggle handler and to weekdayButton(): 100 is Sunday,
        // 106 is Saturday. The base of 100 is repeated in those places and must change together
        // with them.
        button->setProperty("tag", 100 + i);
        button->setObjectName(QStringLiteral("weekday%1").arg(100 + i));
        button->setText(QLocale().dayName(qtDay(i + 1), QLocale::ShortFormat));
        // Short day names share a minimum width of 40, while a longer name keeps the width it
        // needs.
        button->setMinimumWidth(std::max(40, button->sizeHint().width()));
        layout->addWidget(button);
        m_weekdayButtons.append(button);
    }
    layout->addStretch(1);
}

QAbstractButton* QMXReminderTimeCellView::weekdayButton(int tag) const
{
    // Relies on the buttons having been appended in tag order: tag 103 gives index 3, Wednesday.
    // Tags outside 100 to 106 yield null.
    const int i = tag - 100;
    return i >= 0 && i < m_weekdayButtons.size() ? m_weekdayButtons.at(i) : nullptr;
}

QMXPrefsRemindersDetailController::QMXPrefsRemindersDetailController(
    std::function<platform::ManagedObjectContext*()> mainContext, QObject* parent)
    : platform::ViewController(parent)
    , m_mainContext(std::move(mainContext))
{
}

QMXPrefsRemindersDetailController::~QMXPrefsRemindersDetailController()
{
    m_reminderObservation.reset();
    dropJournalPopover();
}

void QMXPrefsRemindersDetailController::dropJournalPopover()
{
    // Deleting null does nothing, so this may be called when no popover exists.
    delete m_journalPopover.data();
}

QWidget* QMXPrefsRemindersDetailController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("reminderDetailsTableView"));
    auto* form = new QFormLayout(view);
    form->setContentsMargins(12, 8, 12, 8);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(10);

    m_messageField = new QLineEdit(view);
    m_messageField->setObjectName(QStringLiteral("MessageRow"));
    m_timeCell = new QMXReminderTimeCellView(view);
    // Its label names the row around it, which a screen reader does not read.
    m_timeCell->timeEdit()->setAccessibleName(
        QMMainLocalizedString(QStringLiteral("Time"), QStringLiteral("Accessible name of the reminder's time")));
    m_journalPickerButton = new QPushButton(view);
    m_journalPickerButton->setObjectName(QStringLiteral("JournalRow"));
    // A framed button like the template's: a flat one without a reminder
    // has no text and leaves its label standing alone.
    m_journalPickerButton->setAccessibleName(QMMainLocalizedString(
        QStringLiteral("Journal"), QStringLiteral("Accessible name of the reminder's journal button")));
    m_tagsField = new QLineEdit(view);
    m_tagsField->setObjectName(QStringLiteral("TagsRow"));
    m_tagsField->setPlaceholderText(QMMainLocalizedString(
        QStringLiteral("Tags, separated by commas"), QStringLiteral("Reminder tags placeholder")));
    m_templatePickerButton = new QPushButton(view);
    m_templatePickerButton->setObjectName(QStringLiteral("TemplateRow"));

    const QString labels[] = {
        QMMainLocalizedString(QStringLiteral("Message:"), QStringLiteral("Reminder detail label")),
        QMMainLocalizedString(QStringLiteral("Time:"), QStringLiteral("Reminder detail label")),
        QMMainLocalizedString(QStringLiteral("Journal:"), QStringLiteral("Reminder detail label")),
        QMMainLocalizedString(QStringLiteral("Tags:"), QStringLiteral("Reminder detail label")),
        QMMainLocalizedString(QStringLiteral("Template:"), QStringLiteral("Reminder detail label")),
    };
    // This order is shared by the labels array, which is indexed in step with it, and by
    // rowView(), which uses an identifier's position in rowIdentifiers as the index here. A new
    // row needs an entry at the same position in all three.
    m_rows = { m_messageField, m_timeCell, m_journalPickerButton, m_tagsField, m_templatePickerButton };
    for (int i = 0; i < m_rows.size(); ++i)
        form->addRow(labels[i], m_rows[i]);

    // textEdited fires for the user's typing but not for setText(), so this handler needs no check
    // of m_refreshing.
    connect(m_messageField, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_reminder)
            m_reminder->setMessage(text);
    });
    // Unlike textEdited, timeChanged also fires when refreshFields() sets the time. Without the
    // m_refreshing check, showing a reminder would write to it.
    connect(m_timeCell->timeEdit(), &QTimeEdit::timeChanged, this, [this](QTime time) {
        if (!m_reminder || m_refreshing)
            return;
        // The transformer works on a date with a time, so today's date is added merely to carry
        // the edited time.
        const auto components
            = QMXTimeComponentsToDateValueTransformer::reverseTransformedValue(QDateTime(QMClock::today(), time));
        // Components equal to the stored ones are not written again.
        if (components && *components != m_reminder->dateComponents())
            m_reminder->setDateComponents(*components);
    });
    for (QAbstractButton* button : m_timeCell->weekdayButtons()) {
        // toggled fires for setChecked() as well as for clicks, hence the same guard as for the
        // time.
        connect(button, &QAbstractButton::toggled, this, [this, button](bool on) {
            if (!m_reminder || m_refreshing)
                return;
            // Turns the tag back into a calendar weekday: 100 becomes 1 (Sunday), 106 becomes 7
            // (Saturday).
            m_reminder->setWeekdayRecurrenceValue(on, button->property("tag").toInt() - 100 + 1);
        });
    }
    connect(m_tagsField, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_reminder)
            return;
        std::optional<QStringList> names = QMXCommaSeparatedValuesTransformer::reverseTransformedValue(text);
        // Drops the empty names, as a trailing comma can leave while the user is still typing. A
        // null QString compares equal to an empty one, so both kinds go. If no name remains, the
        // reminder gets no value instead of an empty list.
        if (names)
            names->removeAll(QString());
        m_reminder->setTagNames(names && !names->isEmpty() ? names : std::nullopt);
    });
    connect(m_journalPickerButton, &QPushButton::clicked, this, [this] { clickedJournalSelector(); });
    // The rows stay disabled until refreshFields() runs with a reminder set.
    for (QWidget* row : std::as_const(m_rows))
        row->setEnabled(false);
    return view;
}

QWidget* QMXPrefsRemindersDetailController::rowView(const QString& identifier) const
{
    // An unknown identifier gives index -1 and so null. Before loadView() has filled m_rows, the
    // result is null too.
    const qsizetype index = rowIdentifiers.indexOf(identifier);
    return index >= 0 && index < m_rows.size() ? m_rows.at(index) : nullptr;
}

void QMXPrefsRemindersDetailController::setReminder(std::shared_ptr<QMReminder> reminder)
{
    // Called for its effect: refreshFields() uses the widgets made in loadView() without testing
    // them, so the view must exist first.
    view();
    // The observation is registered on the address of the old reminder, so it ends before the
    // shared pointer to that reminder is let go.
    m_reminderObservation.reset();
    m_reminder = std::move(reminder);
    if (m_reminder) {
        QPointer<QMXPrefsRemindersDetailController> self(this);
        m_reminderObservation = platform::NotificationCenter::defaultCenter().addObserver(
            QMReminderDidChangeNotification, m_reminder.get(), {}, [self](const platform::Notification&) {
                if (self)
                    self->refreshFields();
            });
    }
    // Without a reminder this call clears both picker buttons, as the two updates after it return
    // early. With one, it leaves the buttons' texts alone, and those two updates set them.
    refreshFields();
    updateJournalPickerButton();
    updateTemplatePickerButton();
}

void QMXPrefsRemindersDetailController::refreshFields()
{
    // The flag does two jobs: it stops a nested refresh, and it mutes the time and weekday
    // handlers while their widgets are set from the reminder. Each way out below has to clear it,
    // or those edits would be ignored from then on.
    if (m_refreshing)
        return;
    m_refreshing = true;
    for (QWidget* row : std::as_const(m_rows))
        row->setEnabled(m_reminder != nullptr);
    if (!m_reminder) {
        m_messageField->clear();
        m_tagsField->clear();
        m_timeCell->timeEdit()->setTime(QTime(0, 0));
        for (QAbstractButton* button : m_timeCell->weekdayButtons())
            button->setChecked(false);
        m_journalPickerButton->setText(QString());
        m_templatePickerButton->setText(QString());
        m_refreshing = false;
        return;
    }
    // Typing stores the message, which can lead back here through the change notification. The
    // text then already matches, and skipping setText() keeps the cursor where the user left it.
    if (m_messageField->text() != m_reminder->message())
        m_messageField->setText(m_reminder->message());
    const QString tags
        = QMXCommaSeparatedValuesTransformer::transformedValue(m_reminder->tagNames()).value_or(QString());
    // While the user types, the field may differ from the stored names: after a trailing comma,
    // the empty name has been dropped. Rewriting the text at that point would disturb the typing,
    // so a focused field is left as it is.
    if (!m_tagsField->hasFocus() && m_tagsField->text() != tags)
        m_tagsField->setText(tags);
    const QTime time(int(m_reminder->hour()), int(m_reminder->minute()));
    if (m_timeCell->timeEdit()->time() != time)
        m_timeCell->timeEdit()->setTime(time);
    for (int i = 0; i < 7; ++i)
        m_timeCell->weekdayButtons().at(i)->setChecked(hasWeekday(*m_reminder, i + 1));
    m_refreshing = false;
}

// Falls back to the context's default journal when there is no reminder or its journal is not
// found in this context. Callers still test the result for null.
QMJournal* QMXPrefsRemindersDetailController::journalForReminderInContext(platform::ManagedObjectContext& context) const
{
    QMJournal* journal = m_reminder ? m_reminder->journalInContext(context) : nullptr;
    return journal ? journal : QMJournal::defaultJournalInContext(context);
}

void QMXPrefsRemindersDetailController::updateJournalPickerButton()
{
    platform::ManagedObjectContext* context = m_mainContext ? m_mainContext() : nullptr;
    if (!m_journalPickerButton || !m_reminder || !context)
        return;
    QMJournal* journal = journalForReminderInContext(*context);
    const QString name = QMJournalDisplayName(journal);
    m_journalPickerButton->setText(platform::titleShowing(name) + QStringLiteral(" \u25BE"));
    QPalette palette = m_journalPickerButton->palette();
    if (journal)
        palette.setColor(QPalette::ButtonText, journal->color());
    m_journalPickerButton->setPalette(palette);
}

void QMXPrefsRemindersDetailController::clickedJournalSelector()
{
    platform::ManagedObjectContext* context = m_mainContext ? m_mainContext() : nullptr;
    if (!m_reminder || !context)
        return;
    QMJournal* current = journalForReminderInContext(*context);
    QList<QMJournal*> selected;
    if (current)
        selected.append(current);
    const QMXJournalPickerViewModel model = QMXJournalPickerViewModel::viewModelWithContext(*context, selected, false);
    QMXJournalPickerViewControllerDelegate delegate;
    QPointer<QMXPrefsRemindersDetailController> self(this);
    // The guarded pointer makes a late callback harmless once the controller is gone. Just the
    // first option counts, and an empty selection leaves the reminder's journal unchanged.
    delegate.didChangeSelectedOptions
        = [self](QMXJournalPickerViewController& picker, const QList<QMXJournalPickerOptionPtr>& options) {
              if (!self || options.isEmpty())
                  return;
              // Anything but a journal changes nothing.
              if (QMJournal* journal = picker.viewModel().journalForOption(options.first().get()))
                  self->journalWasChosen(journal);
          };
    // The previous popover goes before the new one is stored, so that it is not left behind when
    // the pointer is overwritten.
    dropJournalPopover();
    m_journalPopover = QMXJournalPickerPopover::popoverWithViewModel(model, std::move(delegate), this);
    m_journalPopover->show(QRect(), m_journalPickerButton, platform::Popover::Edge::Bottom);
}

void QMXPrefsRemindersDetailController::journalWasChosen(QMJournal* journal)
{
    if (!m_reminder || !journal)
        return;
    m_reminder->setJournal(journal);
    // refreshFields() does not set this button's text for a live reminder, so it is updated here.
    updateJournalPickerButton();
}

// Builds a new menu each time from the templates now in the context, and takes the button's text
// from the entry that matches the reminder.
void QMXPrefsRemindersDetailController::updateTemplatePickerButton()
{
    if (!m_templatePickerButton || !m_reminder)
        return;
    auto* menu = new QMenu(m_templatePickerButton);
    QAction* none = menu->addAction(
        QMMainLocalizedString(QStringLiteral("None"), QStringLiteral("Option in a list for selecting no template")));
    none->setCheckable(true);
    connect(none, &QAction::triggered, this, [this] { clickedTemplateSelector(QString()); });
    // "None" stands unless a listed template matches. A reminder whose identifier matches no entry
    // therefore shows "None", while its stored identifier stays untouched.
    QString title = none->text();
    if (platform::ManagedObjectContext* context = m_mainContext ? m_mainContext() : nullptr) {
        for (QMTemplate* aTemplate : QMTemplate::sortedUserCreatedTemplates(nullptr, *context)) {
            QAction* item = menu->addAction(platform::titleShowing(aTemplate->displayTitle()));
            item->setCheckable(true);
            // The action captures the identifier by value and not the template, so choosing it
            // later does not depend on the template object still existing.
            const QString uuid = aTemplate->uuid();
            const bool on = !m_reminder->templateIdentifier().isEmpty() && m_reminder->templateIdentifier() == uuid;
            item->setChecked(on);
            if (on)
                title = item->text();
            connect(item, &QAction::triggered, this, [this, uuid] { clickedTemplateSelector(uuid); });
        }
    }
    // Fetched before setMenu() replaces it. The button does not take ownership of its menu, so
    // without the deletion below the old menus would pile up as its children.
    QMenu* old = m_templatePickerButton->menu();
    m_templatePickerButton->setMenu(menu);
    m_templatePickerButton->setText(title);
    // Deletion is deferred because this method can run from a triggered signal of an action in
    // that same old menu, by way of clickedTemplateSelector(). Deleting it at once would destroy
    // the sender while its signal is still being delivered.
    if (old)
        old->deleteLater();
}

void QMXPrefsRemindersDetailController::clickedTemplateSelector(const QString& templateUUID)
{
    if (!m_reminder)
        return;
    // An empty string is stored as a null one, so "None" has a single form.
    m_reminder->setTemplateIdentifier(templateUUID.isEmpty() ? QString() : templateUUID);
    updateTemplatePickerButton();
}
