// The sync server sheet: it opens on the stored choice, an empty or unusable
// custom address keeps it open and the old server, and Done stores the
// choice and hands it to the running net services before it closes.

#include "QMXKit/Account/PrefsServerPickerViewController.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/foundation/Preferences/QMWebBaseURLs.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct ServerPickerFixture {
    ServerPickerFixture() { QMXPrefs::sharedPrefs().setServerURL(QUrl()); }
    ~ServerPickerFixture() { QMXPrefs::sharedPrefs().setServerURL(QUrl()); }
    QList<QUrl> applied;
    std::function<void(const QUrl&)> recorder()
    {
        return [this](const QUrl& url) { applied.append(url); };
    }
};

TEST(PrefsServerPickerViewController, opens_on_the_stored_choice)
{
    struct Case {
        const char* name;
        QUrl stored;
        int button; // 0 production, 1 staging, 2 tunnel, 3 custom
        QString field;
    };
    const Case cases[] = {
        { "nothing stored", QUrl(), 0, QString() },
        { "production", QMWebBaseURLs::productionURL(), 0, QString() },
        { "staging", QMWebBaseURLs::stagingURL(), 1, QString() },
        { "tunnel", QMWebBaseURLs::ngrokURL(), 2, QString() },
        { "another address", QUrl(QStringLiteral("https://sync.example.org")), 3,
            QStringLiteral("https://sync.example.org") },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ServerPickerFixture f;
        QMXPrefs::sharedPrefs().setServerURL(test.stored);
        PrefsServerPickerViewController picker(nullptr, f.recorder());
        const QList<QRadioButton*> buttons { picker.productionButton(), picker.stagingButton(), picker.ngrokButton(),
            picker.customButton() };
        for (int i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(buttons.at(i)->isChecked(), i == test.button) << i;
        EXPECT_EQ(picker.customServerField()->text(), test.field);
        EXPECT_EQ(picker.viewLabel()->text(), QStringLiteral("Sync Server Settings"));
    }
}

TEST(PrefsServerPickerViewController, done_stores_a_usable_choice_and_points_the_services_at_it)
{
    struct Case {
        const char* name;
        int button;
        QString typed;
        std::optional<QUrl> stored;
    };
    const Case cases[] = {
        { "staging", 1, QString(), QMWebBaseURLs::stagingURL() },
        { "a custom web address", 3, QStringLiteral("https://sync.example.org:8443"),
            QUrl(QStringLiteral("https://sync.example.org:8443")) },
        { "an empty custom address", 3, QString(), std::nullopt },
        { "words that are no address", 3, QStringLiteral("my server"), std::nullopt },
        { "an address without a web scheme", 3, QStringLiteral("ftp://sync.example.org"), std::nullopt },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ServerPickerFixture f;
        QWidget window;
        window.resize(400, 300);
        window.show();
        auto* picker = new PrefsServerPickerViewController(&window, f.recorder());
        std::optional<platform::ModalResponse> ended;
        ASSERT_TRUE(picker->beginSheet(&window, [&](platform::ModalResponse response) { ended = response; }));
        QCoreApplication::processEvents();
        const QList<QRadioButton*> buttons { picker->productionButton(), picker->stagingButton(), picker->ngrokButton(),
            picker->customButton() };
        buttons.at(test.button)->click();
        if (!test.typed.isEmpty())
            QTest::keyClicks(picker->customServerField(), test.typed);
        picker->clickedDone();
        QCoreApplication::processEvents();
        if (test.stored) {
            EXPECT_EQ(QMXPrefs::sharedPrefs().serverURL(), *test.stored);
            EXPECT_EQ(f.applied, QList<QUrl> { *test.stored }) << "the running services follow";
            EXPECT_EQ(ended, std::optional<platform::ModalResponse>(platform::ModalResponseOK));
        } else {
            EXPECT_EQ(QMXPrefs::sharedPrefs().serverURL(), QMWebBaseURLs::productionURL()) << "the old server stays";
            EXPECT_TRUE(f.applied.isEmpty());
            EXPECT_FALSE(ended.has_value()) << "the sheet stays open";
            picker->endSheet(platform::ModalResponseCancel);
        }
        delete picker;
    }
}

TEST(PrefsServerPickerViewController, typing_an_address_chooses_the_custom_option)
{
    ServerPickerFixture f;
    PrefsServerPickerViewController picker(nullptr, f.recorder());
    ASSERT_TRUE(picker.productionButton()->isChecked());
    QTest::keyClicks(picker.customServerField(), QStringLiteral("https://a.example"));
    EXPECT_TRUE(picker.customButton()->isChecked());
    EXPECT_EQ(picker.selectedURL(), std::optional<QUrl>(QUrl(QStringLiteral("https://a.example"))));
}

} // namespace
