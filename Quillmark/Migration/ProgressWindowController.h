#pragma once
// A small window of its own with a message and a running progress bar, for
// waits that belong to no journal window. The bar runs from when the window
// loads; indeterminate shows motion without a fraction.
//
// Main thread only.

#include "platform/ui/WindowController.h"

#include <QPointer>

#include <QLabel>
#include <QProgressBar>

class ProgressWindowController : public platform::WindowController {
    Q_OBJECT
public:
    explicit ProgressWindowController(QObject* parent = nullptr);
    ~ProgressWindowController() override;

    QString text() const { return m_text; }
    void setText(const QString& text);
    bool indeterminate() const { return m_indeterminate; }
    void setIndeterminate(bool indeterminate);
    // 0 ... 1, shown while not indeterminate.
    void setFractionCompleted(double fraction);

    QProgressBar* progressIndicator() const { return m_progressIndicator; }

protected:
    platform::Window* loadWindow() override;
    void windowDidLoad() override;

private:
    void applyToIndicator();

    QString m_text;
    bool m_indeterminate = true;
    double m_fraction = 0;
    QPointer<QLabel> m_label;
    QPointer<QProgressBar> m_progressIndicator;
};
