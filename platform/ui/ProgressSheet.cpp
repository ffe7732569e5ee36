// The wait sheet: its text, progress bar set from any thread, Cancel, and the responses it ends
// with.
#include "platform/ui/ProgressSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <cmath>

namespace platform {

namespace {

// The bar's steps: fine enough that a long import visibly moves.
constexpr int progressSteps = 1000;

} // namespace

ProgressSheet::ProgressSheet(QWidget* parent)
    : Sheet(parent)
{
    setObjectName(QStringLiteral("qm_progressSheet"));
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("qm_progressText"));
    m_text->setWordWrap(true);
    layout->addWidget(m_text);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("qm_progressBar"));
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("qm_progressCancel"));
    // Auto-default off, so in a dialog Return does not press Cancel.
    m_cancel->setAutoDefault(false);
    row->addWidget(m_cancel);
    layout->addLayout(row);
    connect(m_cancel, &QPushButton::clicked, this, [this] { endSheet(ModalResponseCancel); });
    setMinimumWidth(320);
    setIndeterminate();
}

ProgressSheet::~ProgressSheet() = default;

void ProgressSheet::setText(const QString& text)
{
    m_text->setText(text);
}

QString ProgressSheet::text() const
{
    return m_text->text();
}

void ProgressSheet::setFractionCompleted(double fraction)
{
    // On the sheet's own thread the bar and fractionCompleted() change before this returns. From
    // any other thread both keep the old value until the sheet's event loop runs the queued call.
    if (QThread::currentThread() == thread()) {
        showFraction(fraction);
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [sheet = QPointer<ProgressSheet>(this), fraction] {
            if (sheet)
                sheet->showFraction(fraction);
        },
        Qt::QueuedConnection);
}

void ProgressSheet::setIndeterminate()
{
    showFraction(-1);
}

double ProgressSheet::fractionCompleted() const
{
    return m_fraction;
}

void ProgressSheet::showFraction(double fraction)
{
    // NaN needs its own test: it compares false with everything, so it would pass the check for
    // negatives and reach lround, which has no defined result for it. Every negative input is
    // stored as exactly -1.
    if (std::isnan(fraction) || fraction < 0) {
        m_fraction = -1;
        // An empty range, 0 to 0, turns a QProgressBar into a busy indicator.
        m_bar->setRange(0, 0);
        return;
    }
    // More done than planned is done.
    m_fraction = std::min(fraction, 1.0);
    // The range comes back before the value, because a QProgressBar ignores a value outside its
    // current range. For example 0.4567 becomes step 457, and 1.7 is first cut to 1.0 and becomes
    // step 1000.
    m_bar->setRange(0, progressSteps);
    m_bar->setValue(int(std::lround(m_fraction * progressSteps)));
}

} // namespace platform
