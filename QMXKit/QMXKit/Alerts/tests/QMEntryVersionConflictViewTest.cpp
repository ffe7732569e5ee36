// The version-conflict notice: its header's close button, the choice
// buttons, the other device's name on the main one, and what they report.

#include "QMXKit/Alerts/QMEntryVersionConflictHeaderView.h"
#include "QMXKit/Alerts/QMEntryVersionConflictView.h"
#include "QMXKit/Alerts/tests/ConflictNoticeEvents.h"

#include "platform/ui/text/Mnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The recorder's "tap:" prefix followed by the button identifier, which has to match what the
// views report letter for letter.
const QString conflictDismissTap = QStringLiteral("tap:entry_entryConflictAlert_dismissButtonTapped");
const QString conflictUpdateTap = QStringLiteral("tap:entry_entryConflictAlert_updateEntryButtonTapped");

// Delivers posted events and then runs the loop, three rounds, because handling one layout request
// can post the next. Tests call it after show so that queued work is done before they read
// geometry or click.
void settleNotice()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

} // namespace

// The action and the analytics report write into the same list, so comparing the whole list checks
// the order as well as the content. An action that ran after the report would give the same two
// lines reversed and fail.
TEST(QMEntryVersionConflictHeaderView, the_close_button_runs_the_action_first_and_always_reports_the_tap)
{
    const struct {
        const char* label;
        bool withAction;
        QStringList expected;
    } cases[] = {
        { "with an action", true, { QStringLiteral("dismissed"), conflictDismissTap } },
        { "without one", false, { conflictDismissTap } },
    };
    for (const auto& c : cases) {
        // Declared before the header so that it outlives it, as the action holds a reference to
        // it. A new recorder for each case starts with an empty list and puts the reporting
        // preference back at the end of the round.
        ConflictNoticeEvents events;
        // Left empty in the second case. Calling an empty std::function throws
        // std::bad_function_call, so the click has to skip it and still report the tap.
        std::function<void()> action;
        if (c.withAction)
            action = [&events] { events.lines.append(QStringLiteral("dismissed")); };
        QMEntryVersionConflictHeaderView header(action);
        header.resize(360, 80);
        header.show();
        auto* close = header.findChild<QAbstractButton*>(QStringLiteral("restoreCancelButton"));
        ASSERT_NE(close, nullptr) << c.label;
        QTest::mouseClick(close, Qt::LeftButton);
        EXPECT_EQ(events.lines, c.expected) << c.label;
    }
}

TEST(QMEntryVersionConflictHeaderView, a_long_message_wraps_and_the_close_button_stays_by_its_first_line)
{
    QMEntryVersionConflictHeaderView header;
    EXPECT_EQ(header.messageLabel()->text(),
        QStringLiteral("A newer version of this entry exists from another device. Would you like to update this "
                       "device to match the newer entry?"));
    EXPECT_TRUE(header.messageLabel()->font().bold());
    EXPECT_EQ(header.messageLabel()->font().pointSize(), 13);
    // The height comes from the layout's own answer for a width of 220, with 80 as the floor. The
    // floor also covers a heightForWidth of -1, which is Qt's answer for a widget whose height
    // does not depend on its width.
    header.resize(220, std::max(header.heightForWidth(220), 80));
    header.show();
    settleNotice();
    const int lineHeight = header.messageLabel()->fontMetrics().lineSpacing();
    EXPECT_GE(header.messageLabel()->height(), 3 * lineHeight) << "wraps onto several lines, uncut";
    // Both corners are mapped into the header's coordinates, so the comparison holds whatever
    // parents the button and the label have in between.
    const QPoint closeTop = header.closeButton()->mapTo(&header, QPoint(0, 0));
    const QPoint messageTop = header.messageLabel()->mapTo(&header, QPoint(0, 0));
    EXPECT_EQ(closeTop.y(), messageTop.y() + 2) << "top-aligned, 2 points below the top";
    // QRect::right() is x + width - 1: a label at x 10 with width 100 has right() 109, and the
    // button passes from x 109 on.
    EXPECT_GT(closeTop.x(), header.messageLabel()->geometry().right() - 1);
    EXPECT_EQ(header.closeButton()->size(), QSize(18, 18));
}

