#pragma once
// The developer pane of the preferences window, its last pane, listed only
// while the preference isDeveloperDevice is on (Alt and a triple click on
// the About window's logo switch it). It hosts DeveloperSettingsView: a
// side bar of three tabs — "General", "Review Prompts", "New Features" —
// whose content area stays empty until a tab is chosen.
//
// Main thread only.

#include "Quillmark/Developer/PrefsDeveloperGeneral.h"

#include "QMXKit/PreferencesWindow/QMXPrefsAbstractVC.h"

#include <QListWidget>
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

class DeveloperSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit DeveloperSettingsView(PrefsDeveloperEnvironment environment, QWidget* parent = nullptr);

    static QStringList tabNames();
    QListWidget* sideTabBar() const { return m_tabs; }
    // The chosen tab's name; empty while none is chosen.
    QString selectedTab() const;
    void selectTab(const QString& name);
    // The content of the chosen tab; null while none is chosen.
    QWidget* selectedContent() const;

private:
    void show(int row);

    PrefsDeveloperEnvironment m_environment;
    QListWidget* m_tabs;
    QStackedWidget* m_content;
};

class PrefsDeveloperPane : public QMXPrefsAbstractVC {
    Q_OBJECT
public:
    explicit PrefsDeveloperPane(QObject* parent = nullptr);
    explicit PrefsDeveloperPane(PrefsDeveloperEnvironment environment, QObject* parent = nullptr);

    static QString prefItemIdentifier() { return QStringLiteral("Developer"); }
    static QString prefLocalizedDisplayName();
    static QIcon prefItemImageIcon();
    static QMXPrefsAbstractVC* controller() { return new PrefsDeveloperPane; }

    DeveloperSettingsView* settingsView() const { return m_settingsView; }

protected:
    QWidget* loadView() override;

private:
    PrefsDeveloperEnvironment m_environment;
    QPointer<DeveloperSettingsView> m_settingsView;
};
