// The developer crash-reporting test screen: a test crash, message, error and a watched error
// delivery.
#include "Quillmark/Developer/CrashLoggingView.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/services/CrashReporting/CrashLogging.h"

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/ui/Window.h"

#include <QDir>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// Puts up a window with four buttons, each sending one kind of report through the shared
// CrashLogging object. showShared makes the controller when there is none, the controller supplies
// the window, and loadView connects the buttons to the functions that send. The fourth button also
// shows delivery: setStatus keeps m_status and the mark beside the title in step. The completion
// callback passes through the main thread's event queue before it touches that state.
QString crashLoggingViewText(const char* text)
{
    return QMXKitLocalizedString(QString::fromUtf8(text), QStringLiteral("Crash logging test screen"));
}

} // namespace

CrashLoggingView::CrashLoggingView(std::shared_ptr<CrashLogging> crashLogging, QObject* parent)
    : platform::ViewController(parent)
    , m_crashLogging(std::move(crashLogging))
{
}

QString CrashLoggingView::markFor(SendErrorAndWaitStatus status)
{
    switch (status) {
    case SendErrorAndWaitStatus::uploading:
        return QStringLiteral("⏳");
    case SendErrorAndWaitStatus::done:
        return QStringLiteral("✅");
    case SendErrorAndWaitStatus::none:
        break;
    }
    return {};
}

QWidget* CrashLoggingView::loadView()
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    auto* actions = new QGroupBox(crashLoggingViewText("Actions"), view);
    auto* buttons = new QVBoxLayout(actions);

    // Adds the button to the layout and to m_buttons together, so the index that button() takes
    // follows the order of these calls: 0 is the crash, 3 the error that is waited for.
    const auto addButton = [&](QPushButton* button, void (CrashLoggingView::*action)()) {
        buttons->addWidget(button);
        m_buttons.append(button);
        connect(button, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    };
    addButton(new QPushButton(crashLoggingViewText("Send Test Crash"), actions), &CrashLoggingView::sendTestCrash);
    addButton(new QPushButton(crashLoggingViewText("Send Test Event"), actions), &CrashLoggingView::sendTestEvent);
    addButton(new QPushButton(crashLoggingViewText("Send Test Error"), actions), &CrashLoggingView::sendTestError);

    // The fourth button's label is a row: the title, then the status mark.
    auto* waitButton = new QPushButton(actions);
    auto* row = new QHBoxLayout(waitButton);
    row->setContentsMargins(12, 0, 12, 0);
    auto* title = new QLabel(crashLoggingViewText("Send Error and Wait"), waitButton);
    m_mark = new QLabel(markFor(m_status), waitButton);
    // Mouse events pass through the labels, so a press on the title or mark reaches the button
    // beneath.
    for (QLabel* label : { title, m_mark.data() })
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addStretch();
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    row->addStretch();
    // A push button takes its size from its own text and icon, not from a layout inside it, so the
    // height comes from the title: a hint of 16 gives at least 30.
    waitButton->setMinimumHeight(title->sizeHint().height() + 14);
    addButton(waitButton, &CrashLoggingView::sendErrorAndWait);

    layout->addWidget(actions);
    layout->addStretch();
    view->setMinimumWidth(320);
    return view;
}

QPushButton* CrashLoggingView::button(int index) const
{
    // Null outside the range, before loadView has run, and for a button already destroyed.
    return index >= 0 && index < m_buttons.size() ? m_buttons[index].data() : nullptr;
}

void CrashLoggingView::sendTestCrash()
{
    m_crashLogging->crash();
    // The function is declared noreturn, so control must not leave it even when crash() comes
    // back.
    std::abort(); // an override that returned
}

void CrashLoggingView::sendTestEvent()
{
    m_crashLogging->logMessage(QStringLiteral("Test Event ") + QUuid::createUuid().toString(QUuid::WithoutBraces),
        std::nullopt, FaultlineLevel::info);
}

void CrashLoggingView::sendTestError()
{
    // A real failure: reading a file that does not exist.
    const QString path = QDir(QDir::tempPath()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QMResult<QByteArray> read = platform::AtomicFile::read(path);
    // The file name is a new UUID, so the read is expected to fail; without a failure there is no
    // error to send.
    if (read)
        return;
    m_crashLogging->logError(read.error(), std::nullopt, FaultlineLevel::error);
}

void CrashLoggingView::sendErrorAndWait()
{
    setStatus(SendErrorAndWaitStatus::uploading);
    const FaultlineTestError testError { QStringLiteral("Test Error"), -1 };
    // The view may be destroyed while the report is on its way, so the closures hold this QPointer
    // and test it on the main thread just before use.
    const QPointer<CrashLoggingView> self(this);
    m_crashLogging->logErrorImmediately(testError.error(),
        QVariantMap { { QStringLiteral("custom-userInfo-key"), QStringLiteral("custom-userInfo-value") } },
        FaultlineLevel::error, [self] {
            // The callback arrives on a background queue; the state is the
            // main thread's.
            QMetaObject::invokeMethod(
                qApp,
                [self] {
                    if (self)
                        self->setStatus(SendErrorAndWaitStatus::done);
                },
                Qt::QueuedConnection);
        });
}

void CrashLoggingView::setStatus(SendErrorAndWaitStatus status)
{
    // Stored whether or not there is a label: m_mark is null until loadView runs, and loadView
    // starts the mark from m_status.
    m_status = status;
    if (m_mark)
        m_mark->setText(markFor(status));
}

CrashLoggingWindowController::CrashLoggingWindowController(std::shared_ptr<CrashLogging> crashLogging, QObject* parent)
    : platform::WindowController(parent)
    , m_view(new CrashLoggingView(std::move(crashLogging), this))
{
}

platform::Window* CrashLoggingWindowController::loadWindow()
{
    auto* window = new platform::Window;
    window->setWindowTitle(QMXKitLocalizedString(QStringLiteral("Crash Logging"), QStringLiteral("Window title")));
    window->setContentViewController(m_view);
    return window;
}

void CrashLoggingWindowController::showShared()
{
    // The controller belongs to qApp. This pointer turns null if the controller is destroyed, and
    // the next call then makes another.
    static QPointer<CrashLoggingWindowController> shared;
    const std::shared_ptr<CrashLogging> crashLogging = CrashLogging::current();
    if (!crashLogging)
        return;
    if (!shared)
        shared = new CrashLoggingWindowController(crashLogging, qApp);
    shared->showWindow();
}
