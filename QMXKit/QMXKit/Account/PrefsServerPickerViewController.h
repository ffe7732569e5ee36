#pragma once
// The developer sheet that picks the sync server: production, staging, a
// developer tunnel or an address typed in. Done stores the choice in the
// preferences and points the running net services at it; an empty or
// unusable address keeps the sheet open and changes nothing. Reached by
// holding Alt while clicking "Sign In" in the Sync pane.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/ui/Sheet.h"

#include <QUrl>

#include <functional>
#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class QMXKIT_TESTING_EXPORT PrefsServerPickerViewController : public platform::Sheet {
    Q_OBJECT
public:
    // `applyServerURL` hands the stored choice to the running net services
    // (the shared ones by default).
    explicit PrefsServerPickerViewController(
        QWidget* parent = nullptr, std::function<void(const QUrl&)> applyServerURL = {});

    static QUrl productionURL();
    static QUrl stagingURL();
    static QUrl ngrokURL();

    // The chosen option's address; none for a custom address that is empty
    // or no absolute web address.
    std::optional<QUrl> selectedURL() const;
    void clickedDone();
    void updateViewLabel();

    QLabel* viewLabel() const { return m_viewLabel; }
    QRadioButton* productionButton() const { return m_production; }
    QRadioButton* stagingButton() const { return m_staging; }
    QRadioButton* ngrokButton() const { return m_ngrok; }
    QRadioButton* customButton() const { return m_custom; }
    QLineEdit* customServerField() const { return m_customField; }
    QPushButton* doneButton() const { return m_done; }

private:
    void showCurrentChoice();

    std::function<void(const QUrl&)> m_applyServerURL;
    QLabel* m_viewLabel;
    QButtonGroup* m_group;
    QRadioButton* m_production;
    QRadioButton* m_staging;
    QRadioButton* m_ngrok;
    QRadioButton* m_custom;
    QLineEdit* m_customField;
    QPushButton* m_done;
};
