// Sheets and alerts: button answers, Escape and Return, one sheet at a time, the wait sheet,
// controllers as sheets, screen reader names.
#include "platform/ui/Alert.h"
#include "platform/ui/ProgressSheet.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace platform;

namespace {

// A window already on screen for the tests to hang sheets on. Sheets are attached to it, and the
// presenter keeps its queue by window, so a sheet left open by one step would hold back the next
// sheet begun on the same fixture.
struct SheetFixture {
    Window window;
    SheetFixture()
    {
        window.resize(500, 400);
        window.show();
        // Showing a window is asynchronous on most platforms, so the visibility checks need this
        // wait. It is an EXPECT because the ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace

// Position decides the code, not the title or the way of pressing. "Edit Anyway" is added first,
// so a click on it and the Return key both give AlertFirstButtonReturn; "Cancel" is added second,
// so a click and Escape both give AlertSecondButtonReturn.
TEST(Sheet, alert_buttons_answer_from_1000_in_the_order_they_were_added)
{
    SheetFixture fixture;
    const struct {
        const char* press; // the button's title, or a key
        ModalResponse expected;
    } cases[] = {
        { "Edit Anyway", AlertFirstButtonReturn }, { "Cancel", AlertSecondButtonReturn },
        { "Return", AlertFirstButtonReturn }, // the default button
        { "Escape", AlertSecondButtonReturn }, // the Cancel button
    };
    for (const auto& c : cases) {
        Alert alert;
        alert.setMessageText(QStringLiteral("Are you sure you want to edit this entry?"));
        alert.addButton(QStringLiteral("Edit Anyway"));
        alert.addButton(Alert::cancelButtonTitle());
        // Empty until the handler runs. An empty optional equals no response, so an alert that
        // never answers fails the comparison below instead of matching some default number.
        std::optional<ModalResponse> answer;
        // The call comes back while the sheet is still up; the handler runs later, during the
        // press. That is why it writes to a local captured by reference.
        alert.beginSheetModal(&fixture.window, [&](ModalResponse response) { answer = response; });
        ASSERT_TRUE(alert.isSheetOpen());
        EXPECT_TRUE(alert.isVisible());
        // Window modality blocks the parent window only and leaves the application's other windows
        // usable.
        EXPECT_EQ(alert.windowModality(), Qt::WindowModal);
        const QString press = QString::fromLatin1(c.press);
        // Two rows name keys, the others are looked up by title among the alert's buttons. A title
        // that fits no button presses nothing and shows up as an empty answer.
        if (press == QLatin1String("Return"))
            QTest::keyClick(&alert, Qt::Key_Return);
        else if (press == QLatin1String("Escape"))
            QTest::keyClick(&alert, Qt::Key_Escape);
        else
            for (QPushButton* button : alert.buttons())
                if (button->text() == press)
                    QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(answer, c.expected) << c.press;
        // Nothing waits for events after the press, so answering, ending and hiding must all be
        // done by the time the press returns.
        EXPECT_FALSE(alert.isSheetOpen());
        EXPECT_FALSE(alert.isVisible());
    }
}

TEST(Sheet, an_alert_without_cancel_ignores_escape_and_one_without_buttons_offers_ok)
{
    SheetFixture fixture;
    Alert choose;
    choose.addButton(QStringLiteral("Choose Journal"));
    choose.addButton(QStringLiteral("Later"));
    std::optional<ModalResponse> answer;
    choose.beginSheetModal(&fixture.window, [&](ModalResponse response) { answer = response; });
    // A plain QDialog rejects itself on Escape. The alert has to hold the key back here, since
    // neither title gives it a meaning.
    QTest::keyClick(&choose, Qt::Key_Escape);
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(choose.isSheetOpen());
    choose.close(); // the window's close button is no answer either
    EXPECT_TRUE(choose.isSheetOpen());
    // Besides checking the second code, this click frees the window: while `choose` is up, `plain`
    // would only be queued behind it.
    QTest::mouseClick(choose.buttons().at(1), Qt::LeftButton);
    EXPECT_EQ(answer, AlertSecondButtonReturn);

    Alert plain;
    plain.setMessageText(QStringLiteral("Some PDF Files could not be added"));
    // `answer` still holds the second button's code from the first alert, so reading the first
    // button's code at the end proves that this handler ran.
    plain.beginSheetModal(&fixture.window, [&](ModalResponse response) { answer = response; });
    // No button was added, so the one found here was supplied by the alert itself. The size is
    // asserted because first() must not be called on an empty list.
    ASSERT_EQ(plain.buttons().size(), 1);
    EXPECT_EQ(plain.buttons().first()->text(), QStringLiteral("OK"));
    QTest::keyClick(&plain, Qt::Key_Return);
    EXPECT_EQ(answer, AlertFirstButtonReturn);
}

// The rows fix which button Escape stands for. Cancel wins over OK, so { "OK", "Cancel" } gives
// the second code; without Cancel it is OK wherever it stands, second in { "Show PDF in File
// Manager", "OK" }; a single button counts whatever its title. Two real choices give no answer at
// all.
TEST(Sheet, escape_and_the_close_button_answer_a_button_that_only_acknowledges)
{
    SheetFixture fixture;
    const struct {
        std::vector<const char*> buttons;
        // Empty means that the alert must stay open and its handler must not be called.
        std::optional<ModalResponse> expected;
    } cases[] = {
        { { "OK" }, AlertFirstButtonReturn },
        { { "I understand" }, AlertFirstButtonReturn },
        { { "OK", "Show .zip in File Manager" }, AlertFirstButtonReturn },
        { { "Show PDF in File Manager", "OK" }, AlertSecondButtonReturn },
        { { "OK", "Cancel" }, AlertSecondButtonReturn },
        { { "Choose Journal", "Later" }, std::nullopt },
    };
    // The whole table runs once with Escape and once with the close button, so both ways out must
    // follow the same rule in all six rows.
    for (const bool byCloseButton : { false, true }) {
        for (const auto& c : cases) {
            Alert alert;
            alert.setMessageText(QStringLiteral("Export completed"));
            for (const char* title : c.buttons)
                alert.addButton(QString::fromLatin1(title));
            std::optional<ModalResponse> answer;
            alert.beginSheetModal(&fixture.window, [&](ModalResponse response) { answer = response; });
            if (byCloseButton)
                alert.close();
            else
                QTest::keyClick(&alert, Qt::Key_Escape);
            EXPECT_EQ(answer, c.expected) << c.buttons.front() << (byCloseButton ? " closed" : " Escape");
            EXPECT_EQ(alert.isSheetOpen(), !c.expected.has_value()) << c.buttons.front();
            // Only the row with two real choices gets here still open. The click ends its sheet
            // before the alert is destroyed and the window is given another one.
            if (alert.isSheetOpen())
                QTest::mouseClick(alert.buttons().first(), Qt::LeftButton);
        }
    }
}

TEST(Sheet, an_alert_without_a_default_button_ignores_return)
{
    SheetFixture fixture;
    Alert alert;
    alert.setReturnAnswersFirstButton(false);
    alert.addButton(QStringLiteral("Show Quillmark in the Panel"));
    alert.addButton(Alert::cancelButtonTitle());
    std::optional<ModalResponse> answer;
    alert.beginSheetModal(&fixture.window, [&](ModalResponse response) { answer = response; });
    // Flag and key are checked apart: in a QDialog an auto-default button can take Return while it
    // has the focus, even when no button was made the default.
    EXPECT_FALSE(alert.buttons().first()->isDefault());
    QTest::keyClick(&alert, Qt::Key_Return);
    EXPECT_FALSE(answer.has_value()) << "Return presses nothing";
    EXPECT_TRUE(alert.isSheetOpen());
    // Switching off Return leaves Escape alone, which still finds Cancel, the second button.
    QTest::keyClick(&alert, Qt::Key_Escape);
    EXPECT_EQ(answer, AlertSecondButtonReturn);
}

TEST(Sheet, run_modal_answers_the_chosen_button)
{
    Alert alert;
    alert.addButton(QStringLiteral("Delete"));
    alert.addButton(QStringLiteral("Keep"));
    // runModal() blocks until there is an answer, so the click has to be scheduled before it. The
    // zero timer fires once the modal event loop is running and the button can be clicked.
    QTimer::singleShot(0, &alert, [&] { QTest::mouseClick(alert.buttons().at(1), Qt::LeftButton); });
    EXPECT_EQ(alert.runModal(), AlertSecondButtonReturn);
}

TEST(Sheet, a_window_shows_one_sheet_at_a_time_and_the_next_waits)
{
    SheetFixture fixture;
    QStringList ended;
    Sheet first;
    Sheet second;
    Sheet third;
    // Each handler adds its own name and code to `ended`, so one list shows both the order of the
    // endings and their responses. A true result means accepted, not shown: all three calls
    // succeed though only the first sheet comes up.
    ASSERT_TRUE(
        first.beginSheet(&fixture.window, [&](ModalResponse r) { ended << QStringLiteral("first %1").arg(r); }));
    ASSERT_TRUE(
        second.beginSheet(&fixture.window, [&](ModalResponse r) { ended << QStringLiteral("second %1").arg(r); }));
    ASSERT_TRUE(
        third.beginSheet(&fixture.window, [&](ModalResponse r) { ended << QStringLiteral("third %1").arg(r); }));
    EXPECT_FALSE(first.beginSheet(&fixture.window)) << "already begun";
    EXPECT_EQ(SheetPresenter::attachedSheet(&fixture.window), &first);
    // The queue keeps the order in which the sheets were begun, and the attached sheet is not part
    // of it.
    EXPECT_EQ(SheetPresenter::waitingSheets(&fixture.window), (QList<QDialog*> { &second, &third }));
    EXPECT_FALSE(second.isVisible());

    // A waiting sheet can be ended before it was ever shown.
    third.endSheet(ModalResponseAbort);
    // Ending the attached sheet brings up the next one within the same call; no events are
    // processed before the checks on `second`.
    first.accept();
    EXPECT_TRUE(second.isSheetOpen());
    EXPECT_TRUE(second.isVisible());
    QTest::keyClick(&second, Qt::Key_Escape);
    // `third` comes first because it was ended while still waiting, with the abort code -1001.
    // accept() then gives `first` 1, and Escape rejects `second` with 0.
    EXPECT_EQ(ended, (QStringList { "third -1001", "first 1", "second 0" }));
    // `third` left the queue when it was ended, so nothing moves up after `second`.
    EXPECT_EQ(SheetPresenter::attachedSheet(&fixture.window), nullptr);

    // Ending a sheet that is no longer up changes nothing.
    first.endSheet(ModalResponseOK);
    // A fourth entry would mean that a handler had been called twice.
    EXPECT_EQ(ended.size(), 3);
}

TEST(Sheet, the_wait_sheet_ends_ok_when_dismissed_cancel_from_its_button_abort_on_failure)
{
    SheetFixture fixture;
    const struct {
        const char* how;
        std::function<void(ProgressSheet&)> end;
        ModalResponse expected;
    } cases[] = {
        { "dismissed", [](ProgressSheet& sheet) { sheet.dismiss(); }, ModalResponseOK },
        { "cancelled", [](ProgressSheet& sheet) { QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton); },
            ModalResponseCancel },
        { "failed", [](ProgressSheet& sheet) { sheet.endSheet(ModalResponseAbort); }, ModalResponseAbort },
    };
    for (const auto& c : cases) {
        ProgressSheet sheet;
        sheet.setText(QStringLiteral("Importing JSON..."));
        // Counted apart from the answer: in the "dismissed" row a second call would bring the same
        // OK again, and only the count would show it.
        int calls = 0;
        // A value that no row expects, so a handler that was never called cannot pass.
        ModalResponse answer = 99;
        sheet.beginSheet(&fixture.window, [&](ModalResponse response) {
            ++calls;
            answer = response;
        });
        c.end(sheet);
        sheet.dismiss(); // a second end is ignored
        EXPECT_EQ(calls, 1) << c.how;
        EXPECT_EQ(answer, c.expected) << c.how;
    }
}

TEST(Sheet, the_wait_sheet_follows_progress_from_any_thread)
{
    ProgressSheet sheet;
    // A negative fraction stands for progress of unknown length.
    EXPECT_LT(sheet.fractionCompleted(), 0) << "indeterminate at first";
    sheet.setFractionCompleted(0.25);
    EXPECT_DOUBLE_EQ(sheet.fractionCompleted(), 0.25);
    // Values above the range are clamped, so 1.5 reads back as 1.0. NaN has no place in the range
    // and turns the sheet back to indeterminate.
    sheet.setFractionCompleted(1.5);
    EXPECT_DOUBLE_EQ(sheet.fractionCompleted(), 1.0);
    sheet.setFractionCompleted(std::nan(""));
    EXPECT_LT(sheet.fractionCompleted(), 0);

    // The NaN above left the fraction negative, so a 0.5 written straight from the worker would be
    // seen at once.
    QThread* worker = QThread::create([&] { sheet.setFractionCompleted(0.5); });
    worker->start();
    // Blocks this thread without running its events, so the worker is finished while its value is
    // still on the way. It also makes the delete legal, since a running QThread must not be
    // destroyed.
    worker->wait();
    delete worker;
    EXPECT_LT(sheet.fractionCompleted(), 0) << "not touched off the main thread";
    // qWaitFor processes events, and that is when the value from the worker reaches the sheet.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.fractionCompleted() == 0.5; }));
}

TEST(Sheet, a_view_controller_presented_as_a_sheet_shows_over_the_window_and_goes_when_dismissed)
{
    SheetFixture fixture;
    ViewController host;
    // Loads the host's view and puts it into a window, which presenting depends on.
    fixture.window.setCentralWidget(host.view());
    auto* presented = new ViewController;
    // Turns null when the controller is deleted. The test never deletes `presented` itself; the
    // presentation does.
    QPointer<ViewController> guard(presented);

    ASSERT_TRUE(host.presentViewControllerAsSheet(presented));
    QDialog* sheet = presented->presentationSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(SheetPresenter::attachedSheet(&fixture.window), sheet);
    EXPECT_EQ(presented->presentingViewController(), &host);
    EXPECT_TRUE(presented->view()->isVisible());
    EXPECT_FALSE(host.presentViewControllerAsSheet(presented)); // already shown
    // Refusing a controller that is already up must leave it alive, unlike the failed first
    // presentation in the next test.
    EXPECT_TRUE(guard);

    presented->dismiss(ModalResponseOK);
    // The window is free as soon as dismiss() returns, before the controller is deleted.
    EXPECT_EQ(SheetPresenter::attachedSheet(&fixture.window), nullptr);
    // Deferred deletes normally wait for the event loop, which does not run here, so they are sent
    // by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
}

// A failed presentation still takes ownership. The controller is gone when the call returns, with
// no deferred delete to flush, so a caller must not touch it after false.
TEST(Sheet, a_view_controller_without_a_view_presents_nothing_and_the_presented_one_goes)
{
    ViewController host; // view never loaded: no window to present over
    auto* presented = new ViewController;
    QPointer<ViewController> guard(presented);
    EXPECT_FALSE(host.presentViewControllerAsSheet(presented));
    EXPECT_FALSE(guard);
    // A refused request must not load the host's view as a side effect.
    EXPECT_FALSE(host.isViewLoaded());
}

TEST(Sheet, a_sheet_is_named_for_screen_readers_by_its_title_or_the_first_words_it_shows)
{
    // One dialog to build; an empty string leaves that part out. A title or a given accessible
    // name wins over the label, and the label's text is used when both are missing.
    struct Case {
        QString title;
        QString accessibleName;
        QString hiddenLabel;
        QString label;
        QString expected;
        // Only the rich text row sets this. Its tags are dropped from the name, while the AutoText
        // row keeps "<i>" as plain characters.
        Qt::TextFormat format = Qt::AutoText;
    };
    const Case cases[] = {
        { QStringLiteral("Import Journal"), {}, {}, QStringLiteral("Choose a file"), QStringLiteral("Import Journal") },
        { {}, {}, QStringLiteral("Not shown"), QStringLiteral("<b>Move</b> 3 entries?"),
            QStringLiteral("Move 3 entries?"), Qt::RichText },
        // A label left to guess shows its text as written, and is named so.
        { {}, {}, {}, QStringLiteral("Delete 'R&D <i>lab</i>'?"), QStringLiteral("Delete 'R&D <i>lab</i>'?") },
        { {}, QStringLiteral("Given"), {}, QStringLiteral("Words"), QStringLiteral("Given") },
    };
    for (const Case& c : cases) {
        SheetFixture fixture;
        // A plain QDialog, so the naming must come from SheetPresenter and not from the Sheet
        // class.
        QDialog dialog;
        dialog.setWindowTitle(c.title);
        dialog.setAccessibleName(c.accessibleName);
        auto* layout = new QVBoxLayout(&dialog);
        if (!c.hiddenLabel.isEmpty()) {
            auto* hidden = new QLabel(c.hiddenLabel, &dialog);
            // An explicitly hidden child stays hidden when its dialog is shown. It is also first
            // in the layout, so a search that ignored visibility would pick "Not shown".
            hidden->hide();
            layout->addWidget(hidden);
        }
        auto* label = new QLabel(c.label, &dialog);
        label->setTextFormat(c.format);
        layout->addWidget(label);
        ASSERT_TRUE(SheetPresenter::beginSheet(&dialog, &fixture.window));
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&dialog);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->text(QAccessible::Name), c.expected) << c.expected.toStdString();
        SheetPresenter::endSheet(&dialog, ModalResponseCancel);
    }
}
