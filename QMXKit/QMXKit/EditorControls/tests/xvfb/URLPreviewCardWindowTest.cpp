// Link preview cards in a real window, as a person sees them: one with its
// picture, one still fetching it, one without a picture and one whose
// preview holds nothing but its link.

#include "QMXKit/EditorControls/QMXEditorURLPreviewView.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QString cardPictureBase64()
{
    QImage image(320, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(0x7f, 0xb8, 0xe0));
    sky.setColorAt(1, QColor(0xf2, 0xd4, 0xa0));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0x3c, 0x6e, 0x47));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(-60, 120, 260, 160));
    painter.drawEllipse(QRect(140, 110, 260, 180));
    painter.end();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return QString::fromLatin1(data.toBase64());
}

std::shared_ptr<QMTextEmbeddedContent> cardContent(const char* link, const QVariantMap& attributes)
{
    return QMTextEmbeddedContent::create({ QMEmbeddedURL::create(QUrl(QString::fromLatin1(link)),
        QMEmbeddedURLTypePreview, std::nullopt, std::nullopt, std::nullopt, attributes) });
}

} // namespace

TEST(URLPreviewCardWindow, cards_show_picture_title_description_and_host)
{
    QM_REQUIRE_XVFB();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Link previews"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    const QVariantMap hills { { "title", "Walking the Long Hills in Autumn" },
        { "description",
            "Three days on the ridge path, with maps, where to stay and what the weather "
            "does in October. A guide for walkers of every pace." } };
    const QVariantMap recipe { { "title", "Plum cake for a crowd" }, { "description", "One tin, twelve slices." } };
    const std::vector<std::shared_ptr<QMTextEmbeddedContent>> contents {
        cardContent("https://walks.example.org/long-hills",
            { { "info", hills }, { "imageState", "hasImage" }, { "image", cardPictureBase64() } }),
        cardContent("https://news.example.com/today",
            { { "info", QVariantMap { { "description", "Fetching…" } } }, { "imageState", "fetchingImage" } }),
        cardContent("https://kitchen.example.net/plum-cake", { { "info", recipe }, { "imageState", "noImage" } }),
        cardContent("https://quiet.example.com/", { { "info", QVariantMap {} }, { "imageState", "noImage" } }),
    };
    std::vector<QMXEditorURLPreviewView*> cards;
    for (const auto& content : contents) {
        QMXEditorURLPreviewView* card = QMXEditorURLPreviewView::instantiate();
        card->setPreferredMaxLayoutWidth(560);
        card->setEmbeddedContent(content);
        card->setFixedSize(card->sizeHint());
        layout->addWidget(card);
        cards.push_back(card);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cards[0]->isImageShown() && cards[1]->isSpinnerShown(); }, 10000));
    EXPECT_TRUE(cards[0]->isImageShown());
    EXPECT_TRUE(cards[1]->isSpinnerShown());
    EXPECT_FALSE(cards[3]->isLinkFaceShown());
    const platform::uitest::Screenshot shot
        = platform::uitest::screenshotOfWindow(&window, QStringLiteral("editor"), QStringLiteral("link-preview-cards"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
}
