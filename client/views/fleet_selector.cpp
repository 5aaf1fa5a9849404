/*
 * Styles the fleet combo boxes with a named list view, then fills them with an all-fleets entry
 * tagged 0 followed by one entry per fleet tagged with its id.
 */
#include "views/fleet_selector.h"

#include "core/lang.h"

#include <QComboBox>
#include <QListView>

void StyleFleetSelector(QComboBox* box) {
    auto* view = new QListView(box);
    view->setObjectName(QStringLiteral("fleetSelectorList"));
    box->setView(view);
    box->setProperty("fleetSelector", true);
}

void FillFleetSelector(QComboBox* box, const tarv::TRMSArrayOfFleetUnit& fleets) {
    box->clear();
    box->addItem(Lang(QStringLiteral("STR_ALL_FLEETS"), QStringLiteral("Toutes les flottes")), 0);
    for (const tarv::TRMSFleetUnitData& f : fleets)
        box->addItem(f.FsName, f.FiID);
    box->setCurrentIndex(0);
}

int SelectedFleetId(const QComboBox* box) {
    // A box with no current entry (index -1) reads as 0, meaning all fleets.
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}
