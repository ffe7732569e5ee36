// The link sheet: what it shows for a new and an existing link, what it
// hands its delegate for each button, and that every button closes it.

#include "QMXKit/EditorText/QMXAddEditLink.h"

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the link sheet in a shown window by clicks and keys and checks what reached its delegate.
// A LinkSheetHost puts up the window, and present() opens a sheet on it with delegate and address
// already set. The recording delegate keeps each text in order and counts the removals, so a call
// too many fails a test just as a missing one does.
class RecordingLinkDelegate : public QObject, public QMXAddEditLinkDelegate {
public:
    void handleLinkText(const QString& linkText) override { handled.append(linkText); }
    void removeLink() override { ++removed; }
    QStringList handled;
    int removed = 0;
};

class HostController : public platform::ViewController {
protected:
    QWidget* loadView() override { return new QWidget; }
};

// The window must be shown and its events handled before a sheet is presented on its controller,
// so the constructor does both.
struct LinkSheetHost {
    LinkSheetHost()
    {
        host = new HostController;
        // The window becomes the controller's parent, which is why the struct keeps a plain
        // pointer and deletes nothing.
        host->setParent(&window);
        window.setContentViewController(host);
        window.resize(500, 300);
        window.show();
        QApplication::processEvents();
    }
    // Presents a sheet for `existing` and returns it (owned by its sheet).
    QMXAddEditLink* present(const std::optional<QString>& existing, QMXAddEditLinkDelegate* delegate)
    {
        QMXAddEditLink* sheet = QMXAddEditLink::instantiateFromStoryboard();
        // Delegate and address go in before the sheet is presented, so they are there when its
        // view first appears.
        sheet->setDelegate(delegate);
        sheet->setExistingLinkText(existing);
        // EXPECT and not ASSERT: the ASSERT macros of gtest return without a value, which a
        // function with a result cannot do.
        EXPECT_TRUE(host->presentViewControllerAsSheet(sheet));
        QApplication::processEvents();
        return sheet;
    }
    platform::Window window;
    HostController* host = nullptr;
};

} // namespace

TEST(QMXAddEditLink, a_new_link_shows_an_empty_field_and_no_remove_an_existing_one_its_address)
{
    // The last row differs from the first only in that a link exists, with an empty address:
    // Remove depends on there being a link, not on its text.
    const struct {
        std::optional<QString> existing;
        QString field;
        bool removeEnabled;
    } cases[] = {
        { std::nullopt, QString(), false },
        { QStringLiteral("https://example.com/tides"), QStringLiteral("https://example.com/tides"), true },
        { QString(), QString(), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.existing.value_or(QStringLiteral("<none>")).toStdString());
        LinkSheetHost host;
        RecordingLinkDelegate delegate;
        QMXAddEditLink* sheet = host.present(c.existing, &delegate);
        ASSERT_TRUE(sheet->textField());
        EXPECT_EQ(sheet->textField()->text(), c.field);
        EXPECT_EQ(sheet->removeLinkButton()->isEnabled(), c.removeEnabled);
        // Closes the sheet while the delegate and the window are still alive; both go at the end
        // of this pass.
        sheet->cancelClicked();
    }
}

TEST(QMXAddEditLink, each_button_closes_the_sheet_and_tells_the_delegate_only_what_it_did)
{
    enum class Button { ok, cancel, remove, returnKey };
    // A null `typed` leaves the field alone, while an empty one clears it and types nothing. The
    // third row thus hands over an empty text, which compares equal to QString().
    const struct {
        Button button;
        std::optional<QString> existing;
        QString typed; // replaces the field's text when not null
        QStringList handled;
        int removed;
    } cases[] = {
        // The address goes over exactly as typed: no scheme, no trimming.
        { Button::ok, std::nullopt, QStringLiteral("  example.com/a b "), { QStringLiteral("  example.com/a b ") }, 0 },
        { Button::ok, QStringLiteral("https://old.example"), QString(), { QStringLiteral("https://old.example") }, 0 },
        { Button::ok, std::nullopt, QStringLiteral(""), { QString() }, 0 },
        { Button::returnKey, std::nullopt, QStringLiteral("https://typed.example"),
            { QStringLiteral("https://typed.example") }, 0 },
        { Button::cancel, QStringLiteral("https://old.example"), QStringLiteral("https://changed.example"), {}, 0 },
        { Button::remove, QStringLiteral("https://old.example"), QString(), {}, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.button));
        LinkSheetHost host;
        RecordingLinkDelegate delegate;
        QMXAddEditLink* sheet = host.present(c.existing, &delegate);
        // A QPointer turns null when the dialog is deleted, so the last check holds whether
        // closing hides the sheet or destroys it.
        QPointer<QDialog> dialog(sheet->presentationSheet());
        ASSERT_TRUE(dialog && dialog->isVisible());
        if (!c.typed.isNull()) {
            // Without this the keys would be added to the address already shown.
            sheet->textField()->clear();
            QTest::keyClicks(sheet->textField(), c.typed);
        }
        switch (c.button) {
        case Button::ok:
            QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
            break;
        case Button::cancel:
            QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
            break;
        case Button::remove:
            QTest::mouseClick(sheet->removeLinkButton(), Qt::LeftButton);
            break;
        case Button::returnKey:
            // The key goes to the field, where the user's focus is while typing, and must have the
            // same result as OK.
            QTest::keyClick(sheet->textField(), Qt::Key_Return);
            break;
        }
        QApplication::processEvents();
        EXPECT_EQ(delegate.handled, c.handled);
        EXPECT_EQ(delegate.removed, c.removed);
        EXPECT_TRUE(!dialog || !dialog->isVisible()) << "the sheet closed";
    }
}

TEST(QMXAddEditLink, without_a_delegate_every_button_still_closes_the_sheet)
{
    // A fresh host for each button, since the click closes the sheet.
    for (int button = 0; button < 3; ++button) {
        SCOPED_TRACE(button);
        LinkSheetHost host;
        QMXAddEditLink* sheet = host.present(QStringLiteral("https://old.example"), nullptr);
        QPointer<QDialog> dialog(sheet->presentationSheet());
        ASSERT_TRUE(dialog && dialog->isVisible());
        QPushButton* buttons[] = { sheet->okButton(), sheet->cancelButton(), sheet->removeLinkButton() };
        QTest::mouseClick(buttons[button], Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(!dialog || !dialog->isVisible());
    }
}

TEST(QMXAddEditLink, a_delegate_that_went_away_is_not_called)
{
    LinkSheetHost host;
    auto* delegate = new RecordingLinkDelegate;
    QMXAddEditLink* sheet = host.present(QStringLiteral("https://old.example"), delegate);
    // The sheet is still open here. It must notice the deletion by itself, as nobody resets its
    // delegate.
    delete delegate;
    EXPECT_EQ(sheet->delegate(), nullptr);
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton); // would use freed memory under the sanitizer
}
