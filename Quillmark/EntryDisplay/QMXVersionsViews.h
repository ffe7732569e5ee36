#pragma once
// The views of the version-history popover, redrawn from its view model:
// `QMXVersionsView` (340 × 90) shows one of three children: the spinner
// while the list loads, the placeholder with the model's text when there is
// nothing to browse, or the slider with the selected version's date and the
// Restore button. The view starts loading the list when it is first shown.
//
// Main thread only.

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QStackedLayout;
class QMXVersionsViewModel;

// A small indeterminate busy bar: spins while on, hidden while off.
class VersionsActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit VersionsActivityIndicator(QWidget* parent = nullptr);
    void setSpinning(bool spinning);
    bool isSpinning() const { return m_spinning; }

private:
    QProgressBar* m_bar = nullptr;
    bool m_spinning = false;
};

class VersionSpinnerView : public QWidget {
    Q_OBJECT
public:
    explicit VersionSpinnerView(QWidget* parent = nullptr);
};

class VersionsPlaceholderView : public QWidget {
    Q_OBJECT
public:
    explicit VersionsPlaceholderView(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* m_label = nullptr;
};

class VersionsSliderView : public QWidget {
    Q_OBJECT
public:
    explicit VersionsSliderView(QMXVersionsViewModel* model, QWidget* parent = nullptr);
    void refresh();

    QLabel* versionLabel() const { return m_version; }
    QSlider* slider() const { return m_slider; }
    QPushButton* restoreButton() const { return m_restore; }
    VersionsActivityIndicator* indicator() const { return m_indicator; }
    QLabel* errorLabel() const { return m_error; }

private:
    QPointer<QMXVersionsViewModel> m_model;
    QLabel* m_version = nullptr;
    QSlider* m_slider = nullptr;
    QPushButton* m_restore = nullptr;
    VersionsActivityIndicator* m_indicator = nullptr;
    QLabel* m_error = nullptr;
    bool m_updating = false;
};

class QMXVersionsView : public QWidget {
    Q_OBJECT
public:
    explicit QMXVersionsView(QMXVersionsViewModel* model, QWidget* parent = nullptr);

    // The child shown now.
    QWidget* shownChild() const;
    VersionSpinnerView* spinnerView() const { return m_spinner; }
    VersionsPlaceholderView* placeholderView() const { return m_placeholder; }
    VersionsSliderView* sliderView() const { return m_slider; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    QPointer<QMXVersionsViewModel> m_model;
    QStackedLayout* m_stack = nullptr;
    VersionSpinnerView* m_spinner = nullptr;
    VersionsPlaceholderView* m_placeholder = nullptr;
    VersionsSliderView* m_slider = nullptr;
    bool m_started = false;
};
