// The link field: a click on a linked character opens the program's own
// URL through the dispatcher and any other with the desktop, a click past
// the text or on a link attribute holding a text opens nothing, and the
// field takes the focus though it cannot be edited.

#include "Quillmark/Links/QMXCustomLinkTextField.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class QMXCustomLinkTextFieldTest : public testing::Test {
protected:
    void SetUp() override
    {
        QMXCustomLinkTextField::setOpeners(
            [this](const QUrl& url) { program.append(url); }, [this](const QUrl& url) { other.append(url); });
        // "Open " plain, "today" a program link, " or " plain, "help" a web
        // link, " here" a link attribute holding a text.
        platform::MutableAttributedString text(QStringLiteral("Open today or help here"));
        text.addAttribute(QMXLinkAttributeName, QUrl(QStringLiteral("quillmark2://today")), platform::TextRange(5, 5));
        text.addAttribute(
            QMXLinkAttributeName, QUrl(QStringLiteral("https://example.org/help")), platform::TextRange(14, 4));
        text.addAttribute(
            QMXLinkAttributeName, QStringLiteral("https://example.org/not-a-link"), platform::TextRange(19, 4));
        field.setAttributedStringValue(text);
        field.resize(field.sizeHint() + QSize(40, 10));
        field.show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { QMXCustomLinkTextField::setOpeners({}, {}); }
    // The middle of character `index`.
    QPoint pointOf(qsizetype index) const
    {
        for (int x = 0; x < field.width(); ++x) {
            const QPoint at(x, field.height() / 2 - 4);
            if (field.characterIndexAt(at) == index && field.characterIndexAt(at + QPoint(2, 0)) == index)
                return at + QPoint(1, 0);
        }
        return { -1, -1 };
    }

    QList<QUrl> program;
    QList<QUrl> other;
    QMXCustomLinkTextField field;
};

TEST_F(QMXCustomLinkTextFieldTest, a_click_opens_the_link_under_it_and_only_that)
{
    struct Case {
        const char* name;
        qsizetype character;
        int programOpens;
        int otherOpens;
    };
    const Case cases[] = {
        { "plain text", 1, 0, 0 },
        { "the program's link", 7, 1, 0 },
        { "a web link", 15, 1, 1 },
        { "a link attribute holding a text", 20, 1, 1 },
    };
    for (const Case& c : cases) {
        const QPoint at = pointOf(c.character);
        ASSERT_GE(at.x(), 0) << c.name;
        QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(program.size(), c.programOpens) << c.name;
        EXPECT_EQ(other.size(), c.otherOpens) << c.name;
    }
    EXPECT_EQ(program.value(0), QUrl(QStringLiteral("quillmark2://today")));
    EXPECT_EQ(other.value(0), QUrl(QStringLiteral("https://example.org/help")));

    // Past the last character nothing opens.
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, QPoint(field.width() - 3, field.height() / 2));
    EXPECT_EQ(field.characterIndexAt(QPoint(field.width() - 3, field.height() / 2)), -1);
    EXPECT_EQ(program.size() + other.size(), 2);
}

TEST_F(QMXCustomLinkTextFieldTest, the_field_takes_the_focus_on_a_click)
{
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    QApplication::setActiveWindow(&field);
    EXPECT_NE(field.focusPolicy() & Qt::ClickFocus, 0);
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, pointOf(1));
    EXPECT_TRUE(field.hasFocus());
}

} // namespace
