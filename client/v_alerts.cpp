#include "v_alerts.h"

#include <QWidget>

TAlertsView::TAlertsView(TdmData* d, TFrmMain* f, QWidget* p)
    : QObject(p), dm(d), frm(f), page(p) {}

void TAlertsView::StartAfterLogin() {}

void TAlertsView::DoViewAlerts() {}
