#pragma once
// Shows the entry version-conflict notice as the first view of the
// editor's stack view, centred, 360 points of the design wide (more at a
// large desktop font) when useMaxAlertWidth is set and otherwise at most
// maxContainerWidth wide.
//
// Main thread only.

#include "qmxkit_export.h"
#include "core/sync/Sync/QMEntryConflictController.h"

#include <QPointer>
#include <QWidget>

class QMEntryVersionConflictView;

class QMXKIT_TESTING_EXPORT QMXEntryConflictAlertPresenter : public QMEntryConflictAlertPresenting {
public:
    static constexpr int maxAlertWidth = 360;

    explicit QMXEntryConflictAlertPresenter(QWidget* editorStackView);
    ~QMXEntryConflictAlertPresenter() override;

    bool isPresenting() const override { return !m_viewToPresent.isNull(); }
    void presentAlert(const Alert& alert) override;
    void removeAlert() override;

    double maxContainerWidth() const { return m_maxContainerWidth; }
    // Takes effect at once on a shown notice.
    void setMaxContainerWidth(double width);
    bool useMaxAlertWidth() const { return m_useMaxAlertWidth; }
    void setUseMaxAlertWidth(bool use) { m_useMaxAlertWidth = use; }

    // Run before the notice's close choice goes on (the editor writes its
    // pending text into the entry, so that is the version kept).
    std::function<void()> beforeDismiss;

    // The outer container while presenting, and the notice inside it.
    QWidget* viewToPresent() const { return m_viewToPresent.data(); }
    QMEntryVersionConflictView* alertView() const { return m_alertView.data(); }

private:
    void applyWidths();

    QPointer<QWidget> m_editorStackView;
    QPointer<QWidget> m_viewToPresent;
    QPointer<QMEntryVersionConflictView> m_alertView;
    double m_maxContainerWidth = 0;
    bool m_useMaxAlertWidth = false;
};
