#include "views/ruler.h"

#include "core/letter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

// A marker is a small triangle; its half width enters the ruler's formulas
// (4 px: a marker placed from an indent and released where it stands gives
// the indent back).
constexpr int kMarkerWidth = 9;
constexpr int kHalfWidth = kMarkerWidth / 2;
constexpr int kMarkerHeight = 8;
// The text's left edge in the editor, and so the ruler's origin.
constexpr int kTextLeft = 6;
constexpr double kTabStopPixels = letter::kTabStopPoints * letter::ruler::kPixelsPerPoint;

} // namespace

// One draggable marker: pressing centres it on the mouse, moving drags it
// along the ruler, releasing hands it back to the ruler.
class TRulerMarker : public QWidget {
public:
    TRulerMarker(TEditorRuler* ruler, const char* name, bool pointsDown, const QString& tip)
        : QWidget(ruler), m_ruler(ruler), m_down(pointsDown) {
        setObjectName(QString::fromLatin1(name));
        setFixedSize(kMarkerWidth, kMarkerHeight);
        setStatusTip(tip);
        setToolTip(tip);
        setCursor(Qt::SizeHorCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const qreal w = width(), h = height();
        if (m_down) {
            path.moveTo(0.5, 0.5);
            path.lineTo(w - 0.5, 0.5);
            path.lineTo(w / 2, h - 0.5);
        } else {
            path.moveTo(w / 2, 0.5);
            path.lineTo(w - 0.5, h - 0.5);
            path.lineTo(0.5, h - 0.5);
        }
        path.closeSubpath();
        p.setPen(palette().color(QPalette::WindowText));
        p.setBrush(palette().color(isEnabled() ? QPalette::WindowText : QPalette::Mid));
        p.drawPath(path);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        m_pressedAt = x();
        Follow(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (e->buttons() & Qt::LeftButton)
            Follow(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        Follow(e);
        // A click that leaves the marker where it stood changes nothing: read
        // back from a position between two pixels, the indent could lose a
        // point.
        if (x() == m_pressedAt) {
            m_ruler->PlaceMarkers();
            return;
        }
        m_ruler->MarkerReleased(this);
    }

private:
    // Centres the marker on the mouse, kept on the ruler.
    void Follow(QMouseEvent* e) {
        const int left = x() + qRound(e->position().x()) - kHalfWidth;
        move(qBound(0, left, qMax(0, m_ruler->width() - width())), y());
    }

    TEditorRuler* m_ruler;
    bool m_down;
    int m_pressedAt = 0;
};

TEditorRuler::TEditorRuler(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Ruler"));
    setStatusTip(QStringLiteral("Règle : faites glisser les marques pour changer les retraits"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_first = new TRulerMarker(this, "FirstInd", true, QStringLiteral("Retrait de première ligne"));
    m_left = new TRulerMarker(this, "LeftInd", false, QStringLiteral("Retrait gauche"));
    m_right = new TRulerMarker(this, "RightInd", false, QStringLiteral("Retrait droit"));
    setFixedHeight(sizeHint().height());
    PlaceMarkers();
}

QWidget* TEditorRuler::FirstInd() const {
    return m_first;
}
QWidget* TEditorRuler::LeftInd() const {
    return m_left;
}
QWidget* TEditorRuler::RightInd() const {
    return m_right;
}

QSize TEditorRuler::sizeHint() const {
    return {400, 2 * kMarkerHeight + fontMetrics().height() + 2};
}

void TEditorRuler::SetIndents(const TRulerIndents& indents) {
    m_indents = indents;
    PlaceMarkers();
}

void TEditorRuler::PlaceMarkers() {
    using namespace letter::ruler;
    const int bottom = height() - kMarkerHeight;
    m_first->move(FirstMarkerLeft(m_indents.first), 0);
    m_left->move(LeftMarkerLeft(m_indents.left, m_indents.first), bottom);
    m_right->move(RightMarkerLeft(m_indents.right, width()), bottom);
}

void TEditorRuler::MarkerReleased(TRulerMarker* marker) {
    using namespace letter::ruler;
    TRulerIndents in = m_indents;
    TIndentMarker which = TIndentMarker::Right;
    if (marker == m_first) {
        which = TIndentMarker::First;
        // The other lines keep their place: their indent is read again
        // relative to the new first line.
        in.first = qMax(0, FirstIndentAt(m_first->x(), kHalfWidth));
        in.left = LeftIndentAt(m_left->x(), kHalfWidth, in.first);
    } else if (marker == m_left) {
        which = TIndentMarker::Left;
        in.left = LeftIndentAt(m_left->x(), kHalfWidth, in.first);
    } else {
        in.right = qMax(0, RightIndentAt(m_right->x(), kHalfWidth, width()));
    }
    // No line starts left of the text's edge.
    in.left = qMax(in.left, -in.first);
    m_indents = in;
    PlaceMarkers();
    emit IndentsChanged(in, which);
}

void TEditorRuler::resizeEvent(QResizeEvent*) {
    PlaceMarkers();
}

void TEditorRuler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, height() - 1, width(), height() - 1);
    // The caption laid out with the editor's tab distance from the text's
    // left edge; each "|" is centred on its tab stop.
    QTextLayout layout(letter::ruler::Caption(), font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(kTabStopPixels);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    const qreal bar = fontMetrics().horizontalAdvance(QLatin1Char('|'));
    p.setPen(palette().color(QPalette::WindowText));
    layout.draw(&p, QPointF(kTextLeft - bar / 2, (height() - line.height()) / 2));
}
