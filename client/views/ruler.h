#pragma once

// The letter editor's ruler: a mark on every default tab stop and three
// indent markers of the caret's paragraph (first line, other lines, right),
// each dragged with the mouse. The geometry is letter::ruler's; this widget
// only places the markers and reports a released one as indents in points.

#include <QWidget>

class TRulerMarker;

// Indents of a paragraph in points, as the ruler shows them: `first` is the
// first line's indent from the text's left edge, `left` that of the other
// lines relative to the first line, `right` the right indent.
struct TRulerIndents {
    int first = 0;
    int left = 0;
    int right = 0;
    bool operator==(const TRulerIndents&) const = default;
};

// The marker a drag moved.
enum class TIndentMarker { First, Left, Right };

class TEditorRuler : public QWidget {
    Q_OBJECT
public:
    explicit TEditorRuler(QWidget* parent = nullptr);

    // Places the markers for a paragraph's indents.
    void SetIndents(const TRulerIndents& indents);
    TRulerIndents Indents() const { return m_indents; }

    // The markers, named FirstInd, LeftInd and RightInd.
    QWidget* FirstInd() const;
    QWidget* LeftInd() const;
    QWidget* RightInd() const;

    QSize sizeHint() const override;

signals:
    // A marker was released: the paragraph's new indents, and the marker
    // (the right one changes the right indent only).
    void IndentsChanged(const TRulerIndents& indents, TIndentMarker marker);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TRulerMarker;
    void MarkerReleased(TRulerMarker* marker);
    void PlaceMarkers();

    TRulerMarker* m_first = nullptr;
    TRulerMarker* m_left = nullptr;
    TRulerMarker* m_right = nullptr;
    TRulerIndents m_indents;
};
