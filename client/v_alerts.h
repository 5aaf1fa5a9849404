#pragma once

#include <QObject>

class QWidget;
class TdmData;
class TFrmMain;

// The alerts tab, built into its tab page, with the lone-worker pop-ups.
class TAlertsView : public QObject {
    Q_OBJECT
public:
    TAlertsView(TdmData* dm, TFrmMain* frm, QWidget* page);

    // After sign-in: the fleet selector filled, the period selector on its
    // first entry, the next amplitude computed.
    void StartAfterLogin();
    // The alerts list is ready: rebuild the list, the badge and the pop-ups.
    void DoViewAlerts();

private:
    TdmData* dm;
    TFrmMain* frm;
    QWidget* page;
};
