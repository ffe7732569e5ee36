// What surrounds the timeline's list: the header stack above it (the Trash
// header, then the question strip with the review and feedback prompts)
// and the empty state that replaces it.

#include "Quillmark/Timeline/QMXTimeLineViewController.h"

#include "Quillmark/EntryEvents/QMXReviewPromptManager.h"
#include "Quillmark/Timeline/QMXMainTimelineHeaderAlertView.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"
#include "Quillmark/Timeline/QMXTrashHeaderView.h"

#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/ui/ResponderChain.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Builds the widgets around the list hidden, keeps them in the controller's members, and later
// switches their visibility and text as the filter and the model change. Whether Trash is selected
// is read from the current filter at each call and not stored, so the refresh functions have to
// run again after the filter changes. Both prompts share one alert view: setting an alert replaces
// the previous one, and its actions write the eligibility preferences and report the answer.
// Declining the review question leads straight into the feedback question in the same view.
const QUrl contactPageURL(QStringLiteral("https://quillmark.app/contact/"));

// A missing filter or missing criteria counts as not Trash, so callers can pass filter()
// unchecked, and a true result also proves that the filter can be dereferenced.
bool isTrashSelected(const QMXFilter& filter)
{
    return filter && filter->criteria() && filter->criteria()->isTrashJournalSelected();
}

} // namespace

// Both children start hidden, and a box layout gives hidden widgets no room; with zero margins and
// spacing the stack then adds no gap above the list.
QWidget* QMXTimeLineViewController::makeTableHeaderStack(QWidget* parent)
{
    auto* stack = new QWidget(parent);
    stack->setObjectName(QStringLiteral("tableHeaderStackView"));
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_trashHeaderView = new QMXTrashHeaderView(stack);
    m_trashHeaderView->hide();
    connect(m_trashHeaderView->emptyTrashButton(), &QPushButton::clicked, this, [this] { emptyTrashWasClicked(); });
    m_alertView = new QMXMainTimelineHeaderAlertView(stack);
    m_alertView->hide();
    layout->addWidget(m_trashHeaderView);
    layout->addWidget(m_alertView);
    return stack;
}

QWidget* QMXTimeLineViewController::makeEmptyTimelineView(QWidget* parent)
{
    auto* empty = new QWidget(parent);
    empty->setObjectName(QStringLiteral("emptyTimelineView"));
    auto* layout = new QVBoxLayout(empty);
    // The stretches of 1 here and 2 below the labels place the text above the middle: of 300 spare
    // pixels, about 100 go above and 200 below.
    layout->addStretch(1);
    m_placeholderTitleTextField = new QLabel(empty);
    m_placeholderTitleTextField->setObjectName(QStringLiteral("placeholderTitleTextField"));
    m_placeholderTitleTextField->setAlignment(Qt::AlignCenter);
    QFont title = m_placeholderTitleTextField->font();
    title.setPointSizeF(title.pointSizeF() * 1.3);
    title.setBold(true);
    m_placeholderTitleTextField->setFont(title);
    m_placeholderMessageTextField = new QLabel(empty);
    m_placeholderMessageTextField->setObjectName(QStringLiteral("placeholderMessageTextField"));
    m_placeholderMessageTextField->setAlignment(Qt::AlignCenter);
    m_placeholderMessageTextField->setWordWrap(true);
    m_placeholderMessageTextField->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_placeholderTitleTextField);
    layout->addWidget(m_placeholderMessageTextField);
    layout->addStretch(2);
    empty->hide();
    m_emptyTimelineView = empty;
    return empty;
}

// Does nothing until makeTableHeaderStack has created the Trash header.
void QMXTimeLineViewController::refreshTableHeaderView()
{
    if (!m_trashHeaderView)
        return;
    const QMXFilter list = filter();
    const bool trash = isTrashSelected(list);
    m_trashHeaderView->setVisible(trash);
    // The check of trash must come first, because list may be null when it is false. An empty
    // Trash still shows its header, but with the button disabled.
    m_trashHeaderView->emptyTrashButton()->setEnabled(trash && list->countOfResultsWithSections(false) > 0);
}

// The list and the empty state are never both switched on: a model with 0 rows, or no model yet,
// shows the placeholder, and a single row brings the list back. The texts are set in either case,
// so they already match the filter when the placeholder appears.
void QMXTimeLineViewController::displayPlaceholderIfNeeded()
{
    if (!m_table || !m_emptyTimelineView)
        return;
    const bool empty = !m_model || m_model->rowCount() == 0;
    m_emptyTimelineView->setVisible(empty);
    m_table->setVisible(!empty);
    if (isTrashSelected(filter())) {
        m_placeholderTitleTextField->setText(QMMainLocalizedString(QStringLiteral("Empty")));
        m_placeholderMessageTextField->setText(
            QMMainLocalizedString(QStringLiteral("Trashed entries will appear here")));
    } else {
        m_placeholderTitleTextField->setText(QMMainLocalizedString(QStringLiteral("Empty timeline")));
        m_placeholderMessageTextField->setText(
            QMMainLocalizedString(QStringLiteral("Entries will appear here when added to your journal")));
    }
}

void QMXTimeLineViewController::emptyTrashWasClicked()
{
    // The filter is checked again at the click, so the command to delete everything is not sent
    // when the current list is no longer Trash.
    if (!isTrashSelected(filter()) || !m_trashHeaderView)
        return;
    // The window's own command asks first and then deletes what it lists.
    platform::ResponderChain::tryToPerform(m_trashHeaderView->emptyTrashButton(),
        QMXResponderActions::handlePermanentlyDeleteAllEntries,
        platform::ActionSender(m_trashHeaderView->emptyTrashButton()));
}

