// The Preferences window, each of its panes: in a light and a dark palette
// (also switched while it is shown) its ground is the palette's and every
// run of text reads at 4.5:1; at a 16-point desktop font none of its texts
// is cut; with a pseudo-translation every text it shows went through the
// translator.

#include "Quillmark/Preferences/QMXPreferencePanes.h"
#include "Quillmark/tests/SteadyWindow.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/DataModel/tests/KitDataModelTestSupport.h"
#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/PreferencesWindow/QMXPrefsWC.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMTranslation.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/TextContrast.h"
#include "platform/ui/testing/TextFit.h"
#include "platform/ui/testing/WindowTexts.h"

#include <QApplication>
#include <QDir>
#include <QKeySequence>
#include <QLocale>
#include <QTest>
#include <QTranslator>

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace {

struct PrefsLook {
    const char* name;
    platform::uitest::DesktopLook look;
    const platform::uitest::DesktopLook* before = nullptr; // made in this one, switched once shown
};

class PreferencesAppearanceTest : public testing::TestWithParam<PrefsLook> {
protected:
    void SetUp() override
    {
        const PrefsLook& look = GetParam();
        madeIn.emplace(look.before ? *look.before : look.look);
        kittest::skipKitDataModelBackgroundWork();
        ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true).ok());
        QMJournal::insertJournalWithBaseName(QStringLiteral("Journal"), QMDataModel::sharedDataModel()->mainContext());
        controller = QMXInstallPreferencesWindow(&QMXAppLockingManager::sharedInstance());
    }
    void TearDown() override
    {
        if (controller) {
            controller->close();
            QMXPrefsWC::setShared(nullptr);
            delete controller;
        }
        settle();
        kittest::releaseKitDataModel();
        switchedTo.reset();
        madeIn.reset();
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            platform::DispatchQueue::drainMainQueue();
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
    }
    QMXPrefsWC* controller = nullptr;
    std::optional<platform::uitest::DesktopLookScope> madeIn;
    std::optional<platform::uitest::DesktopLookScope> switchedTo;
};

TEST_P(PreferencesAppearanceTest, every_pane_reads_in_the_palette_and_fits_its_texts)
{
    const PrefsLook& look = GetParam();
    const QStringList panes = controller->itemIdentifiers();
    ASSERT_GE(panes.size(), 3);
    bool switched = false;
    for (const QString& identifier : panes) {
        controller->showForPrefPaneIdentifier(identifier);
        platform::Window* window = controller->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(quillmarktest::waitUntilDrawnSteady(window, settle));
        if (look.before && !switched) {
            switchedTo.emplace(look.look);
            switched = true;
            ASSERT_TRUE(quillmarktest::waitUntilDrawnSteady(window, settle));
        }
        ASSERT_EQ(controller->selectedItemIdentifier(), identifier);
        const QImage picture = window->grab().toImage();
        if (const QByteArray folder = qgetenv("QM_CONTRAST_DUMP"); !folder.isEmpty())
            picture.save(
                QDir(QString::fromLocal8Bit(folder))
                    .filePath(QStringLiteral("prefs-%1-%2.png").arg(identifier, QString::fromLatin1(look.name))));
        QWidget* pane = controller->activeVC() ? controller->activeVC()->view() : nullptr;
        ASSERT_NE(pane, nullptr) << identifier.toStdString();
        const QRect area(pane->mapTo(window, QPoint(0, 0)), pane->size());
        const QColor ground = mostCommonColourIn(picture, area);
        EXPECT_GE(contrastRatio(ground, QApplication::palette().color(QPalette::WindowText)), 4.5)
            << identifier.toStdString() << " ground " << ground.name().toStdString();
        // A control switched off is drawn faint on purpose; its texts are
        // exempt, as contrast guidelines have it.
        QList<QRect> disabled;
        for (const QWidget* widget : pane->findChildren<const QWidget*>()) {
            if (widget->isVisible() && !widget->isEnabled())
                disabled.append(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
        }
        QStringList weak;
        const QList<TextRun> runs = textRunsIn(picture, area);
        EXPECT_GE(runs.size(), 1) << identifier.toStdString();
        for (const TextRun& run : runs) {
            const bool faintOnPurpose = std::any_of(
                disabled.cbegin(), disabled.cend(), [&](const QRect& rect) { return rect.contains(run.box.center()); });
            if (run.ratio < 4.5 && !faintOnPurpose)
                weak.append(describeRun(run));
        }
        EXPECT_TRUE(weak.isEmpty()) << identifier.toStdString() << "\n" << weak.join(QLatin1Char('\n')).toStdString();
        const QStringList cut = cutTextsIn(window);
        EXPECT_TRUE(cut.isEmpty()) << identifier.toStdString() << "\n" << cut.join(QLatin1Char('\n')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, PreferencesAppearanceTest,
    testing::Values(PrefsLook { "light", lightLook }, PrefsLook { "dark", otherLooks[0] },
        PrefsLook { "dark_switched_from_light", otherLooks[0], &lightLook }, PrefsLook { "points_16", otherLooks[2] }),
    [](const testing::TestParamInfo<PrefsLook>& info) { return std::string(info.param.name); });

class PreferencesTranslationTest : public PreferencesAppearanceTest { };

TEST_P(PreferencesTranslationTest, a_translation_reaches_every_text_of_every_pane)
{
    const std::unique_ptr<QTranslator> pseudo
        = QMLoadTranslations(QStringLiteral(QM_PSEUDO_TRANSLATION_DIR), QLocale(QLocale::Esperanto));
    ASSERT_NE(pseudo, nullptr);
    QCoreApplication::installTranslator(pseudo.get());
    // Made again under the translation: texts are picked when a pane is made.
    controller->close();
    QMXPrefsWC::setShared(nullptr);
    delete controller;
    controller = QMXInstallPreferencesWindow(&QMXAppLockingManager::sharedInstance());
    // The user's journal, the names of fonts, and what the locale and Qt's
    // catalogue give: weekday names, key names, sizes.
    QStringList allowed { "Journal", "Quillmark", "Anonymous Pro", "Lato", "Lato Light", "Open Sans", "Roboto",
        "San Francisco", QKeySequence(QStringLiteral("Ctrl+Shift+D")).toString(QKeySequence::NativeText),
        QLocale().formattedDataSize(0) };
    for (int day = 1; day <= 7; ++day)
        allowed.append(QLocale().dayName(day, QLocale::ShortFormat));
    QStringList untranslated;
    for (const QString& identifier : controller->itemIdentifiers()) {
        controller->showForPrefPaneIdentifier(identifier);
        ASSERT_TRUE(quillmarktest::waitUntilDrawnSteady(controller->window(), settle));
        for (const QString& text : untranslatedTextsOf(controller->window(), QChar(0x27e6), allowed))
            untranslated.append(identifier + QStringLiteral(": ") + text);
    }
    QCoreApplication::removeTranslator(pseudo.get());
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.size() << " texts pass no translator:\n"
                                        << untranslated.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Light, PreferencesTranslationTest, testing::Values(PrefsLook { "light", lightLook }),
    [](const testing::TestParamInfo<PrefsLook>& info) { return std::string(info.param.name); });

} // namespace
