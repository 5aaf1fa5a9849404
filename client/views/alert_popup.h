#pragma once

#include "tdatetime.h"

#include <QDialog>

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <functional>

class QLabel;
class QPushButton;
class QSoundEffect;

// The pop-up of one lone-worker alarm: stays on top, the first centred on
// the screen and the next ones cascaded from it (by their slot), plays "ALERT.WAV" (when the
// program folder holds it) in a loop that never blocks the window, and lets the operator
// acknowledge it. When it is acknowledged or closed it tells its owner once, by the slot it was
// given, and leaves freeing it to the owner.
class TFrmAlert : public QDialog {
    Q_OBJECT
public:
    // `acknowledge` asks the backend (its answer is the caller's business);
    // `done` receives the slot.
    using TAcknowledge = std::function<void(int alertId)>;
    using TDone = std::function<void(int slot)>;

    TFrmAlert(QWidget* parent, int alertId, TAcknowledge acknowledge, TDone done);
    ~TFrmAlert() override;

    int FiPopupIndex = -1;
    int AlertId() const { return FiAlertId; }
    QString FsWavFile;

    void ShowMessageAlert(const QString& sObjectNo, const QString& sObjectName,
                          const QString& sDriverNo, const QString& sDriverName,
                          const QString& sAddr, const QString& sZC, const QString& sCity,
                          const QString& sCountry);
    // The alarm's time (the backend's UTC), shown in local time.
    void SetAlarmTime(tarv::TDateTime utc);
    // Starts the looping sound when the sound file exists.
    void PlaySoundAlert();
    void StopSound();
    bool IsSoundOn() const;

    QLabel *slabAlertMsg, *slabAlertTime, *slabAlertVeh, *slabAlertDrv, *slabAlertAddr;
    QPushButton *sbtnAcq, *sbtnClose;

    void sbtnAcqClick();
    void sbtnCloseClick();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override; // Escape closes, like "Fermer"
    void showEvent(QShowEvent* e) override;

private:
    void Finish();

    int FiAlertId;
    TAcknowledge FAcknowledge;
    TDone FDone;
    QSoundEffect* FSound = nullptr;
    bool FbDone = false;
    bool FbPlaced = false;
};

// The pop-up of an alert carries its id under this property.
inline constexpr const char* kAlertIdProperty = "tarvAlertId";

// The slot of the open pop-up showing `alertId`, or -1.
int AlertPopupSlot(const QList<QPointer<QWidget>>& popups, int alertId);
// The first empty slot (its window was freed), or the list's size when
// every slot is taken (the pop-up is then appended).
int FirstFreePopupSlot(const QList<QPointer<QWidget>>& popups);
// Stores `popup` in the first empty slot or appends it; returns its slot.
int StoreAlertPopup(QList<QPointer<QWidget>>& popups, QWidget* popup);

// "caption dd/MM hh:mm": an alarm's local time, with its day (an alarm may
// have waited over midnight), as the alerts list writes it.
QString AlarmTimeText(const QString& caption, tarv::TDateTime utc);

// How far each pop-up is set right and down of the one before it.
inline constexpr int kPopupCascadeStep = 32;
// Where the pop-up of `slot` goes (its frame's top-left) in `area`, the
// screen's available geometry: slot 0 centred, each next slot one step
// right and down of the one before; one that would cross the area's right or
// bottom edge starts a new run at the area's top, a step further right for
// every run; a pop-up never leaves the area (one larger than the area is
// placed at its top-left corner).
QPoint CascadedPopupPosition(const QRect& area, const QSize& size, int slot,
                             int step = kPopupCascadeStep);
