// The shared controls: navigation row forms, the filling button, the error-reporting button and the
// activity indicator.
#include "QMXKit/Controls/QMSharedControls.h"
#include "QMXKit/Controls/QMViewModifiers.h"

#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The tests pass sides of 90 and 8, so the row gets one source image larger and one smaller than
// the 32 × 32 at which it must draw icons.
QIcon squareIcon(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::black);
    return QIcon(pixmap);
}

// Shows `widget` at `size` in a window of its own.
std::unique_ptr<QWidget> shownIn(QWidget* widget, QSize size)
{
    // The layout is built on the window, so adding the widget to it reparents the widget. The
    // returned pointer then owns both, and a caller must keep it alive for as long as it uses the
    // raw widget pointer.
    auto window = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(window.get());
    // Without margins the only widget fills the whole window, so a test can compare the widget's
    // size with the size it asked for.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    window->resize(size);
    window->show();
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

bool waitForOutcome(QMErrorReportingQuillmarkButton& button, QMErrorReportingQuillmarkButton::Outcome outcome)
{
    // qWaitFor runs the event loop between polls, which lets an outcome produced by another thread
    // arrive on this one. It returns as soon as the outcome matches, and false after 10 seconds.
    return QTest::qWaitFor([&] { return button.outcome() == outcome; }, 10000);
}

} // namespace

TEST(QMNavigationRow, the_four_forms_place_icon_label_detail_and_chevron)
{
    int clicks = 0;
    // Every row shares this callable and with it the one counter, so clicks adds up over the cases
    // and is never reset.
    const auto count = [&] { ++clicks; };
    struct Case {
        const char* name;
        // A factory and not a ready widget, so that each row is created only when its case runs
        // and can be owned by that case's window.
        std::function<QMNavigationRow*()> make;
        bool icon;
        bool chevron;
        QString detail;
    };
    const Case cases[] = {
        { "text only with chevron", [&] { return new QMNavigationRow(count, true, QStringLiteral("Sync")); }, false,
            true, {} },
        { "label and detail, no chevron",
            [&] { return new QMNavigationRow(count, false, QStringLiteral("Sync"), QStringLiteral("On")); }, false,
            false, QStringLiteral("On") },
        { "icon and label", [&] { return new QMNavigationRow(count, true, squareIcon(90), QStringLiteral("Sync")); },
            true, true, {} },
        { "icon, label and detail views",
            [&] {
                return new QMNavigationRow(
                    count, false, squareIcon(8), new QLabel(QStringLiteral("Sync")), new QLabel(QStringLiteral("Off")));
            },
            true, false, QStringLiteral("Off") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMNavigationRow* row = c.make();
        // The window goes out of scope at the end of each iteration and takes the row and its
        // child views with it.
        auto window = shownIn(row, QSize(400, 60));
        EXPECT_EQ(row->iconView() != nullptr, c.icon);
        EXPECT_EQ(row->chevronView() != nullptr, c.chevron);
        EXPECT_EQ(row->accessibleName(), QStringLiteral("Sync"));
        // qobject_cast turns a null pointer into null, so the forms without a detail view skip the
        // text comparison.
        if (auto* detail = qobject_cast<QLabel*>(row->detailView())) {
            EXPECT_EQ(detail->text(), c.detail);
        }
        const QRect label = row->labelView()->geometry();
        if (c.icon) {
            // Any icon is drawn at 32 × 32, 7 points (plus the spacing) before the label.
            EXPECT_EQ(row->iconView()->size(), QSize(32, 32));
            // QRect::right() is left + width - 1, hence the extra 1 to count the free pixels. An
            // icon over x = 0 to 31 and a label starting at 39 give 39 - 31 - 1 = 7.
            EXPECT_GE(label.left() - row->iconView()->geometry().right() - 1, 7);
        } else {
            EXPECT_LT(label.left(), 20) << "no space is kept for an icon";
        }
        // Each case has either a chevron or a detail view, never both and never neither, so this
        // picks the trailing view of the row and is not null when the expectations above hold.
        const QWidget* last = c.chevron ? static_cast<QWidget*>(row->chevronView()) : row->detailView();
        EXPECT_GT(last->geometry().left(), row->width() / 2) << "the gap pushes it to the trailing edge";
        // Compared with the count before the click, because earlier cases have already raised it.
        const int before = clicks;
        QTest::mouseClick(row, Qt::LeftButton, {}, label.center());
        EXPECT_EQ(clicks, before + 1) << "a click on the label reaches the row";
    }
}

TEST(QMFillingRoundedButton, fills_its_space_with_the_text_centred_as_given)
{
    int clicks = 0;
    auto* button = new QMFillingRoundedButton(
        QStringLiteral("Continue %1"), Qt::white, QColor(0x33, 0x9b, 0xcb), 8, [&] { ++clicks; });
    auto window = shownIn(button, QSize(420, 80));
    EXPECT_EQ(button->size(), QSize(420, 80));
    // "%1" is the placeholder of QString::arg, so a formatting pass with an argument would change
    // the text and fail this comparison.
    EXPECT_EQ(button->text(), QStringLiteral("Continue %1")) << "never looked up or formatted";
    const QImage drawn = button->grab().toImage();
    // The sample lies 4 pixels below the top edge in the middle column: above the vertically
    // centred text and far from the rounded corners, so only the fill colour can show there.
    EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, 4).rgb(), QColor(0x33, 0x9b, 0xcb).rgb());
    // With a radius of 8 the pixel at (0, 0) lies outside the corner's arc.
    EXPECT_NE(drawn.pixelColor(0, 0).rgb(), QColor(0x33, 0x9b, 0xcb).rgb()) << "the corners are rounded off";
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    auto* silent = new QMFillingRoundedButton(QStringLiteral("Later"), Qt::white, Qt::gray, 4, nullptr);
    auto other = shownIn(silent, QSize(200, 50));
    QTest::mouseClick(silent, Qt::LeftButton); // ignored without an action
    // The minimum height must leave at least 22 on top of one line of text: a font 17 high asks
    // for 39 or more.
    EXPECT_GE(silent->minimumSizeHint().height(), silent->fontMetrics().height() + 22);
}

