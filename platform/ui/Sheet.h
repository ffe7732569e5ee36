#pragma once
// Sheets: window-modal dialogs attached to a window. A sheet blocks input to
// its window (not to other windows), sits at the top of the window's content
// and ends with a response (ModalResponse.h): OK 1 when accepted, Cancel 0
// when rejected (Escape, the window's close button), alert buttons 1000...,
// Abort -1001 when a caller's operation failed. A window shows one sheet at
// a time; a sheet begun while another is up waits for it to end.
//
// Any QDialog can be presented as a sheet (a file dialog over a window);
// Sheet is a QDialog that is only ever shown that way.
//
// Main thread only.

#include "platform_ui_export.h"
#include "platform/ui/ModalResponse.h"

#include <QDialog>

#include <functional>

namespace platform {

using SheetCompletion = std::function<void(ModalResponse response)>;

class PLATFORM_UI_EXPORT SheetPresenter {
public:
    // Presents `dialog` over `window` (the dialog becomes its child, window-
    // modal); `completion` runs once when the sheet ends, after it has been
    // hidden. False when the dialog is already open or waiting as a sheet,
    // or there is no window.
    static bool beginSheet(QDialog* dialog, QWidget* window, SheetCompletion completion = {});
    // Ends the sheet with the response; a sheet still waiting is taken out
    // of the queue and its completion runs with the response. Nothing
    // happens for a dialog that is no sheet.
    static void endSheet(QDialog* dialog, ModalResponse response);
    static bool isSheetOpen(const QDialog* dialog);
    static bool isSheetWaiting(const QDialog* dialog);
    // The sheet a window shows now; null when none.
    static QDialog* attachedSheet(const QWidget* window);
    // The sheets waiting behind it, in order.
    static QList<QDialog*> waitingSheets(const QWidget* window);
};

class PLATFORM_UI_EXPORT Sheet : public QDialog {
    Q_OBJECT
public:
    explicit Sheet(QWidget* parent = nullptr);
    ~Sheet() override;

    bool beginSheet(QWidget* window, SheetCompletion completion = {})
    {
        return SheetPresenter::beginSheet(this, window, std::move(completion));
    }
    void endSheet(ModalResponse response) { SheetPresenter::endSheet(this, response); }
    bool isSheetOpen() const { return SheetPresenter::isSheetOpen(this); }

signals:
    void sheetDidEnd(platform::ModalResponse response);
};

} // namespace platform
