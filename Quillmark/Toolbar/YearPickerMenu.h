#pragma once
// The "Date" submenu of the filter menu: "All" with the total number of
// entries, then one row per year with its count, the chosen year checked.
// Its rows come from a data source and are rebuilt each time it opens;
// choosing a row records the year and sends the picker's command to its
// target with the chosen item.
//
// Main thread only.

#include <QDateTime>
#include <QList>
#include <QMenu>
#include <QPointer>

#include <optional>

class YearPickerMenu;

// One row: the first instant of the year and its number of entries.
struct YearPickerEntryModel {
    YearPickerEntryModel(const QDateTime& date, quint64 count)
        : date(date)
        , count(count)
    {
    }
    QDateTime date;
    quint64 count = 0;
    // "(date: … count: …)"
    QString description() const;
};

class YearPickerMenuDataSource {
public:
    virtual ~YearPickerMenuDataSource() = default;
    // The rows, in display order.
    virtual QList<YearPickerEntryModel> dataInYearPickerMenu(YearPickerMenu* menu) = 0;
    virtual void yearPickerMenuDidClose(YearPickerMenu*) { }
};

class YearPickerMenu : public QMenu {
    Q_OBJECT
public:
    explicit YearPickerMenu(YearPickerMenuDataSource* dataSource, QWidget* parent = nullptr);

    YearPickerMenuDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(YearPickerMenuDataSource* dataSource) { m_dataSource = dataSource; }
    // The command a choice sends, and the responder it goes to.
    QString action;
    void setTarget(QObject* target) { m_target = target; }
    QObject* target() const { return m_target.data(); }
    // The chosen year's first instant; none for "All".
    std::optional<QDateTime> selectedYear;

    // Rebuilds the rows from the data source (done on every opening).
    void menuNeedsUpdate();
    // "text\tcount": the count shows right-aligned, in the place of a
    // shortcut.
    static QString yearPickerString(const QString& title, quint64 count);
    QAction* addYearPickerString(const QString& title);
    quint64 totalEntryCount() const;
    const QList<YearPickerEntryModel>& currentData() const { return m_currentData; }
    // The action of every row.
    void selectedItem(QAction* item);

private:
    QList<YearPickerEntryModel> m_currentData;
    YearPickerMenuDataSource* m_dataSource;
    QPointer<QObject> m_target;
};