TEST(QMErrorReportingQuillmarkButton, shows_nothing_then_the_outcome_of_the_last_run_and_logs_failures)
{
    auto logger = std::make_shared<testsupport::RecordingLogger>();
    platform::Log::addLogger(logger);
    // Both flags are shared between the test's thread and the one that runs the action, so they
    // have to be atomic.
    std::atomic<bool> fail = true;
    std::atomic<bool> onMain = false;
    auto* button = new QMErrorReportingQuillmarkButton(
        [&]() -> QMStatus {
            onMain = QThread::currentThread() == qApp->thread();
            if (fail)
                return QMError::fromRecord(
                    QStringLiteral("Test"), 7, { { QMLocalizedDescriptionKey, QStringLiteral("the server said no") } });
            // An empty status stands for success: once fail is false, the outcome turns into
            // Success.
            return {};
        },
        new QLabel(QStringLiteral("Refresh")));
    auto window = shownIn(button, QSize(300, 40));
    EXPECT_EQ(button->outcome(), QMErrorReportingQuillmarkButton::Outcome::None);
    // isVisible() also depends on the ancestors. The window is already shown here, so false means
    // that the outcome view itself is hidden.
    EXPECT_FALSE(button->outcomeView()->isVisible());

    QTest::mouseClick(button, Qt::LeftButton);
    // Fatal on a timeout, since the checks below read the symbol, the log and the error that this
    // run leaves behind.
    ASSERT_TRUE(waitForOutcome(*button, QMErrorReportingQuillmarkButton::Outcome::Failure));
    EXPECT_FALSE(onMain) << "the action runs off the main thread";
    EXPECT_TRUE(button->outcomeView()->isVisible());
    const QImage triangle = button->outcomeView()->pixmap().toImage();
    bool red = false;
    // Both loops stop at the first match. Red above 200 with green below 60 leaves out white,
    // whose green is 255, and black, whose red is 0, so only a strongly red pixel counts.
    for (int y = 0; y < triangle.height() && !red; ++y)
        for (int x = 0; x < triangle.width() && !red; ++x)
            red = triangle.pixelColor(x, y).red() > 200 && triangle.pixelColor(x, y).green() < 60;
    EXPECT_TRUE(red) << "the failure symbol is red";
    // The recorder's lines are read only after a flush, so that the count does not depend on how
    // soon a logged message is delivered.
    platform::Log::flush();
    const QStringList errors = logger->lines().filter(QStringLiteral("Error calling async action: "));
    EXPECT_EQ(errors.size(), 1);
    ASSERT_TRUE(button->lastError());

    // Changed only after the first outcome has arrived, so the first run cannot see the new value.
    fail = false;
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitForOutcome(*button, QMErrorReportingQuillmarkButton::Outcome::Success));
    // A successful run also clears the error kept from the failed one.
    EXPECT_FALSE(button->lastError());
    platform::Log::flush();
    // The test still holds the recorder through its shared pointer, so the lines stay readable
    // after removal. The count is still 1: the second run added no error line.
    platform::Log::removeLogger(logger);
    EXPECT_EQ(logger->lines().filter(QStringLiteral("Error calling async action: ")).size(), 1);
}