// ---- The review and feedback prompts ----

void QMXTimeLineViewController::showAlertViewIfNeeded()
{
    // The review prompt has precedence; feedback is tried only when the review call returns false,
    // so one pass does not ask for both.
    if (!QMXReviewPromptManager::manager().showReviewPromptIfNeeded())
        QMXReviewPromptManager::manager().showFeedbackPromptIfNeeded();
}

void QMXTimeLineViewController::setAlertViewHidden(bool hidden)
{
    if (m_alertView)
        m_alertView->setVisible(!hidden);
}

void QMXTimeLineViewController::showFeedbackPromptAlert()
{
    if (!m_alertView)
        return;
    // Reported only after the check above, so a screen view is not counted when there is no view
    // to show the alert in.
    QMEventTrackingManager::trackScreenViewed(QStringLiteral("feedbackAlert"));
    m_alertView->setAlert(feedbackPromptAlert());
    setAlertViewHidden(false);
}

QMXMainTimelineHeaderAlert QMXTimeLineViewController::feedbackPromptAlert()
{
    // The actions run later, from the alert view. A QPointer becomes null when the controller is
    // destroyed, so a late call returns early instead of using a dead object.
    QPointer<QMXTimeLineViewController> self(this);
    // Dismissing clears both eligibility flags, whereas the No and Yes answers below clear only
    // the feedback one. It reports the same event name as No, so the two cannot be told apart by
    // that name.
    auto dismissBoth = [self] {
        if (!self)
            return;
        self->setAlertViewHidden(true);
        QMXPrefs::s().setIsEligibleForReviewPrompt(false);
        QMXPrefs::s().setIsEligibleForFeedbackPrompt(false);
        QMEventTrackingManager::trackButtonTapped(QStringLiteral("feedback_alert_button_dismiss"));
    };
    QMXMainTimelineHeaderAlert alert;
    alert.title = QMMainLocalizedString(QStringLiteral("Would you mind giving us some feedback?"));
    alert.noTitle = QMMainLocalizedString(QStringLiteral("No, thanks"));
    alert.yesTitle = QMMainLocalizedString(QStringLiteral("Ok, sure"));
    alert.noAction = [self] {
        if (!self)
            return;
        self->setAlertViewHidden(true);
        QMXPrefs::s().setIsEligibleForFeedbackPrompt(false);
        QMEventTrackingManager::trackButtonTapped(QStringLiteral("feedback_alert_button_dismiss"));
    };
    alert.yesAction = [self] {
        if (!self)
            return;
        self->setAlertViewHidden(true);
        QMXPrefs::s().setIsEligibleForFeedbackPrompt(false);
        QMEventTrackingManager::trackButtonTapped(QStringLiteral("feedback_alert_button_yes"));
        QDesktopServices::openUrl(contactPageURL);
    };
    alert.dismissAction = dismissBoth;
    return alert;
}

// Sets the alert's content before the view is made visible, so an earlier alert left in the shared
// view does not show first.
void QMXTimeLineViewController::showReviewPromptAlert()
{
    if (!m_alertView)
        return;
    QMEventTrackingManager::trackScreenViewed(QStringLiteral("ratingsAlert"));
    QPointer<QMXTimeLineViewController> self(this);
    QMXMainTimelineHeaderAlert alert;
    alert.title = QMMainLocalizedString(QStringLiteral("Enjoying Quillmark?"));
    alert.noTitle = QMMainLocalizedString(QStringLiteral("Not Really"));
    alert.yesTitle = QMMainLocalizedString(QStringLiteral("Yes"));
    alert.noAction = [self] {
        if (!self)
            return;
        QMXPrefs::s().setReviewPromptShownSessionCount(1);
        QMXPrefs::s().setIsEligibleForReviewPrompt(false);
        // From here the feedback flag stays set until one of the feedback alert's three actions
        // clears it, so leaving that question unanswered keeps it eligible.
        QMXPrefs::s().setIsEligibleForFeedbackPrompt(true);
        QMEventTrackingManager::trackButtonTapped(QStringLiteral("rating_alert_button_not_really"));
        // The feedback question takes the review question's place, with
        // no new screen report.
        if (self->m_alertView)
            self->m_alertView->setAlert(self->feedbackPromptAlert());
    };
    alert.yesAction = [self] {
        if (!self)
            return;
        self->setAlertViewHidden(true);
        QMXPrefs::s().setIsEligibleForReviewPrompt(false);
        // No store here takes review requests; the answer is recorded.
        QMEventTrackingManager::trackButtonTapped(QStringLiteral("rating_alert_button_rate_now"));
    };
    // Closing the review question also gives up the feedback question, unlike Yes, which leaves
    // the feedback flag as it was.
    alert.dismissAction = [self] {
        if (!self)
            return;
        self->setAlertViewHidden(true);
        QMXPrefs::s().setIsEligibleForReviewPrompt(false);
        QMXPrefs::s().setIsEligibleForFeedbackPrompt(false);
        QMEventTrackingManager::trackButtonTapped(QStringLiteral("rating_alert_button_dismiss"));
    };
    m_alertView->setAlert(alert);
    setAlertViewHidden(false);
}
