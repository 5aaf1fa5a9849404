#pragma once

// The infractions tab: the working-time infractions of the account's
// drivers over a period, filtered by driver and by type, sorted by any
// column; a double click opens the driver's detail on the infraction's
// days, "Imprimer lettre" writes him a letter, "Configurer" opens the
// infraction settings. It renders the infractions store's snapshots.

#include "core/infractions.h"
#include "core/letter.h"
#include "data/infractions_store.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QDateEdit;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QWidget;
class TdmData;
class TFilterPanel;
class TStaleLabel;

class TInfractionsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TInfractionsModel(QObject* parent = nullptr);

    // What the proxy sorts by: the icon, the dates and values, else the text.
    static constexpr int kSortKeyRole = Qt::UserRole + 1;

    void SetRows(std::vector<infr::TInfractionRow> rows);
    const std::vector<infr::TInfractionRow>& Rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // One icon per type, in the order of the type list.
    static const QList<QIcon>& Icons();

private:
    std::vector<infr::TInfractionRow> m_rows;
};

class TInfractionsView : public QObject {
    Q_OBJECT
public:
    TInfractionsView(TdmData* dm, QWidget* page);

    // After sign-in: both pickers on today, the store's period set.
    void StartAfterLogin();
    // Rebuilds the list and the badge from the store's snapshot.
    void DoViewInfractions();

    void btRefreshInfractionsClick();
    void dtpInfractionsFromChange();
    void dtpInfractionsToChange();
    void lvInfractionsColumnClick(int column);
    void lvInfractionsDblClick(const QModelIndex& index);
    void btnPrintLetterInfractionsClick();
    void btConfigInfractionsClick();

    // The settings window lives elsewhere: "Configurer" is enabled once
    // its opener is given.
    void SetConfigHandler(std::function<void()> open);

    // The detail window's opener (the main window's; tests replace it):
    // the driver's number and name, the local days, the highlighted period.
    std::function<void(const QString& driverNo, const QString& driverName, double fromDay,
                       double toDay, double highlightFrom, double highlightTo)>
        FOnOpenDetail;
    // The letter's opener (the letter editor by default): the template and
    // the fields.
    std::function<void(const QString& templateFile, const letter::TLetterFields& fields)>
        FOnOpenLetter;

    int BadgeCount() const { return m_badge; }
    TInfractionsModel* Model() const { return m_model; }
    QSortFilterProxyModel* Proxy() const { return m_proxy; }
    TFilterPanel* DriverFilter() const { return m_drivers; }
    TFilterPanel* TypeFilter() const { return m_types; }

    QDateEdit *dtpInfractionsFrom = nullptr, *dtpInfractionsTo = nullptr;
    QPushButton *btRefreshInfractions = nullptr, *btnPrintLetterInfractions = nullptr,
                *btConfigInfractions = nullptr;
    QLabel* panLoadingInfractions = nullptr;
    QTableView* lvInfractions = nullptr;
    TStaleLabel* slabStale = nullptr;

signals:
    void badgeChanged(int count);

private:
    void BuildPage();
    void DoDisplayInfraction();
    void FollowDrivers();
    void ApplyPeriod();
    // The record behind a row of the list (proxy order), or none.
    const infr::TInfractionRow* RowAt(int proxyRow) const;
    QString WebfleetAccount() const;

    TdmData* dm;
    QWidget* page;
    TInfractionsModel* m_model = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
    TFilterPanel* m_drivers = nullptr;
    TFilterPanel* m_types = nullptr;
    std::array<int, infr::kColumns> m_sortFlags{};
    int m_badge = 0;
    std::function<void()> m_onConfig;
};