TEST(QMActivityIndicator, hidden_while_stopped_and_shown_while_spinning)
{
    auto* spinner = new QMActivityIndicator;
    auto window = shownIn(spinner, QSize(40, 40));
    // A child is normally shown along with its window, so this holds only if the stopped indicator
    // keeps itself hidden.
    EXPECT_FALSE(spinner->isVisible());
    spinner->setAnimating(true);
    EXPECT_TRUE(spinner->isVisible());
    const QImage first = spinner->grab().toImage();
    // Each poll grabs a new picture and compares it with the first. The wait runs the event loop,
    // without which no timer or animation could advance.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spinner->grab().toImage() != first; }, 10000)) << "it turns";
    spinner->setAnimating(false);
    EXPECT_FALSE(spinner->isVisible());
}

TEST(QMViewModifiers, paddings_nest_on_their_own_edges)
{
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget*)> pad;
        QMargins expected;
    };
    QWidget probe;
    // QMargins takes left, top, right, bottom. The expected defaults are the style's own layout
    // margins on three sides and 0 at the top, read from the style so that the test holds under
    // any of them.
    const QMargins defaults(probe.style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &probe), 0,
        probe.style()->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, &probe),
        probe.style()->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, &probe));
    // The four-number form takes top, trailing, bottom, leading, while QMargins starts at the
    // left. So 1, 2, 3, 4 becomes QMargins(4, 1, 2, 3) in a left-to-right layout.
    const Case cases[] = {
        { "top, trailing, bottom, leading", [](QWidget* w) { return qm_padded(w, 1, 2, 3, 4); }, QMargins(4, 1, 2, 3) },
        { "horizontal and vertical", [](QWidget* w) { return qm_padded(w, 5, 6); }, QMargins(5, 6, 5, 6) },
        { "stack padding defaults", [](QWidget* w) { return qm_verticalStackPadded(w, std::nullopt, std::nullopt); },
            defaults },
        { "stack padding given", [](QWidget* w) { return qm_verticalStackPadded(w, 9, 2); }, QMargins(9, 0, 9, 2) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* inner = new QWidget;
        std::unique_ptr<QWidget> holder(c.pad(inner));
        holder->resize(200, 100);
        holder->show();
        // Lets the pending layout work run before the inner widget's geometry is read.
        QApplication::processEvents();
        const QRect frame = inner->geometry();
        // Turns the geometry back into margins. With 4, 1, 2, 3 in 200 × 100 the frame spans x = 4
        // to 197 and y = 1 to 96, and 200 - 197 - 1 = 2, 100 - 96 - 1 = 3.
        EXPECT_EQ(QMargins(frame.left(), frame.top(), 200 - frame.right() - 1, 100 - frame.bottom() - 1), c.expected);
    }
    // Right to left, trailing is the left edge.
    auto* inner = new QWidget;
    inner->setLayoutDirection(Qt::RightToLeft);
    std::unique_ptr<QWidget> holder(qm_padded(inner, 1, 2, 3, 4));
    holder->resize(100, 100);
    holder->show();
    QApplication::processEvents();
    // The trailing padding of 2 is now on the left. A padding that ignored the direction would
    // leave the leading 4 there.
    EXPECT_EQ(inner->geometry().left(), 2);
}

