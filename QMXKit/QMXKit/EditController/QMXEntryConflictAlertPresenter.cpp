// Placing the version-conflict notice first in the editor's stack view, centred at its width, and
// removing it.
#include "QMXKit/EditController/QMXEntryConflictAlertPresenter.h"

#include "QMXKit/Alerts/QMEntryVersionConflictView.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include <QBoxLayout>
#include <QHBoxLayout>

#include <algorithm>
#include <cmath>

QMXEntryConflictAlertPresenter::QMXEntryConflictAlertPresenter(QWidget* editorStackView)
    : m_editorStackView(editorStackView)
{
}

// The container is a child of the editor's stack view, not of the presenter, so without this the
// notice would stay in the editor after the presenter is gone.
QMXEntryConflictAlertPresenter::~QMXEntryConflictAlertPresenter()
{
    removeAlert();
}

void QMXEntryConflictAlertPresenter::presentAlert(const Alert& alert)
{
    // A second alert is ignored while one is shown. The stack view is held by a QPointer, which
    // becomes null when the editor is destroyed first.
    if (isPresenting() || !m_editorStackView)
        return;
    // Inserting at a given index needs a box layout; with any other layout nothing is shown.
    auto* stackLayout = qobject_cast<QBoxLayout*>(m_editorStackView->layout());
    if (!stackLayout)
        return;
    auto* outer = new QWidget(m_editorStackView);
    outer->setObjectName(QStringLiteral("entryConflictAlertContainer"));
    auto* row = new QHBoxLayout(outer);
    row->setContentsMargins(0, 0, 0, 0);
    std::function<void()> dismiss = alert.dismiss;
    if (beforeDismiss && dismiss) {
        // Both functions are captured by value, so a notice on screen keeps the beforeDismiss it
        // was shown with, even if the member is replaced later.
        dismiss = [before = beforeDismiss, choice = alert.dismiss] {
            before();
            choice();
        };
    }
    m_alertView = new QMEntryVersionConflictView(
        alert.previousDeviceName, alert.previousEditDate, { alert.restore, dismiss }, outer);
    row->addStretch(1);
    // The notice gets 1000 of 1002 parts of the width until it reaches its maximum; the two equal
    // stretches then share the rest and centre it.
    row->addWidget(m_alertView, 1000);
    row->addStretch(1);
    m_viewToPresent = outer;
    // Needs m_alertView to be set already, since applyWidths does nothing without it.
    applyWidths();
    stackLayout->insertWidget(0, outer);
    outer->show();
}

void QMXEntryConflictAlertPresenter::removeAlert()
{
    // The pointers are cleared before the container goes, so isPresenting is false at once and a
    // new alert can be shown while the old container awaits deletion. A repeated call finds null
    // and returns.
    QWidget* outer = m_viewToPresent.data();
    m_viewToPresent.clear();
    m_alertView.clear();
    if (!outer)
        return;
    outer->hide();
    if (m_editorStackView && m_editorStackView->layout())
        m_editorStackView->layout()->removeWidget(outer);
    // Later: the notice's own button may be what asked for its removal.
    outer->deleteLater();
}

void QMXEntryConflictAlertPresenter::setMaxContainerWidth(double width)
{
    // A width that is not a number always counts as a change.
    if (width == m_maxContainerWidth && !std::isnan(width))
        return;
    m_maxContainerWidth = width;
    applyWidths();
}

void QMXEntryConflictAlertPresenter::applyWidths()
{
    if (!m_alertView)
        return;
    // Zero (the initial value), negative, infinite and NaN widths all mean no limit. Others are
    // rounded, for example 512.4 to 512.
    const int limit = std::isfinite(m_maxContainerWidth) && m_maxContainerWidth > 0
        ? int(std::lround(m_maxContainerWidth))
        : QWIDGETSIZE_MAX;
    // With an unscaled 360, a limit of 300 gives 300 and a limit of 500 gives 360. The flag is
    // read here, so a change to it shows the next time the widths are applied.
    if (m_useMaxAlertWidth) {
        // Never wider than the editor leaves room for.
        m_alertView->setFixedWidth(std::min(QMXScaled(maxAlertWidth), limit));
    } else {
        // setFixedWidth sets the minimum as well as the maximum, so an earlier fixed width has to
        // be undone here or the notice could not shrink.
        m_alertView->setMinimumWidth(0);
        m_alertView->setMaximumWidth(limit);
    }
}
