#pragma once
// The details of where an entry was written, shown in a hover popover next
// to the entry's place: a small map with a pin, the place name, up to two
// address lines and, when asked for (a click on the place), a row of
// actions: copy the address, show the place on the journal's map, in the
// desktop's map application or in Google Maps, remove the location, edit
// it, and name the place (or rename its region).
//
// The popover only reads the entry: removal goes through the removal
// question, editing to the delegate, naming to the named-region editor.
// A read-only entry can be copied and shown but not changed from here.
// The pin is placed once, when the view loads; the labels are filled each
// time the view is about to show, and every showing starts without the
// action row.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QUrl>

#include <functional>

class QLabel;
class QMEntry;
class QMLocationFormatter;
class QMMMapView;
class QPushButton;

class QMXKIT_EXPORT QMXLocationPopoverViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit QMXLocationPopoverViewController(QObject* parent = nullptr);
    ~QMXLocationPopoverViewController() override;

    // Set before the popover shows.
    QMEntry* entry() const { return m_entry; }
    void setEntry(QMEntry* entry) { m_entry = entry; }

    // The delegate's "show the location editor" (the metadata panel opens the
    // editor popover); none: Edit does nothing. The sender is always null.
    std::function<void(QObject* sender)> showLocationEditor;

    bool shouldShowMenu() const { return m_shouldShowMenu; }
    void setShouldShowMenu(bool show);

    // The components of the pin's title and the second address line, and of
    // the copied address.
    static constexpr std::uint32_t pinTitleComponents = 8 | 32;
    static constexpr std::uint32_t copiedAddressComponents = 1 | 8 | 16;

    QMMMapView* mapView() const { return m_mapView; }
    QWidget* menuView() const { return m_menuView; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* firstAddressLabel() const { return m_firstAddressLabel; }
    QLabel* secondAddressLabel() const { return m_secondAddressLabel; }
    QPushButton* editLocationNameButton() const { return m_editLocationNameButton; }
    QPushButton* actionButton(const QString& objectName) const;

    void clickedCopyAddress();
    void clickedOpenInQuillmarkMap();
    void clickedOpenInMapApplication();
    void clickedOpenInGoogleMaps();
    void clickedRemoveLocation();
    void clickedEditLocation();
    void clickedEditRegionName();

    QSize preferredContentSize() const;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    // The window the actions' questions go to; may be null.
    static QWidget* windowForActions();
    void fillLabels();

    QMEntry* m_entry = nullptr;
    bool m_shouldShowMenu = false;
    std::unique_ptr<QMLocationFormatter> m_formatter;
    QMMMapView* m_mapView = nullptr;
    QWidget* m_menuView = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_firstAddressLabel = nullptr;
    QLabel* m_secondAddressLabel = nullptr;
    QPushButton* m_editLocationNameButton = nullptr;
};
