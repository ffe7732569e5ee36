// A label left to guess shows its text as written, before and after it is
// shown, the way a label told to show plain text draws it; a label that asks
// for rich text keeps it; tool tips show what they were given.

#include "platform/ui/text/PlainTextLabels.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

struct LabelCase {
    const char* name;
    const char* text;
};

class PlainTextLabels : public ::testing::TestWithParam<LabelCase> { };

QImage drawn(QLabel& label)
{
    label.resize(label.sizeHint());
    return label.grab().toImage();
}

QLabel* shownToolTip()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->windowFlags().testFlag(Qt::ToolTip))
            return label;
    }
    return nullptr;
}

} // namespace

TEST_P(PlainTextLabels, a_label_left_to_guess_draws_its_text_as_written)
{
    const QString text = QString::fromUtf8(GetParam().text);
    ASSERT_TRUE(Qt::mightBeRichText(text)) << "the case must look like markup";
    QLabel plain(text);
    plain.setTextFormat(Qt::PlainText);
    plain.show();

    QLabel before(text);
    before.show();
    EXPECT_EQ(before.textFormat(), Qt::PlainText);
    EXPECT_EQ(before.text(), text);
    EXPECT_EQ(before.sizeHint(), plain.sizeHint());
    EXPECT_EQ(drawn(before), drawn(plain));

    // Text given once the label is shown.
    QLabel after(QStringLiteral("Journal"));
    after.show();
    after.setText(text);
    EXPECT_EQ(after.sizeHint(), plain.sizeHint());
    EXPECT_EQ(drawn(after), drawn(plain));
}

INSTANTIATE_TEST_SUITE_P(Texts, PlainTextLabels,
    ::testing::Values(LabelCase { "tag", "Trips 'x\" <b>" }, LabelCase { "italic", "R&D <i>lab</i>" },
        LabelCase { "image", "<img src=\"/nonexistent/picture.png\" width=200 height=200>" },
        LabelCase { "entity", "<p>caf&eacute; &amp; more</p>" }),
    [](const ::testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

TEST(PlainTextLabelsChosen, a_label_that_asks_for_rich_text_keeps_it)
{
    const QString markup = QStringLiteral("<b>Sync</b> is <a href=\"settings\">off</a>");
    QLabel rich(markup);
    rich.setTextFormat(Qt::RichText);
    rich.show();
    EXPECT_EQ(rich.textFormat(), Qt::RichText);
    QLabel plain(markup);
    plain.setTextFormat(Qt::PlainText);
    plain.show();
    // The markup is drawn as markup: narrower than its own characters.
    EXPECT_LT(rich.sizeHint().width(), plain.sizeHint().width());
    platform::installPlainTextLabels();
    QLabel later(markup);
    later.setTextFormat(Qt::RichText);
    later.show();
    EXPECT_EQ(later.sizeHint(), rich.sizeHint()) << "asked again, nothing changes";
}

TEST(PlainTextLabelsChosen, a_tool_tip_shows_the_text_it_was_given)
{
    QWidget owner;
    owner.resize(200, 100);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    const QString text = QStringLiteral("Walks <b>& Talks</b>");
    QToolTip::showText(owner.mapToGlobal(QPoint(10, 10)), text, &owner);
    QLabel* tip = shownToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text(), text);
    EXPECT_EQ(tip->textFormat(), Qt::PlainText);
    QToolTip::hideText();
}