// A click has to leave three lines in this order: the screen report made when the notice showed,
// the choice's own action, then the tap.
TEST(QMEntryVersionConflictView, the_main_button_names_the_other_device_and_takes_its_version)
{
    const QDateTime edited(QDate(2025, 3, 4), QTime(17, 6), Qt::UTC);
    const struct {
        const char* label;
        std::optional<QString> device;
        QString title;
    } cases[] = {
        { "named device", QStringLiteral("Work Mac"), QStringLiteral("Use Version from Work Mac") },
        { "no device name", std::nullopt, QStringLiteral("Use Other Version") },
    };
    for (const auto& c : cases) {
        ConflictNoticeEvents events;
        QMEntryVersionConflictView view(c.device, edited,
            { [&events] { events.lines.append(QStringLiteral("restored")); },
                [&events] { events.lines.append(QStringLiteral("dismissed")); } });
        view.resize(360, view.sizeHint().height());
        view.show();
        settleNotice();
        auto* restore = view.findChild<QPushButton*>(QStringLiteral("restoreConfirmButton"));
        ASSERT_NE(restore, nullptr) << c.label;
        EXPECT_EQ(restore->text(), c.title) << c.label;
        // Both cases pass the same edit date, so the device name alone decides whether the
        // description mentions it.
        EXPECT_EQ(view.descriptionLabel()->text().contains(QStringLiteral("Work Mac")), c.device.has_value())
            << c.label;
        QTest::mouseClick(restore, Qt::LeftButton);
        EXPECT_EQ(events.lines,
            (QStringList {
                QStringLiteral("screen:entry_entryConflictAlert"), QStringLiteral("restored"), conflictUpdateTap }))
            << c.label;
    }
}

// A device named "R&D Laptop" showed as "RD Laptop" on the button, with Alt+D on it.
TEST(QMEntryVersionConflictView, a_device_name_with_an_ampersand_shows_as_written_on_the_main_button)
{
    // In a Qt button text a single "&" marks the next character as the Alt shortcut and "&&"
    // stands for one visible "&". A device name therefore needs each "&" doubled: "R&D Laptop" has
    // to be set as "R&&D Laptop", and "&&" as four of them.
    for (const QString& device :
        { QStringLiteral("R&D Laptop"), QStringLiteral("Home & Away"), QStringLiteral("&&") }) {
        QMEntryVersionConflictView view(device, std::nullopt, {});
        auto* restore = view.findChild<QPushButton*>(QStringLiteral("restoreConfirmButton"));
        ASSERT_NE(restore, nullptr);
        const QString text = restore->text();
        EXPECT_EQ(platform::titleAsShown(text), QStringLiteral("Use Version from ") + device) << text.toStdString();
        // Checked from two sides: the text holds no mnemonic, and Qt has derived no shortcut for
        // the button from it.
        EXPECT_TRUE(platform::mnemonicOf(text).isNull()) << text.toStdString();
        EXPECT_TRUE(restore->shortcut().isEmpty()) << text.toStdString();
    }
}

TEST(QMEntryVersionConflictView, close_keeps_this_version_and_the_screen_is_reported_once)
{
    ConflictNoticeEvents events;
    QMEntryVersionConflictView view(QStringLiteral("Work Mac"), std::nullopt,
        { [&events] { events.lines.append(QStringLiteral("restored")); },
            [&events] { events.lines.append(QStringLiteral("dismissed")); } });
    // Shown, hidden and shown again on purpose: the second show must not add another screen line
    // to the list.
    view.show();
    view.hide();
    view.show();
    settleNotice();
    QTest::mouseClick(view.header()->closeButton(), Qt::LeftButton);
    EXPECT_EQ(events.lines,
        (QStringList {
            QStringLiteral("screen:entry_entryConflictAlert"), QStringLiteral("dismissed"), conflictDismissTap }));
}

// Both callbacks are empty here, so neither click may depend on one. The close button is clicked
// after the main one on the same view, which also requires the notice to stay usable after the
// first choice.
TEST(QMEntryVersionConflictView, without_choices_the_buttons_only_report)
{
    ConflictNoticeEvents events;
    QMEntryVersionConflictView view(std::nullopt, std::nullopt, {});
    view.show();
    settleNotice();
    QTest::mouseClick(view.restoreButton(), Qt::LeftButton);
    QTest::mouseClick(view.header()->closeButton(), Qt::LeftButton);
    EXPECT_EQ(events.lines,
        (QStringList { QStringLiteral("screen:entry_entryConflictAlert"), conflictUpdateTap, conflictDismissTap }));
}
