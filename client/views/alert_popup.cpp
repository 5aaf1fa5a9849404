#include "views/alert_popup.h"

#include "core/alerts.h"
#include "core/lang.h"
#include "paths.h"
#include "views/msgbox.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSoundEffect>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

TFrmAlert::TFrmAlert(QWidget* parent, int alertId, TAcknowledge acknowledge, TDone done)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      FiAlertId(alertId), FAcknowledge(std::move(acknowledge)), FDone(std::move(done)) {
    setObjectName(QStringLiteral("FrmAlert"));
    setWindowTitle(QStringLiteral("Alerte"));
    setModal(false);
    setProperty(kAlertIdProperty, alertId);
    FsWavFile = tarv::ProgramFolder() + QStringLiteral("ALERT.WAV");

    auto* layout = new QVBoxLayout(this);
    auto label = [this, layout](const char* name, bool bold) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (bold) {
            QFont f = l->font();
            f.setBold(true);
            f.setPointSizeF(f.pointSizeF() * 1.3);
            l->setFont(f);
            l->setStyleSheet(QStringLiteral("color: #C00000;"));
        }
        layout->addWidget(l);
        return l;
    };
    slabAlertMsg = label("slabAlertMsg", true);
    slabAlertTime = label("slabAlertTime", false);
    slabAlertVeh = label("slabAlertVeh", false);
    slabAlertDrv = label("slabAlertDrv", false);
    slabAlertAddr = label("slabAlertAddr", false);
    layout->addSpacing(8);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    sbtnAcq = new QPushButton(QStringLiteral("Acquitter"), this);
    sbtnAcq->setObjectName(QStringLiteral("sbtnAcq"));
    sbtnClose = new QPushButton(QStringLiteral("Fermer"), this);
    sbtnClose->setObjectName(QStringLiteral("sbtnClose"));
    // No default button: the pop-up comes up over whatever the operator is
    // typing, and a stray Enter must not acknowledge an alarm.
    sbtnAcq->setAutoDefault(false);
    sbtnClose->setAutoDefault(false);
    buttons->addWidget(sbtnAcq);
    buttons->addWidget(sbtnClose);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(sbtnAcq, &QPushButton::clicked, this, &TFrmAlert::sbtnAcqClick);
    connect(sbtnClose, &QPushButton::clicked, this, &TFrmAlert::sbtnCloseClick);
}

TFrmAlert::~TFrmAlert() {
    StopSound();
}

void TFrmAlert::ShowMessageAlert(const QString& sObjectNo, const QString& sObjectName,
                                 const QString& sDriverNo, const QString& sDriverName,
                                 const QString& sAddr, const QString& sZC, const QString& sCity,
                                 const QString& sCountry) {
    slabAlertMsg->setText(
        Lang(QStringLiteral("STR_ALARM_RAISED"), QStringLiteral("Une alarme a été déclenchée")));
    slabAlertVeh->setText(
        AlarmIdentityText(Lang(QStringLiteral("STR_ALARM_VEHICLE"), QStringLiteral("Véhicule :")),
                          sObjectNo, sObjectName));
    slabAlertDrv->setText(
        AlarmIdentityText(Lang(QStringLiteral("STR_ALARM_DRIVER"), QStringLiteral("Chauffeur :")),
                          sDriverNo, sDriverName));
    slabAlertAddr->setText(Lang(QStringLiteral("STR_ALARM_ADDRESS"), QStringLiteral("Adresse :")) +
                           u' ' + AlarmAddressText(sAddr, sCity, sZC, sCountry));
}

void TFrmAlert::SetAlarmTime(tarv::TDateTime utc) {
    slabAlertTime->setText(
        AlarmTimeText(Lang(QStringLiteral("STR_ALARM_TIME"), QStringLiteral("Date/heure :")), utc));
}

void TFrmAlert::PlaySoundAlert() {
    if (FSound || !QFileInfo::exists(FsWavFile))
        return; // no sound file: no sound
    // The effect plays in the background and loops by itself: the window
    // stays responsive while it sounds. Without an audio device it simply
    // stays silent.
    FSound = new QSoundEffect(this);
    FSound->setSource(QUrl::fromLocalFile(FsWavFile));
    FSound->setLoopCount(QSoundEffect::Infinite);
    FSound->play();
}

void TFrmAlert::StopSound() {
    if (!FSound)
        return;
    FSound->stop();
    FSound->deleteLater();
    FSound = nullptr;
}

bool TFrmAlert::IsSoundOn() const {
    return FSound != nullptr;
}

void TFrmAlert::Finish() {
    StopSound();
    if (FbDone)
        return;
    FbDone = true;
    if (FDone)
        FDone(FiPopupIndex);
}

void TFrmAlert::sbtnAcqClick() {
    if (FbDone)
        return;
    StopSound();
    // The window goes at once, whatever the backend answers: a refused
    // alarm comes back with the next load, since the backend still reports
    // it, and the refusal is said by the tab when the answer arrives.
    if (FAcknowledge)
        FAcknowledge(FiAlertId);
    Finish();
    hide();
}

void TFrmAlert::sbtnCloseClick() {
    Finish();
    hide();
}

void TFrmAlert::closeEvent(QCloseEvent* e) {
    // The title bar's close button does what "Fermer" does, so that the
    // owner always frees the slot.
    Finish();
    QDialog::closeEvent(e);
}

void TFrmAlert::reject() {
    sbtnCloseClick();
}

void TFrmAlert::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (FbPlaced)
        return;
    FbPlaced = true;
    // Placed by its slot, so that several alarms open at once are all seen.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(CascadedPopupPosition(screen->availableGeometry(), frameGeometry().size(),
                                   std::max(0, FiPopupIndex)));
}

QString AlarmTimeText(const QString& caption, tarv::TDateTime utc) {
    return caption + u' ' + AlertTimeText(utc, false);
}

QPoint CascadedPopupPosition(const QRect& area, const QSize& size, int slot, int step) {
    // The room the pop-up's top-left has inside the area.
    const int roomX = std::max(0, area.width() - size.width());
    const int roomY = std::max(0, area.height() - size.height());
    step = std::max(1, step);
    QPoint p(roomX / 2, roomY / 2);
    int run = 0;
    for (int i = 0; i < slot; ++i) {
        p += QPoint(step, step);
        if (p.x() > roomX || p.y() > roomY) {
            ++run;
            p = QPoint(roomX > 0 ? (run * step) % (roomX + 1) : 0, 0);
        }
    }
    return area.topLeft() + p;
}

int AlertPopupSlot(const QList<QPointer<QWidget>>& popups, int alertId) {
    for (qsizetype i = 0; i < popups.size(); ++i) {
        const QPointer<QWidget>& p = popups[i];
        if (p && p->property(kAlertIdProperty).toInt() == alertId)
            return int(i);
    }
    return -1;
}

int FirstFreePopupSlot(const QList<QPointer<QWidget>>& popups) {
    for (qsizetype i = 0; i < popups.size(); ++i)
        if (!popups[i])
            return int(i);
    return int(popups.size());
}

int StoreAlertPopup(QList<QPointer<QWidget>>& popups, QWidget* popup) {
    const int slot = FirstFreePopupSlot(popups);
    if (slot < popups.size())
        popups[slot] = popup;
    else
        popups.append(popup);
    return slot;
}
