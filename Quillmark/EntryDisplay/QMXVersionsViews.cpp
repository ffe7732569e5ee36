// The version-history popover's views: spinner, placeholder and the revision slider, redrawn from
// the model.
#include "Quillmark/EntryDisplay/QMXVersionsViews.h"

#include "Quillmark/EntryDisplay/QMXVersionsViewModel.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kVersionsViewMargin = 12;

} // namespace

VersionsActivityIndicator::VersionsActivityIndicator(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new QProgressBar(this);
    // An equal minimum and maximum of 0 puts QProgressBar into its busy mode, with no percentage.
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    m_bar->setFixedSize(QMXScaled(48), QMXScaled(8));
    layout->addWidget(m_bar);
    setSpinning(false);
}

void VersionsActivityIndicator::setSpinning(bool spinning)
{
    // Kept apart from the widget's visibility, because `isVisible()` is also false while a parent
    // is hidden; `isSpinning()` reports what was asked for.
    m_spinning = spinning;
    // A hidden bar keeps its place so the row does not jump.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    setVisible(spinning);
}

VersionSpinnerView::VersionSpinnerView(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kVersionsViewMargin, kVersionsViewMargin, kVersionsViewMargin, kVersionsViewMargin);
    layout->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(QMXKitLocalizedString(QStringLiteral("Loading Revisions...")), this);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text, 0, Qt::AlignCenter);
    auto* indicator = new VersionsActivityIndicator(this);
    // The indicator starts switched off. Here it is turned on once and left on, since the whole
    // page is swapped out when loading ends.
    indicator->setSpinning(true);
    layout->addWidget(indicator, 0, Qt::AlignCenter);
}

VersionsPlaceholderView::VersionsPlaceholderView(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kVersionsViewMargin, kVersionsViewMargin, kVersionsViewMargin, kVersionsViewMargin);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
}

void VersionsPlaceholderView::setText(const QString& text)
{
    m_label->setText(text);
}

QString VersionsPlaceholderView::text() const
{
    return m_label->text();
}

// Works in both directions: slider moves and clicks go to the model, and each `changed` brings the
// model's values back through `refresh()`. The widgets hold no browsing state of their own. The
// model may be null; the view then stays inert.
VersionsSliderView::VersionsSliderView(QMXVersionsViewModel* model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kVersionsViewMargin, kVersionsViewMargin, kVersionsViewMargin, kVersionsViewMargin);
    layout->setSpacing(6);
    m_version = new QLabel(this);
    m_version->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_version);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(1);
    m_slider->setAccessibleName(QStringLiteral("versionHistory_slider"));
    row->addWidget(m_slider, 1);

    // The button and the indicator share one place, as an overlay.
    auto* overlay = new QWidget(this);
    auto* cell = new QGridLayout(overlay);
    cell->setContentsMargins(0, 0, 0, 0);
    m_restore = new QPushButton(QMMainLocalizedString(QStringLiteral("Restore")), overlay);
    m_restore->setObjectName(QStringLiteral("versionHistory_restoreButton"));
    m_restore->setAccessibleName(QStringLiteral("versionHistory_restoreButton"));
    m_indicator = new VersionsActivityIndicator(overlay);
    // Both widgets go into cell (0, 0), so they lie on top of each other; `refresh()` shows one at
    // a time.
    cell->addWidget(m_restore, 0, 0, Qt::AlignCenter);
    cell->addWidget(m_indicator, 0, 0, Qt::AlignCenter);
    row->addWidget(overlay, 0, Qt::AlignVCenter);
    layout->addLayout(row);

    m_error = new QLabel(this);
    m_error->setAlignment(Qt::AlignCenter);
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, QColor(0xc0, 0x39, 0x2b));
    m_error->setPalette(palette);
    m_error->hide();
    layout->addWidget(m_error);

    // `refresh()` also moves the slider, which emits this signal. Without the `m_updating` test,
    // showing position 5 after the list loads would come back as a user move and start a needless
    // revision load.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (!m_updating && m_model)
            m_model->setIndexOfSelectedRevision(double(value));
    });
    connect(m_restore, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->restoreSelectedRevision();
    });
    if (m_model)
        connect(m_model, &QMXVersionsViewModel::changed, this, &VersionsSliderView::refresh);
    refresh();
}

void VersionsSliderView::refresh()
{
    if (!m_model)
        return;
    m_updating = true;
    const auto revision = m_model->selectedRevision();
    const QString date = revision ? revision->readableDate().value_or(QString()) : QString();
    // The placeholder is replaced by hand because QString's `arg()` does not know `%@`. With no
    // revision or no readable date, only the text around it remains.
    m_version->setText(QMXKitLocalizedString(QStringLiteral("Version: %@")).replace(QStringLiteral("%@"), date));
    // The range must come before the value, because QSlider clamps to its current range. The first
    // refresh, with an empty list, leaves 1 to 1; setting 5 before widening that to 1 to 5 would
    // end up at 1. The lower bound on the maximum keeps the range valid for an empty list.
    m_slider->setRange(1, std::max<int>(1, int(m_model->revisions().size())));
    const double index = m_model->indexOfSelectedRevision();
    // NaN has no integer form, so the handle stays where it is until the model has a position.
    if (!std::isnan(index))
        m_slider->setValue(int(std::trunc(index)));
    m_restore->setEnabled(!m_model->isRestoreDisabled());
    m_indicator->setSpinning(m_model->mustDisplaySpinner());
    // The spinner covers the button while it turns.
    m_restore->setVisible(!m_model->mustDisplaySpinner());
    m_error->setText(m_model->operationError().value_or(QString()));
    // The label follows the presence of an error, so it disappears once the next load or restore
    // clears the old one.
    m_error->setVisible(m_model->operationError().has_value());
    m_updating = false;
}

QMXVersionsView::QMXVersionsView(QMXVersionsViewModel* model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    // The popover takes its content size from this, so a change here also resizes the popover.
    setFixedSize(QMXScaled(340), QMXScaled(90));
    m_stack = new QStackedLayout(this);
    m_spinner = new VersionSpinnerView(this);
    m_placeholder = new VersionsPlaceholderView(this);
    m_slider = new VersionsSliderView(model, this);
    m_stack->addWidget(m_spinner);
    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(m_slider);
    // The slider page connected itself in its constructor, before this line, and Qt calls slots in
    // connection order. Its contents are therefore up to date by the time this view switches to
    // it.
    if (m_model)
        connect(m_model, &QMXVersionsViewModel::changed, this, &QMXVersionsView::refresh);
    refresh();
}

QWidget* QMXVersionsView::shownChild() const
{
    return m_stack->currentWidget();
}

void QMXVersionsView::refresh()
{
    if (!m_model)
        return;
    // The order of the tests matters: while the list is loading the spinner wins, then the model's
    // text, and the slider appears only when neither applies.
    if (m_model->mustFetchRevisions()) {
        m_stack->setCurrentWidget(m_spinner);
    } else if (m_model->lastKnownError()) {
        m_placeholder->setText(*m_model->lastKnownError());
        m_stack->setCurrentWidget(m_placeholder);
    } else {
        m_stack->setCurrentWidget(m_slider);
    }
}

void QMXVersionsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come each time the view reappears, but the list is fetched and the screen
    // tracked only at the first one. Without a model the flag stays off.
    if (m_started || !m_model)
        return;
    m_started = true;
    m_model->loadRevisions();
    QMEventTrackingManager::trackScreenViewed(QStringLiteral("versionHistory_slider"));
}
