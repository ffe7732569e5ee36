#include "QMCore/Controls/QMTextButtonStyle.h"
#include "QMCore/Editor/QMRichTextStorage.h"
#include "QMCore/Editor/QMTextLineStyle.h"
#include "QMCore/Editor/tests/QMEditorTextFixture.h"
#include "QMCore/TextLayout/QMRichLayoutManager.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/text/TextContainer.h"
#include "platform/text/tests/FontProcess.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using platform::TextRange;

namespace {

// Records what the layout manager does with it.
template <typename Base> class SyncedControl : public Base {
public:
    explicit SyncedControl(QMRichTextControlType kind) : kind(kind) {}

    QMRichTextControlType kind;
    QRectF currentFrame;
    bool attached = false;
    int removals = 0;
    bool enabled = true;
    std::shared_ptr<const QMTextLineStyle> style;
    QMRichTextStorage* storage = nullptr;
    std::shared_ptr<platform::TextContainer> container;

    QRectF frame() const override { return currentFrame; }
    void setFrame(const QRectF& frame) override { currentFrame = frame; }
    bool isCurrentlyAttachedToContainer() const override { return attached; }
    void addToContainerView() override { attached = true; }
    void removeFromSuperview() override
    {
        attached = false;
        ++removals;
    }
    std::shared_ptr<const QMTextLineStyle> lineStyle() const override { return style; }
    void setLineStyle(std::shared_ptr<const QMTextLineStyle> lineStyle) override { style = std::move(lineStyle); }
    QMRichTextControlType type() const override { return kind; }
    void setType(QMRichTextControlType type) override { kind = type; }
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool value) override { enabled = value; }
    QSizeF requestedPadding() const override { return QSizeF(1, 1); }
    QMRichTextStorage* textStorage() const override { return storage; }
    void setTextStorage(QMRichTextStorage* value) override { storage = value; }
    std::shared_ptr<platform::TextContainer> textContainer() const override { return container; }
    void setTextContainer(std::shared_ptr<platform::TextContainer> value) override { container = std::move(value); }
};

class SyncedCheckbox : public SyncedControl<QMRichTextCheckbox> {
public:
    SyncedCheckbox() : SyncedControl(QMRichTextControlType::checkbox) {}
    QImage checked, unchecked;
    CheckedStateChanged handler;
    QImage checkedImage() const override { return checked; }
    void setCheckedImage(const QImage& image) override { checked = image; }
    QImage uncheckedImage() const override { return unchecked; }
    void setUncheckedImage(const QImage& image) override { unchecked = image; }
    CheckedStateChanged checkedStateChanged() const override { return handler; }
    void setCheckedStateChanged(CheckedStateChanged value) override { handler = std::move(value); }
};

using SyncedButton = SyncedControl<QMRichTextControl>;

class SyncDelegate : public QMRichLayoutDelegate {
public:
    bool makesCheckboxes = true;
    std::vector<std::shared_ptr<SyncedCheckbox>> checkboxes;
    std::vector<std::shared_ptr<SyncedButton>> buttons;

    bool respondsToCreateRichCheckboxButton() const override { return makesCheckboxes; }
    std::shared_ptr<QMRichTextCheckbox> createRichCheckboxButton() override
    {
        checkboxes.push_back(std::make_shared<SyncedCheckbox>());
        return checkboxes.back();
    }
    bool respondsToCreateRichCodeBlockButton() const override { return true; }
    std::shared_ptr<QMRichTextControl> createRichCodeBlockButton() override
    {
        buttons.push_back(std::make_shared<SyncedButton>(QMRichTextControlType::codeBlock));
        return buttons.back();
    }
};

std::shared_ptr<QMTextLineStyle> codeWithButton()
{
    auto style = editortest::codeStyle()->mutableCopy();
    style->setButtonStyle(std::make_shared<QMTextButtonStyle>(false, nullptr, nullptr, QStringLiteral("code"),
        QMTextButtonStyle::Handler()));
    return style;
}

// "task\n" a checked-list line, "code\n" a code block with its button, "plain".
struct SyncSetup {
    std::shared_ptr<QMTextLineStyle> task = editortest::listStyle(QMTextLineListStyleChecked, 0, false, 1);
    std::shared_ptr<QMTextLineStyle> code = codeWithButton();
    QMRichTextStorage storage;
    QMRichLayoutManager layoutManager;
    std::shared_ptr<SyncDelegate> delegate = std::make_shared<SyncDelegate>();
    std::shared_ptr<platform::TextContainer> container = std::make_shared<platform::TextContainer>(QSizeF(500, 1000));

    SyncSetup()
    {
        storage.setDefaultFont(texttest::dejaVuSans(15));
        storage.loadPrevalidatedStorageString(editortest::TextBuilder()
                                                  .styled(QStringLiteral("task\n"), task)
                                                  .styled(QStringLiteral("code\n"), code)
                                                  .text(QStringLiteral("plain"))
                                                  .build());
        layoutManager.setRichLayoutDelegate(delegate);
        layoutManager.addTextContainer(container);
        storage.addLayoutManager(&layoutManager);
    }
    ~SyncSetup() { storage.removeLayoutManager(&layoutManager); }
};

} // namespace

