#pragma once

#include <QObject>

class QWidget;
class TdmData;
class TFrmMain;

// The drivers' working-time dashboard, built into its tab page.
class TDriversView : public QObject {
    Q_OBJECT
public:
    TDriversView(TdmData* dm, TFrmMain* frm, QWidget* page);

    // After sign-in: the period selector on its first entry, applied; the
    // group filter filled; the next amplitude computed.
    void StartAfterLogin();
    // The drivers' list is ready: redraw it.
    void DoViewDrivers();
    // At the window's first show: the legend collapsed.
    void FormShow();

private:
    TdmData* dm;
    TFrmMain* frm;
    QWidget* page;
};
