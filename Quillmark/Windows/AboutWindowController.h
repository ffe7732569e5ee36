#pragma once
// The About window: the application's name and icon, "Version: 2.x (build)",
// the maker's copyright of the current year, and links to the product site,
// the libraries the application uses, the weather data's attribution and
// the designer's page. Alt and a triple click on the logo switch the
// developer setting (the preferences window then shows or hides the
// developer pane); Ctrl does too, where the window manager keeps Alt and a
// click for itself.
//
// Main thread only.

#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class AboutWindowController : public platform::WindowController {
    Q_OBJECT
public:
    explicit AboutWindowController(QObject* parent = nullptr);
    ~AboutWindowController() override;

    static AboutWindowController& sharedAboutWindowController();

    // The value for a key of the main bundle's information.
    static QString infoValueForKey(const QString& key);
    // "Version: %1 (%2)" from the short version and the build.
    static QString versionTextFor(const QString& shortVersion, const QString& build);
    // "© <year> Fernwright" of the current year.
    static QString copyrightText(int year);

    QLabel* versionText() const { return m_versionText.data(); }
    QLabel* copyrightField() const { return m_copyrightField.data(); }
    QLabel* logo() const { return m_logo.data(); }

    // The logo's triple click: toggles isDeveloperDevice when Alt or Ctrl is
    // held.
    void tripleClickedFernLogo(Qt::KeyboardModifiers modifiers);
    void legalButtonClicked();
    void quillmarkClicked();
    void weatherClicked();
    void designerCreditClicked();

    // The link addresses (settings of the application).
    static QUrl librariesURL();
    static QUrl homeURL();
    static QUrl weatherAttributionURL();
    static QUrl designerURL();
    // Where links open; the browser by default.
    void setLinkOpener(std::function<void(const QUrl&)> opener) { m_openLink = std::move(opener); }

protected:
    platform::Window* loadWindow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open(const QUrl& url) const;

    QPointer<QLabel> m_versionText;
    QPointer<QLabel> m_copyrightField;
    QPointer<QLabel> m_logo;
    std::function<void(const QUrl&)> m_openLink;
    int m_clicks = 0;
    qint64 m_lastClick = 0;
};