TEST(QMRichTextControlSync, oneViewPerCheckedLineAndCodeBlockButton)
{
    EXPECT_WITH_FONTS({
        SyncSetup setup;
        setup.layoutManager.syncTextControls();
        ASSERT_EQ(setup.delegate->checkboxes.size(), 1u);
        ASSERT_EQ(setup.delegate->buttons.size(), 1u);
        const auto& checkbox = setup.delegate->checkboxes.front();
        const auto& button = setup.delegate->buttons.front();
        EXPECT_EQ(setup.layoutManager.textControls().size(), 2u);
        EXPECT_EQ(setup.layoutManager.textControls().at(setup.task->identifier()), checkbox);
        EXPECT_EQ(setup.layoutManager.textControls().at(setup.code->identifier()), button);
        EXPECT_TRUE(button->attached);
        EXPECT_EQ(button->storage, &setup.storage);
        EXPECT_EQ(button->container, setup.container);
        EXPECT_TRUE(checkbox->attached);
        EXPECT_EQ(checkbox->storage, &setup.storage);
        EXPECT_EQ(checkbox->container, setup.container);
        EXPECT_TRUE(checkbox->style->isEqual(*setup.task));
        EXPECT_TRUE(button->style->isEqual(*setup.code));
        EXPECT_TRUE(checkbox->handler);
        EXPECT_FALSE(setup.layoutManager.needSyncTextControls());
        // The button sits below the code line, at least 40 × 36.
        EXPECT_GE(button->currentFrame.width(), 40);
        EXPECT_GT(button->currentFrame.y(), checkbox->currentFrame.y());

        // Again: the same views, nothing made anew; a read-only storage
        // disables them.
        setup.storage.setUserEditable(false);
        setup.layoutManager.syncTextControls();
        EXPECT_EQ(setup.delegate->checkboxes.size(), 1u);
        EXPECT_EQ(setup.delegate->buttons.size(), 1u);
        EXPECT_FALSE(checkbox->enabled);
        EXPECT_FALSE(button->enabled);

        // The checked line leaves the text: its view goes at the edit's end.
        setup.storage.replaceCharacters(TextRange(0, 5), QString());
        EXPECT_FALSE(checkbox->attached);
        EXPECT_EQ(setup.layoutManager.textControls().count(setup.task->identifier()), 0u);
        EXPECT_TRUE(button->attached);

        // An empty text drops every view at once.
        setup.storage.replaceCharacters(TextRange(0, setup.storage.length()), QString());
        EXPECT_FALSE(button->attached);
        EXPECT_TRUE(setup.layoutManager.textControls().empty());
    });
}

TEST(QMRichTextControlSync, aDelegateWithoutCheckboxesGetsOnlyButtons)
{
    EXPECT_WITH_FONTS({
        SyncSetup setup;
        setup.delegate->makesCheckboxes = false;
        setup.layoutManager.syncTextControls();
        EXPECT_TRUE(setup.delegate->checkboxes.empty());
        ASSERT_EQ(setup.delegate->buttons.size(), 1u);
        EXPECT_EQ(setup.layoutManager.textControls().size(), 1u);
        EXPECT_EQ(setup.layoutManager.textControls().count(setup.task->identifier()), 0u);
    });
}

TEST(QMRichTextControlSync, withoutLayoutNoViewIsMadeAndSynchronisationIsAskedAgain)
{
    // No font system here: nothing is laid out, so no line has a container.
    QMRichTextStorage storage;
    storage.loadPrevalidatedStorageString(
        editortest::TextBuilder().styled(QStringLiteral("task"), editortest::listStyle(QMTextLineListStyleChecked)).build());
    QMRichLayoutManager layoutManager;
    auto delegate = std::make_shared<SyncDelegate>();
    layoutManager.setRichLayoutDelegate(delegate);
    layoutManager.addTextContainer(std::make_shared<platform::TextContainer>(QSizeF(500, 1000)));
    storage.addLayoutManager(&layoutManager);
    layoutManager.syncTextControls();
    EXPECT_TRUE(delegate->checkboxes.empty());
    EXPECT_TRUE(layoutManager.textControls().empty());
    EXPECT_FALSE(layoutManager.needSyncTextControls());
    // The retry goes through the main operation queue: let it run.
    for (int round = 0; round < 20 && !layoutManager.needSyncTextControls(); ++round) {
        QCoreApplication::processEvents();
        platform::DispatchQueue::drainMainQueue();
    }
    EXPECT_TRUE(layoutManager.needSyncTextControls()) << "asked again from the main queue";
    storage.removeLayoutManager(&layoutManager);
}
