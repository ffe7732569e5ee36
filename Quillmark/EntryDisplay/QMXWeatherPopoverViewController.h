#pragma once
// What the entry metadata panel shows over its weather field on hover: up
// to three rows for one entry — the weather (condition icon, temperature in
// the user's scale, conditions), the moon phase (its picture, value and
// name) and the activity recorded with the entry (its picture, name and
// steps). Rows without data are
// hidden. The texts are taken once, when the view loads; the panel makes a
// new controller for each new set-up.
//
// Main thread only.

#include "core/services/Import/QMWeatherFormatter.h"

#include "platform/ui/ViewController.h"

class QLabel;
class QMEntry;

class QMXWeatherPopoverViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit QMXWeatherPopoverViewController(QObject* parent = nullptr);
    ~QMXWeatherPopoverViewController() override;

    QMEntry* entry() const { return m_entry; }
    // Read when the view loads; a loaded view keeps what it shows.
    void setEntry(QMEntry* entry) { m_entry = entry; }

    QWidget* weatherStackView() const { return m_weatherStackView; }
    QWidget* moonPhaseStackView() const { return m_moonPhaseStackView; }
    QWidget* activityStackView() const { return m_activityStackView; }
    QLabel* weatherImageView() const { return m_weatherImageView; }
    QLabel* temperatureTextField() const { return m_temperatureTextField; }
    QLabel* weatherConditionsTextField() const { return m_weatherConditionsTextField; }
    QLabel* moonPhaseImageView() const { return m_moonPhaseImageView; }
    QLabel* moonPhaseValueTextField() const { return m_moonPhaseValueTextField; }
    QLabel* moonPhaseTextField() const { return m_moonPhaseTextField; }
    QLabel* activityImageView() const { return m_activityImageView; }
    QLabel* activityTextField() const { return m_activityTextField; }
    QLabel* stepsTextField() const { return m_stepsTextField; }

    // The moon phase as the popover writes it: two decimals, halves away
    // from zero, no leading zero (".5", ".25").
    static QString moonPhaseValueText(double phase);

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    void prepareTexts();
    void fillView();
    // The popover's own drawing of that picture, in the view's palette.
    static void showPicture(QLabel* imageView, const QString& name);

    QMEntry* m_entry = nullptr;
    QMWeatherFormatter m_weatherFormatter;
    QString m_temperature;
    QString m_conditions;
    QString m_moonPhaseValue;
    QString m_moonPhaseDescription;
    QString m_activity;
    QString m_stepCount;

    QWidget* m_weatherStackView = nullptr;
    QWidget* m_moonPhaseStackView = nullptr;
    QWidget* m_activityStackView = nullptr;
    QLabel* m_weatherImageView = nullptr;
    QLabel* m_temperatureTextField = nullptr;
    QLabel* m_weatherConditionsTextField = nullptr;
    QLabel* m_moonPhaseImageView = nullptr;
    QLabel* m_moonPhaseValueTextField = nullptr;
    QLabel* m_moonPhaseTextField = nullptr;
    QLabel* m_activityImageView = nullptr;
    QLabel* m_activityTextField = nullptr;
    QLabel* m_stepsTextField = nullptr;
};