TEST(QMViewModifiers, sizing_border_and_mask)
{
    QWidget box;
    qm_setFullWidth(&box, 44);
    EXPECT_EQ(box.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(box.maximumHeight(), 44);
    // Equal minimum and maximum pin the height at 44, while the width stays free to grow.
    EXPECT_EQ(box.minimumHeight(), 44);

    QWidget only;
    qm_setFixedSize(&only, 120, std::nullopt);
    EXPECT_EQ(only.minimumWidth(), 120);
    EXPECT_EQ(only.maximumWidth(), 120);
    EXPECT_EQ(only.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_NE(only.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    // QWIDGETSIZE_MAX is Qt's default maximum, so the dimension passed as nullopt has been left
    // alone.
    EXPECT_EQ(only.maximumHeight(), QWIDGETSIZE_MAX);

    QWidget bordered;
    bordered.resize(80, 40);
    qm_setBackgroundColor(&bordered, Qt::white);
    QWidget* border = qm_addRoundedBorder(&bordered, 6, Qt::red, 2);
    bordered.show();
    QApplication::processEvents();
    EXPECT_EQ(bordered.size(), QSize(80, 40));
    // The border is a widget of its own whose geometry is expressed in the bordered widget's
    // coordinates, hence the comparison with rect() and not with geometry().
    EXPECT_EQ(border->geometry(), bordered.rect());
    bordered.resize(100, 50);
    QApplication::processEvents();
    EXPECT_EQ(border->geometry(), bordered.rect()) << "the border follows the widget's size";
    const QImage drawn = bordered.grab().toImage();
    // At 100 × 50 the point (50, 0) lies in the 2-wide top border. Low green tells the red from
    // the white background, whose red is high as well, and (50, 25) is the untouched middle.
    EXPECT_GT(drawn.pixelColor(50, 0).red(), 200);
    EXPECT_LT(drawn.pixelColor(50, 0).green(), 120);
    EXPECT_EQ(drawn.pixelColor(50, 25), QColor(Qt::white));

    QWidget masked;
    masked.resize(40, 40);
    QImage dot(10, 10, QImage::Format_ARGB32);
    dot.fill(Qt::transparent);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            dot.setPixelColor(x, y, Qt::black);
    // Centred in 40 × 40, the 10 × 10 image covers 15 to 24 on both axes. QWidget::mask() holds
    // the part that stays visible, so (20, 20) has to be missing from it and (2, 2) present.
    qm_setReverseMask(&masked, dot, Qt::AlignCenter);
    EXPECT_FALSE(masked.mask().contains(QPoint(20, 20))) << "the opaque mask cuts the middle away";
    EXPECT_TRUE(masked.mask().contains(QPoint(2, 2)));
    // A null image removes the mask: an empty region is how Qt reports a widget without one.
    qm_setReverseMask(&masked, QImage());
    EXPECT_TRUE(masked.mask().isEmpty());
}

TEST(QMViewModifiers, optional_text_binding_and_bitmap_image)
{
    std::optional<QString> stored;
    // The getter comes first and the setter second. Both work on stored by reference, so the test
    // can see what a write through the binding leaves behind.
    const QMBinding<QString> text = qm_mappingNilToEmptyString(
        { [&] { return stored; }, [&](const std::optional<QString>& value) { stored = value; } });
    EXPECT_EQ(text.get(), QString());
    text.set(QStringLiteral("Lisbon"));
    EXPECT_EQ(stored, std::optional<QString>(QStringLiteral("Lisbon")));
    EXPECT_EQ(text.get(), QStringLiteral("Lisbon"));
    text.set(QString());
    EXPECT_FALSE(stored.has_value()) << "the empty text is stored as absent";

    QImage bitmap(37, 21, QImage::Format_RGB32);
    bitmap.setDevicePixelRatio(2);
    const QPixmap image = qm_imageWithBitmap(bitmap);
    // 37 × 21 at a ratio of 2 would be 18.5 × 10.5 in logical units. The pixmap must keep the full
    // pixel count and drop the ratio to 1.
    EXPECT_EQ(image.size(), QSize(37, 21));
    EXPECT_EQ(image.devicePixelRatio(), 1.0);
}
