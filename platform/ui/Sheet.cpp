// Sheets: beginning and ending window-modal dialogs on a window, one at a time, with the others
// waiting.
#include "platform/ui/Sheet.h"

#include <QLabel>
#include <QMainWindow>

#include <QPointer>
#include <QTextDocumentFragment>

#include <memory>
#include <vector>

namespace platform {

namespace {

struct SheetSession {
    QPointer<QDialog> dialog;
    QPointer<QWidget> window;
    SheetCompletion completion;
    bool open = false;
    QMetaObject::Connection finished;
};

std::vector<std::shared_ptr<SheetSession>>& sheetSessions()
{
    static std::vector<std::shared_ptr<SheetSession>> sessions;
    return sessions;
}

std::shared_ptr<SheetSession> sheetSessionOf(const QDialog* dialog)
{
    for (const auto& session : sheetSessions()) {
        if (session->dialog == dialog)
            return session;
    }
    return nullptr;
}

void forgetSheetSession(const std::shared_ptr<SheetSession>& session)
{
    auto& sessions = sheetSessions();
    sessions.erase(std::remove(sessions.begin(), sessions.end(), session), sessions.end());
}

// At the top of the window's content, centred: where the user looks for
// what blocks the window.
void placeSheet(QDialog* dialog, QWidget* window)
{
    dialog->adjustSize();
    const QRect frame = window->geometry();
    int top = frame.top();
    // Under the menu bar and the toolbar: at the top of the content.
    if (auto* main = qobject_cast<QMainWindow*>(window); main && main->centralWidget())
        top = main->centralWidget()->mapToGlobal(QPoint(0, 0)).y();
    dialog->move(frame.center().x() - dialog->width() / 2, top);
}

void presentSheetSession(const std::shared_ptr<SheetSession>& session);
void presentNextSheet(QWidget* window);

// A screen reader announces a sheet by its name: its title when it has one,
// else the first words it shows (its heading, or its question).
void nameSheet(QDialog* dialog)
{
    if (!dialog->accessibleName().isEmpty())
        return;
    QString name = dialog->windowTitle();
    if (name.isEmpty()) {
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            QString text = label->text();
            // Labels show plain text unless they asked for rich text (PlainTextLabels.h).
            if (label->textFormat() == Qt::RichText)
                text = QTextDocumentFragment::fromHtml(text).toPlainText();
            text = text.simplified();
            // A label in a hidden group (a form part the sheet leaves out) is not shown either.
            if (!text.isEmpty() && label->isVisibleTo(dialog)) {
                name = text;
                break;
            }
        }
    }
    dialog->setAccessibleName(name);
}

void finishSheetSession(const std::shared_ptr<SheetSession>& session, ModalResponse response)
{
    QObject::disconnect(session->finished);
    session->open = false;
    const QPointer<QWidget> window = session->window;
    forgetSheetSession(session);
    if (session->completion)
        session->completion(response);
    if (auto* sheet = qobject_cast<Sheet*>(session->dialog.data()))
        emit sheet->sheetDidEnd(response);
    presentNextSheet(window);
}

// The next sheet waiting for the window, unless one is up again (a
// completion may have begun one).
void presentNextSheet(QWidget* window)
{
    if (!window || SheetPresenter::attachedSheet(window))
        return;
    const auto sessions = sheetSessions();
    for (const auto& waiting : sessions) {
        if (waiting->window == window && !waiting->open) {
            presentSheetSession(waiting);
            return;
        }
    }
}

void presentSheetSession(const std::shared_ptr<SheetSession>& session)
{
    QDialog* dialog = session->dialog.data();
    QWidget* window = session->window.data();
    if (!dialog || !window) {
        forgetSheetSession(session);
        return;
    }
    session->open = true;
    if (dialog->parentWidget() != window)
        dialog->setParent(window, dialog->windowFlags() | Qt::Dialog);
    dialog->setWindowModality(Qt::WindowModal);
    const std::weak_ptr<SheetSession> weak = session;
    session->finished = QObject::connect(dialog, &QDialog::finished, dialog, [weak](int result) {
        if (auto alive = weak.lock())
            finishSheetSession(alive, ModalResponse(result));
    });
    placeSheet(dialog, window);
    nameSheet(dialog);
    dialog->open();
}

} // namespace

bool SheetPresenter::beginSheet(QDialog* dialog, QWidget* window, SheetCompletion completion)
{
    if (!dialog || !window || sheetSessionOf(dialog))
        return false;
    auto session = std::make_shared<SheetSession>();
    session->dialog = dialog;
    session->window = window->window();
    session->completion = std::move(completion);
    const bool busy = attachedSheet(session->window) != nullptr;
    sheetSessions().push_back(session);
    // A dialog or window that goes away takes its sheets with it, without a
    // completion: nothing is left to answer.
    QObject::connect(dialog, &QObject::destroyed, [weak = std::weak_ptr<SheetSession>(session)] {
        if (auto alive = weak.lock()) {
            const QPointer<QWidget> window = alive->window;
            forgetSheetSession(alive);
            presentNextSheet(window);
        }
    });
    if (!busy)
        presentSheetSession(session);
    return true;
}

void SheetPresenter::endSheet(QDialog* dialog, ModalResponse response)
{
    const auto session = sheetSessionOf(dialog);
    if (!session)
        return;
    if (session->open) {
        // done() hides the dialog and emits finished, which completes it.
        dialog->done(int(response));
        return;
    }
    finishSheetSession(session, response);
}

bool SheetPresenter::isSheetOpen(const QDialog* dialog)
{
    const auto session = sheetSessionOf(dialog);
    return session && session->open;
}

bool SheetPresenter::isSheetWaiting(const QDialog* dialog)
{
    const auto session = sheetSessionOf(dialog);
    return session && !session->open;
}

QDialog* SheetPresenter::attachedSheet(const QWidget* window)
{
    for (const auto& session : sheetSessions()) {
        if (session->open && session->window == window)
            return session->dialog.data();
    }
    return nullptr;
}

QList<QDialog*> SheetPresenter::waitingSheets(const QWidget* window)
{
    QList<QDialog*> waiting;
    for (const auto& session : sheetSessions()) {
        if (!session->open && session->window == window && session->dialog)
            waiting.append(session->dialog.data());
    }
    return waiting;
}

Sheet::Sheet(QWidget* parent)
    : QDialog(parent)
{
}

Sheet::~Sheet() = default;

} // namespace platform
