#pragma once

// The time strip of a driver's activities: a tachograph disc unrolled, one
// bar per activity at the height of its kind, hours and dates under it, the
// highlighted period standing out from grey. One painting routine for the
// window, the report's picture and every view that shows a driver's day;
// the widget adds the "Information" panel of the bar clicked.

#include "core/worktime_detail.h"

#include <QFrame>
#include <QImage>
#include <QWidget>

#include <vector>

class QLabel;

// What a strip shows.
struct TStripData {
    tarv::TTTWArrayOfWorkingTimes activities;
    std::optional<wtd::TStripBounds> bounds; // none: nothing to draw
    wtd::TPeriodUtc highlight;
    tarv::TDateTime nowUtc = 0; // the end of a running activity
};

// Paints the strip over (0, 0, size); `rects` receives where each activity
// was drawn (an empty rectangle for one that was not), in the activities'
// order.
void PaintWorkStrip(QPainter& p, QSize size, const TStripData& data,
                    std::vector<QRect>* rects = nullptr);
// The strip as a picture (the printed report's is 1024 x 100).
QImage RenderWorkStrip(const TStripData& data, QSize size = QSize(1024, 100));
// The legend under a strip: "Pas de carte", "Travail", "Conduite", "Repos",
// "Dispo" with their colours.
QWidget* BuildStripLegend(QWidget* parent);

class TWorkStrip : public QWidget {
    Q_OBJECT
public:
    explicit TWorkStrip(QWidget* parent = nullptr);

    void SetData(TStripData data, const QString& driverNo, const QString& driverName);
    const TStripData& Data() const { return m_data; }

    // The activity drawn at a point of the widget, or -1.
    int IndexAt(QPoint point) const;
    // Shows the "Information" panel of activity `index` near the point.
    void ShowInfo(QPoint point, int index);

    QFrame* panInfo = nullptr;
    QLabel* lbInfoCaption = nullptr;
    QLabel* lbInfoActivity = nullptr;
    QLabel* lbInfoPeriod = nullptr;
    QLabel* lbInfoVehicle = nullptr;
    QLabel* lbInfoDistance = nullptr;
    QLabel* lbInfoPlace = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TStripData m_data;
    QString m_driverNo, m_driverName;
    std::vector<QRect> m_rects;
};
