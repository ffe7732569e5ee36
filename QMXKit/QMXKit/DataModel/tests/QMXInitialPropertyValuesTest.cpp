// The state of the kit's interface objects before anything has set a
// property: one row per property, each on a freshly made object.

// The editor view first: the edit controller's header uses it whole.
#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "QMXKit/Account/QMXLoginWindowController.h"
#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorControls/QMXRichTextControlButton.h"
#include "QMXKit/KeyCommands/QMXKeyCommandHandler.h"
#include "QMXKit/MediaViews/QMXAudioPlaceholderView.h"
#include "QMXKit/MediaViews/QMXVideoProcessor.h"
#include "QMXKit/Pasteboard/QMXPasteboardResult.h"
#include "QMXKit/Popovers/QMXDatePickerViewController.h"

#include "core/services/DataModel/tests/QMTestStore.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>
#include <memory>

namespace {

// One line of the table. The value is a function and not a stored result, so each row makes its
// object when the loop reaches it and no row sees an object another row has touched. QVariant lets
// values of different types go through the same comparison.
struct InitialValue {
    const char* owner;
    const char* property;
    std::function<QVariant()> fresh; // the value on a new object
    QVariant expected;
};

// Turns a size into text such as "0x0", so both sides of a padding row are compared as plain
// strings.
QVariant sizeValue(const QSizeF& size)
{
    return QVariant(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
}

} // namespace

TEST(QMXInitialPropertyValues, fresh_objects_hold_the_stated_values)
{
    // Stands before the table because the audio views are made in its main context, so it has to
    // outlive each of them.
    QMTestStore store;
    // The factory hands back a bare pointer and is given no parent, so the unique_ptr takes
    // ownership. The view lives until the end of the row's expression, by which time its value has
    // been copied into the QVariant.
    const auto audioView = [&] {
        return std::unique_ptr<QMXAudioPlaceholderView>(
            QMXAudioPlaceholderView::instantiateWithContext(&store.mainContext(), 1.0));
    };
    // Enums are cast to int on both sides. Rows about a pointer compare "is null" with true, so no
    // pointer goes into a QVariant. The lambdas that capture by reference run inside this
    // function, while the store and audioView still exist.
    const InitialValue rows[] = {
        { "QMXAudioPlaceholderView", "viewState", [&] { return QVariant(int(audioView()->viewState())); },
            int(QMXAudioPlaceholderState::unselected) },
        { "QMXAudioPlaceholderView", "scaleFactor", [&] { return QVariant(audioView()->scaleFactor()); }, 1.0 },
        { "QMXAudioPlaceholderView", "shouldNotifyOnContentDidChange",
            [&] { return QVariant(audioView()->shouldNotifyOnContentDidChange()); }, true },
        { "QMXAudioPlaceholderView", "preferredMaxLayoutWidth",
            [&] { return QVariant(audioView()->preferredMaxLayoutWidth()); }, 700.0 },
        { "QMXAudioPlaceholderView", "audio", [&] { return QVariant(audioView()->audio() == nullptr); }, true },
        { "QMXKeyCommandHandler", "specialSelectorsSkippingControlsAndWebviews",
            [] {
                // The selectors come from a set, which has no fixed order. Sorting them makes the
                // comparison with the alphabetical list below repeatable.
                QStringList selectors = QMXKeyCommandHandler().specialSelectorsSkippingControlsAndWebviews().values();
                selectors.sort();
                return QVariant(selectors);
            },
            QStringList { "moveDown:", "moveLeft:", "moveRight:", "moveUp:" } },
        { "QMXKeyCommandHandler", "associatedCommand",
            [] { return QVariant(QMXKeyCommandHandler().associatedCommand().has_value()); }, false },
        { "QMXCheckBoxButton", "type", [] { return QVariant(int(QMXCheckBoxButton().type())); }, 0 },
        { "QMXCodeBlockButton", "type", [] { return QVariant(int(QMXCodeBlockButton().type())); }, 1 },
        { "QMXCheckBoxButton", "requestedPadding", [] { return sizeValue(QMXCheckBoxButton().requestedPadding()); },
            sizeValue({ 0, 0 }) },
        { "QMXCodeBlockButton", "requestedPadding", [] { return sizeValue(QMXCodeBlockButton().requestedPadding()); },
            sizeValue({ 0, 0 }) },
        { "QMXDatePickerViewController", "timezone",
            [] { return QVariant(QMXDatePickerViewController().timezone().id()); }, QTimeZone::systemTimeZone().id() },
        { "QMXDatePickerViewController", "isAllDay", [] { return QVariant(QMXDatePickerViewController().isAllDay()); },
            false },
        { "QMXLoginWindowController", "variant", [] { return QVariant(int(QMXLoginWindowController().variant())); },
            int(QMXLoginWindowController::Variant::defaultVariant) },
        { "QMXEntryEditViewController", "enablePhotos",
            [] { return QVariant(QMXEntryEditViewController().enablePhotos()); }, true },
        { "QMXEntryEditViewController", "readOnly", [] { return QVariant(QMXEntryEditViewController().readOnly()); },
            false },
        { "QMXVideoProcessor", "didCancel", [] { return QVariant(QMXVideoProcessor::make()->didCancel()); }, false },
        { "QMXVideoProcessor", "shouldDismissSelf",
            [] { return QVariant(QMXVideoProcessor::make()->shouldDismissSelf()); }, false },
        { "QMXVideoProcessor", "progressSheetController",
            [] { return QVariant(QMXVideoProcessor::make()->progressSheetController() == nullptr); }, true },
        { "QMXPasteboardResult", "type, data, url, attachment, attributedString, string",
            [] {
                // Six members are checked in one row, which holds only when all of them are unset.
                // A failure here says that one has a value but not which.
                const QMXPasteboardResult result;
                return QVariant(!result.type && !result.data && !result.url && !result.attachment
                    && !result.attributedString && !result.string);
            },
            true },
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row, each
    // named by its owner and property.
    for (const InitialValue& row : rows)
        EXPECT_EQ(row.fresh(), row.expected) << row.owner << "." << row.property;
}

// Each picker takes its own start: the date is the moment it was made.
TEST(QMXInitialPropertyValues, a_date_picker_starts_at_its_creation)
{
    // The clock is read on both sides of the construction, so the test needs no tolerance and does
    // not depend on the speed of the machine.
    const QDateTime before = QDateTime::currentDateTime();
    const QMXDatePickerViewController controller;
    const QDateTime after = QDateTime::currentDateTime();
    // Equality is allowed at both ends, because QDateTime counts in milliseconds and all three
    // moments can fall into the same one.
    EXPECT_GE(controller.date(), before);
    EXPECT_LE(controller.date(), after);
}
