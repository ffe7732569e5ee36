// A small window with a message and a running progress bar, for waits outside journal windows.
#include "Quillmark/Migration/ProgressWindowController.h"

#include "platform/ui/Window.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Keeps the message, the mode and the fraction in members of its own and copies them to the
// widgets once these exist. The setters may therefore be called before the window loads:
// loadWindow takes the text, and windowDidLoad brings the bar up to date. After that each setter
// passes its change on at once.
ProgressWindowController::ProgressWindowController(QObject* parent)
    : platform::WindowController(parent)
{
}

ProgressWindowController::~ProgressWindowController() = default;

platform::Window* ProgressWindowController::loadWindow()
{
    auto* window = new platform::Window;
    auto* content = new QWidget(window);
    m_label = new QLabel(m_text, content);
    m_label->setWordWrap(true);
    m_progressIndicator = new QProgressBar(content);
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setMinimumWidth(320);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->addWidget(m_label);
    column->addWidget(m_progressIndicator);
    window->setCentralWidget(content);
    return window;
}

void ProgressWindowController::windowDidLoad()
{
    applyToIndicator();
}

void ProgressWindowController::setText(const QString& text)
{
    m_text = text;
    if (m_label)
        m_label->setText(text);
}

void ProgressWindowController::setIndeterminate(bool indeterminate)
{
    m_indeterminate = indeterminate;
    applyToIndicator();
}

void ProgressWindowController::setFractionCompleted(double fraction)
{
    m_fraction = std::clamp(fraction, 0.0, 1.0);
    applyToIndicator();
}

void ProgressWindowController::applyToIndicator()
{
    // No bar yet; the stored values are applied when the window loads.
    if (!m_progressIndicator)
        return;
    // A range of 0 to 0 is the busy bar.
    if (m_indeterminate) {
        m_progressIndicator->setRange(0, 0);
        return;
    }
    // The busy state left a range of 0 to 0, so the range is set again before the value. A
    // fraction of 0.256 shows as 256.
    m_progressIndicator->setRange(0, 1000);
    m_progressIndicator->setValue(int(std::lround(m_fraction * 1000)));
}
