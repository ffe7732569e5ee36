#pragma once
// Small controls other windows compose:
//  - QMNavigationRow: a clickable settings-list row (optional 32 × 32 icon
//    in the brand blue, the label, a gap, the detail in grey, an optional
//    trailing chevron);
//  - QMFillingRoundedButton: its text on a coloured rounded slab that fills
//    the space it is given (11 points of padding around the text);
//  - QMQuillmarkButton: an action button whose face is any widget;
//  - QMErrorReportingQuillmarkButton: the same with an action that runs off
//    the main thread and may fail; after each run a green check or a red
//    warning triangle at its trailing edge (the last run to finish wins),
//    failures logged;
//  - QMActivityIndicator: a small spinner, hidden while stopped.
//
// Main thread only, apart from the error-reporting button's action.

#include "qmxkit_export.h"
#include "platform/foundation/QMError.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

class QMXKIT_EXPORT QMNavigationRow : public QPushButton {
    Q_OBJECT
public:
    using Action = std::function<void()>;
    // Icon, label and detail views (the row takes the widgets).
    QMNavigationRow(
        Action action, bool showChevron, const QIcon& icon, QWidget* label, QWidget* detail, QWidget* parent = nullptr);
    // Text label and detail; no icon.
    QMNavigationRow(
        Action action, bool showChevron, const QString& label, const QString& detail, QWidget* parent = nullptr);
    // Icon and text label; no detail.
    QMNavigationRow(
        Action action, bool showChevron, const QIcon& icon, const QString& label, QWidget* parent = nullptr);
    // Text label only.
    QMNavigationRow(Action action, bool showChevron, const QString& label, QWidget* parent = nullptr);

    QLabel* iconView() const { return m_icon; }
    QWidget* labelView() const { return m_label; }
    QWidget* detailView() const { return m_detail; }
    QLabel* chevronView() const { return m_chevron; }
    QSize sizeHint() const override;

private:
    void build(Action action, bool showChevron, const std::optional<QIcon>& icon, QWidget* label, QWidget* detail);

    QLabel* m_icon = nullptr;
    QWidget* m_label = nullptr;
    QWidget* m_detail = nullptr;
    QLabel* m_chevron = nullptr;
};

class QMXKIT_EXPORT QMFillingRoundedButton : public QAbstractButton {
    Q_OBJECT
public:
    // `label` is shown as it stands (already localised); no action: clicks
    // do nothing.
    QMFillingRoundedButton(const QString& label, const QColor& labelColor, const QColor& backgroundColor,
        double cornerRadius, std::function<void()> action, QWidget* parent = nullptr);
    QColor labelColor() const { return m_labelColor; }
    QColor backgroundColor() const { return m_backgroundColor; }
    double cornerRadius() const { return m_cornerRadius; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_labelColor;
    QColor m_backgroundColor;
    double m_cornerRadius;
};

class QMXKIT_EXPORT QMQuillmarkButton : public QPushButton {
    Q_OBJECT
public:
    // The button takes `label`; its accessible name is the label's text
    // when it is a label, else set it yourself.
    QMQuillmarkButton(std::function<void()> action, QWidget* label, QWidget* parent = nullptr);
    QWidget* labelView() const { return m_label; }
    QSize sizeHint() const override;

private:
    QWidget* m_label;
};

class QMXKIT_EXPORT QMErrorReportingQuillmarkButton : public QPushButton {
    Q_OBJECT
public:
    enum class Outcome { None, Success, Failure };
    // `action` runs on a global queue for every click; runs may overlap.
    using Action = std::function<QMStatus()>;
    QMErrorReportingQuillmarkButton(Action action, QWidget* label, QWidget* parent = nullptr);
    ~QMErrorReportingQuillmarkButton() override;

    Outcome outcome() const { return m_outcome; }
    // The failure of the last finished run, when it failed.
    std::optional<QMError> lastError() const { return m_lastError; }
    QLabel* outcomeView() const { return m_outcomeView; }
    QSize sizeHint() const override;

signals:
    void outcomeChanged();

private:
    void run();
    void setOutcome(Outcome outcome, std::optional<QMError> error);

    Action m_action;
    QWidget* m_label;
    QLabel* m_outcomeView;
    Outcome m_outcome = Outcome::None;
    std::optional<QMError> m_lastError;
    // Cleared at destruction, so a run that finishes later changes nothing.
    std::shared_ptr<QPointer<QMErrorReportingQuillmarkButton>> m_self;
};

class QMXKIT_EXPORT QMActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit QMActivityIndicator(QWidget* parent = nullptr);
    bool isAnimating() const { return m_animating; }
    // True shows and spins it; false stops and hides it.
    void setAnimating(bool animating);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_animating = false;
    int m_step = 0;
    QTimer m_timer;
};
