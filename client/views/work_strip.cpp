/*
 * Draws a driver's activities over a period as coloured bars along a time axis, with tick marks
 * and dates, using geometry from wtd::TStripGeometry and wtd::StripMarks. PaintWorkStrip serves
 * both the TWorkStrip widget and RenderWorkStrip's off-screen image. When given a vector, it
 * records each activity's bar rectangle at that activity's index. TWorkStrip keeps these
 * rectangles from each paint, and a mouse release inside one fills the panInfo frame from
 * wtd::StripInfoOf and shows it. New data resets the rectangles, and both new data and a resize
 * hide the frame. BuildStripLegend builds a separate row of colour swatches and names.
 */
#include "views/work_strip.h"

#include "core/drivers.h"
#include "localtime.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

using namespace tarv;

namespace {

const QColor kBackground = drv::ColorFromValue(0x00DEFFFF); // pale yellow
const QColor kOutside = drv::ColorFromValue(0x00EBEBEB);    // light grey

} // namespace

void PaintWorkStrip(QPainter& p, QSize size, const TStripData& data, std::vector<QRect>* rects) {
    // Every activity starts with a null rectangle, so an activity that is not drawn can never be
    // hit by IndexAt.
    if (rects)
        rects->assign(data.activities.size(), QRect());
    const int w = size.width(), h = size.height();
    p.fillRect(QRect(0, 0, w, h), kBackground);
    // Without bounds there is no time axis, so only the background is drawn.
    if (!data.bounds)
        return;
    const wtd::TStripGeometry g{*data.bounds, w, h};
    if (!g.Drawable())
        return;
    if (data.highlight.IsSet()) {
        // Everything but the highlighted period in grey, so that it stands
        // out.
        const int from = std::clamp(g.X(UtcToLocal(data.highlight.from)), 0, w);
        const int to = std::clamp(g.X(UtcToLocal(data.highlight.to)), 0, w);
        p.fillRect(QRect(0, 0, from, h), kOutside);
        p.fillRect(QRect(to, 0, w - to, h), kOutside);
    }
    p.setPen(Qt::black);
    // The axis sits 34 px above the bottom and 10 px in from each side. Ticks hang 1 to 8 px below
    // it, with their text starting at h-25; dates start lower, at h-14, and every text starts 6 px
    // left of its mark.
    p.drawLine(10, h - 34, w - 10, h - 34);
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    const QFontMetrics fm(font);
    for (const wtd::TStripMark& m : wtd::StripMarks(g)) {
        if (m.date) {
            p.drawText(m.x - 6, h - 14 + fm.ascent(), m.text);
        } else {
            p.drawLine(m.x, h - 33, m.x, h - 26);
            p.drawText(m.x - 6, h - 25 + fm.ascent(), m.text);
        }
    }
    for (size_t i = 0; i < data.activities.size(); ++i) {
        const TTTWWorkingTimes& a = data.activities[i];
        // Bars stay inside the axis ends, between x 11 and w-11.
        const int x1 = std::max(g.X(UtcToLocal(a.FdtStartTime)), 11);
        const int x2 = std::min(g.X(UtcToLocal(wtd::ShownEnd(a, data.nowUtc))), w - 11);
        // An activity lying wholly left of the axis gets x1 = 11 but an x2 below 11, so it is
        // skipped and keeps its null rectangle.
        if (x2 < x1)
            continue;
        // At least one pixel: a short activity stays visible and clickable.
        const QRect bar(QPoint(x1, g.BarTop(a.FiWorkState)), QPoint(x2, g.BarBottom()));
        p.fillRect(bar, drv::ActivityColor(a.FiWorkState));
        if (rects)
            (*rects)[i] = bar;
    }
}

QImage RenderWorkStrip(const TStripData& data, QSize size) {
    // RGB32 has no alpha; PaintWorkStrip fills the whole size first, so no uninitialised pixel is
    // left.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    PaintWorkStrip(p, size, data);
    return image;
}

QWidget* BuildStripLegend(QWidget* parent) {
    auto* legend = new QWidget(parent);
    legend->setObjectName(QStringLiteral("panStripLegend"));
    auto* row = new QHBoxLayout(legend);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    const struct {
        QString text;
        QColor color;
    } entries[] = {{QStringLiteral("Pas de carte"), drv::ActivityColor(0)},
                   {QStringLiteral("Travail"), drv::ColorFromValue(0x00DC8C1C)},
                   {QStringLiteral("Conduite"), drv::ColorFromValue(0x008080FF)},
                   {QStringLiteral("Repos"), QColor(0, 255, 0)},
                   {QStringLiteral("Dispo"), QColor(255, 255, 0)}};
    for (const auto& e : entries) {
        auto* swatch = new QLabel(legend);
        swatch->setFixedSize(14, 14);
        // The colour goes through the style sheet as its "#rrggbb" name.
        swatch->setStyleSheet(
            QStringLiteral("background:%1; border:1px solid #808080;").arg(e.color.name()));
        row->addWidget(swatch);
        row->addWidget(new QLabel(e.text, legend));
        row->addSpacing(10);
    }
    row->addStretch(1);
    return legend;
}

