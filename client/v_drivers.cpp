#include "v_drivers.h"

#include <QWidget>

TDriversView::TDriversView(TdmData* d, TFrmMain* f, QWidget* p)
    : QObject(p), dm(d), frm(f), page(p) {}

void TDriversView::StartAfterLogin() {}

void TDriversView::DoViewDrivers() {}

void TDriversView::FormShow() {}