TWorkStrip::TWorkStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pBox"));
    setMinimumHeight(110);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Cliquez sur une activité pour son détail"));

    panInfo = new QFrame(this);
    panInfo->setObjectName(QStringLiteral("panInfo"));
    panInfo->setFrameShape(QFrame::Box);
    panInfo->setAutoFillBackground(true);
    auto* grid = new QGridLayout(panInfo);
    grid->setContentsMargins(8, 4, 4, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    auto* title = new QLabel(QStringLiteral("Information"), panInfo);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* close = new QToolButton(panInfo);
    close->setObjectName(QStringLiteral("lbInfoClose"));
    close->setText(QStringLiteral("X"));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Fermer"));
    // Closing only hides the frame; the next click on a bar shows it again.
    connect(close, &QToolButton::clicked, panInfo, &QWidget::hide);
    lbInfoCaption = new QLabel(panInfo);
    lbInfoCaption->setFont(bold);
    grid->addWidget(title, 0, 0);
    grid->addWidget(lbInfoCaption, 0, 1);
    grid->addWidget(close, 0, 2, Qt::AlignRight);
    // Adds a caption in column 0 and a selectable value label spanning columns 1 and 2, and
    // returns the value label for ShowInfo to fill.
    const auto line = [&](int row, const QString& caption) {
        grid->addWidget(new QLabel(caption, panInfo), row, 0);
        auto* value = new QLabel(panInfo);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(value, row, 1, 1, 2);
        return value;
    };
    lbInfoActivity = line(1, QStringLiteral("Activité :"));
    lbInfoPeriod = line(2, QStringLiteral("Période :"));
    lbInfoVehicle = line(3, QStringLiteral("Véhicule :"));
    lbInfoDistance = line(4, QStringLiteral("Distance :"));
    lbInfoPlace = line(5, QStringLiteral("Lieu :"));
    panInfo->hide();
}

void TWorkStrip::SetData(TStripData data, const QString& driverNo, const QString& driverName) {
    m_data = std::move(data);
    m_driverNo = driverNo;
    m_driverName = driverName;
    // Null rectangles, sized to the new activities, so a click before the next paint finds no bar
    // rather than an old one.
    m_rects.assign(m_data.activities.size(), QRect());
    panInfo->hide();
    update();
}

int TWorkStrip::IndexAt(QPoint point) const {
    // The first rectangle containing the point wins, and -1 means no bar is there.
    for (size_t i = 0; i < m_rects.size(); ++i)
        if (!m_rects[i].isNull() && m_rects[i].contains(point))
            return int(i);
    return -1;
}

void TWorkStrip::ShowInfo(QPoint point, int index) {
    if (index < 0 || size_t(index) >= m_data.activities.size())
        return;
    const wtd::TStripInfo info =
        wtd::StripInfoOf(m_data.activities[size_t(index)], m_driverNo, m_driverName, m_data.nowUtc);
    lbInfoCaption->setText(info.caption);
    lbInfoActivity->setText(info.activity);
    lbInfoPeriod->setText(info.period);
    lbInfoVehicle->setText(info.vehicle);
    lbInfoDistance->setText(info.distance);
    lbInfoPlace->setText(info.place);
    panInfo->adjustSize();
    // Beside the point, moved back inside the strip when it would leave it.
    int x = point.x() + 5, y = point.y() + 5;
    // For example, in a strip 400 wide, a frame 150 wide clicked at x 300 would end at 455, so x
    // becomes 250.
    if (x + panInfo->width() > width())
        x = std::max(0, width() - panInfo->width());
    if (y + panInfo->height() > height())
        y = std::max(0, height() - panInfo->height());
    panInfo->move(x, y);
    panInfo->show();
    panInfo->raise();
}

void TWorkStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Each paint refreshes m_rects, which IndexAt reads.
    PaintWorkStrip(p, size(), m_data, &m_rects);
}

void TWorkStrip::mouseReleaseEvent(QMouseEvent* event) {
    // A release of any button inside a bar shows its detail.
    const int index = IndexAt(event->position().toPoint());
    if (index >= 0)
        ShowInfo(event->position().toPoint(), index);
    QWidget::mouseReleaseEvent(event);
}

void TWorkStrip::resizeEvent(QResizeEvent* event) {
    // The rectangles follow the next paint; none is valid until then.
    panInfo->hide();
    QWidget::resizeEvent(event);
}
