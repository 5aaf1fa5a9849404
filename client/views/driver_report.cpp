/*
 * Lays out a driver activity report and draws it on any paged device, and delivers it as a PDF
 * file or a print job. It also provides helpers for the report's pictures, file name and folder.
 * TReportLayout works in two passes. Its constructor measures fonts, sizes the event and anomaly
 * columns, pre-wraps anomaly texts and places every block as a TItem with a page and a y. Paint
 * then walks those items in page order and draws each footer with the final page count.
 * WriteDriverReportPdf and PrintDriverReport both go through PaintDriverReport, and each returns
 * an empty string on success or a message otherwise.
 */
#include "views/driver_report.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextLayout>

#include <algorithm>
#include <array>

// The built-in pictures live in the views library, a static library: its
// resources must be registered by name, outside any namespace.
static void InitReportResources() {
    // The static local's initializer runs once, so the resource is registered on the first call
    // only.
    static const bool done = [] {
        Q_INIT_RESOURCE(report);
        return true;
    }();
    (void)done;
}

namespace report {

namespace {

// ---------------------------------------------------------------- pictures

const QString kLogoFile = QStringLiteral("LOGO_RAPPORT.BMP");

// Pictures beside the program are the installation's own: any size, any
// format. Larger ones are reduced to what a printed page can show, so that
// a photograph as logo does not weigh on every report.
QImage ReadPicture(const QString& programDir, const QString& name, QSize maxSize) {
    // When the exact name is not a file, the name is used as a filter without QDir::CaseSensitive,
    // so it matches regardless of case, and the first match is taken.
    const QDir dir(programDir);
    QString path = dir.filePath(name);
    if (!QFileInfo(path).isFile()) {
        // Folders copied from Windows may change the letter case.
        const QStringList found = dir.entryList({name}, QDir::Files);
        if (found.isEmpty())
            return QImage();
        path = dir.filePath(found.first());
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true); // the extension says BMP, the content decides
    QImage image = reader.read();
    // Only pictures larger than maxSize are shrunk, keeping their proportions. With a maximum of
    // 1200 by 600, a 2400x600 logo becomes 1200x300. Smaller pictures are never enlarged here.
    if (!image.isNull() && (image.width() > maxSize.width() || image.height() > maxSize.height()))
        image = image.scaled(maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// ---------------------------------------------------------------- geometry

struct TFonts {
    QFont title, driver, text, textBold, section, table, tableBold, footer;
};

QFont MakeFont(double points, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    // Without shaping, Latin text keeps its letters: no "ffi" ligature
    // glyph, so a PDF reader finds and copies "insuffisant" as typed.
    f.setStyleHint(QFont::SansSerif, QFont::PreferNoShaping);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

TFonts MakeFonts() {
    TFonts f;
    f.title = MakeFont(14, true);
    f.driver = MakeFont(11, true);
    f.text = MakeFont(9, false);
    f.textBold = MakeFont(9, true);
    f.section = MakeFont(10, true);
    f.table = MakeFont(7.5, false);
    f.tableBold = MakeFont(7.5, true);
    f.footer = MakeFont(7.5, false);
    return f;
}

const QColor kInk(0x1F, 0x29, 0x33);
const QColor kMuted(0x5A, 0x65, 0x73);
const QColor kGrid(0xAE, 0xB6, 0xC1);
const QColor kHeaderFill(0xDC, 0xE3, 0xEB);
const QColor kAltFill(0xF3, 0xF5, 0xF8);
const QColor kBoxFill(0xF6, 0xF8, 0xFA);

// Each kind is one block type placed by Place and drawn by PaintItem. Each table has a title kind,
// a header kind and a row kind.
enum class TKind {
    Head,
    Strip,
    EventsTitle,
    EventsHeader,
    Event,
    AnomaliesTitle,
    AnomaliesHeader,
    Anomaly
};

// One block of the report placed on a page.
struct TItem {
    TKind kind;
    int index; // row of its table
    int page;
    // y and h are device units in painter coordinates, and y is measured within its own page.
    double y, h;
};

const QString kTitle = QStringLiteral("Rapport d'activité du conducteur");
const std::array<QString, 8> kEventHeads = {QString(),
                                            QStringLiteral("Début"),
                                            QStringLiteral("Fin"),
                                            QStringLiteral("Durée"),
                                            QStringLiteral("Activité"),
                                            QStringLiteral("Distance (km)"),
                                            QStringLiteral("Véhicule"),
                                            QStringLiteral("Lieu")};
const std::array<QString, 3> kAnomalyHeads = {QStringLiteral("Date/heure"), QStringLiteral("Type"),
                                              QStringLiteral("Description")};

// Index of the distance cell in EventCells and kEventHeads. That column is the only one
// right-aligned when painted.
constexpr size_t kDistanceColumn = 5;

std::array<QString, 8> EventCells(const TReportEvent& e) {
    // Cell 0 is empty text because that column shows the activity picture named by sImage.
    return {QString(), e.sDateDebut, e.sDateFin,     e.sDuree,
            e.sLabel,  e.sDistance,  e.sObjectName2, e.sLieu};
}

// A row that only carries a message ("no activity in this period") spans
// the whole table rather than being cut to one column.
bool IsMessageRow(const TReportEvent& e) {
    // An event with no dates, duration or picture is a message row. Its sLabel then fills the
    // whole row.
    return e.sDateDebut.isEmpty() && e.sDateFin.isEmpty() && e.sDuree.isEmpty() &&
           e.sImage.isEmpty();
}
bool IsMessageRow(const TReportAnomaly& a) {
    // An anomaly without date and type is a message row, and its sDescr is wrapped over the full
    // width.
    return a.sDate.isEmpty() && a.sType.isEmpty();
}

// Lines of `text` wrapped to `width`, at word boundaries where possible and
// anywhere in a word too long for a line.
QStringList WrapLines(const QString& text, const QFont& font, QPaintDevice* device, double width) {
    QStringList lines;
    if (text.isEmpty())
        return lines;
    // Each line is trimmed, so the spaces at a wrap point are dropped. An empty text returns no
    // lines, which PaintLines then draws as nothing.
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// The whole report placed on pages before anything is drawn: the painting
// pass then knows the page count for the footers.
class TReportLayout {
public:
    TReportLayout(QPagedPaintDevice& device, const TReportData& data, const TReportImages& images)
        : m_device(device), m_data(data), m_images(images), m_fonts(MakeFonts()) {
        const QPageLayout page = device.pageLayout();
        const int dpi = device.logicalDpiY();
        // Device units per millimetre, taken from the vertical dpi. At 1200 dpi, m_mm is about
        // 47.24.
        m_mm = dpi / 25.4;
        // Painter coordinates start at the device's printable area; the
        // report keeps its own margins from the paper's edge.
        const QRectF full = page.fullRectPixels(dpi);
        const QRectF paint = page.paintRectPixels(dpi);
        const double margin = 15 * m_mm;
        // Margins of 15 mm from the paper's edge are clipped to the printable area, then moved
        // into painter coordinates. On full-page A4, the content is the page less 15 mm on each
        // side, which gives 180 by 267 mm.
        QRectF content = full.adjusted(margin, margin, -margin, -margin).intersected(paint);
        content.translate(-paint.topLeft());
        if (content.width() < 60 * m_mm || content.height() < 60 * m_mm)
            content = QRectF(0, 0, device.width(), device.height()); // odd paper: use it all
        m_content = content;
        m_footerH = 7 * m_mm;
        // The body stops 2 mm above the 7 mm footer band, so tables never reach the footer.
        m_bodyBottom = m_content.bottom() - m_footerH - 2 * m_mm;

        const QFontMetricsF table(m_fonts.table, &device);
        m_pad = 1.2 * m_mm;
        // Rows are 5 mm high, or the font height plus 1.6 mm when that is taller.
        m_rowH = std::max(5 * m_mm, table.height() + 1.6 * m_mm);
        m_lineH = table.lineSpacing();
        ComputeEventColumns();
        ComputeAnomalyColumns();
        // The order matters because Place reads the anomaly row heights that ComputeAnomalyColumns
        // stores.
        Place();
    }

    const std::vector<TItem>& Items() const { return m_items; }
    int Pages() const { return m_pages; }

    void Paint(QPainter& p) const {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Items are stored in placement order, so their pages never decrease and a single forward
        // walk covers them all. newPage is called only between pages, which keeps the device's
        // first page in use.
        size_t next = 0;
        for (int page = 0; page < m_pages; ++page) {
            if (page > 0)
                m_device.newPage();
            for (; next < m_items.size() && m_items[next].page == page; ++next)
                PaintItem(p, m_items[next]);
            PaintFooter(p, page);
        }
    }

private:
    // Columns as wide as their widest text, within limits; the place takes
    // the rest of the width, long places are elided.
    void ComputeEventColumns() {
        const QFontMetricsF cell(m_fonts.table, &m_device);
        const QFontMetricsF head(m_fonts.tableBold, &m_device);
        // Caps in millimetres for columns 1 to 6. Column 0 is fixed at 6 mm and column 7 gets the
        // remainder, so their zeros are never read.
        const std::array<double, 8> caps = {0, 32, 32, 18, 34, 22, 32, 0};
        m_evtCols.fill(0);
        m_evtCols[0] = 6 * m_mm;
        // These loops skip the picture column and the place column. Only columns 1 to 6 are
        // measured, on headers and then on every non-message event.
        for (size_t c = 1; c + 1 < kEventHeads.size(); ++c)
            m_evtCols[c] = head.horizontalAdvance(kEventHeads[c]);
        for (const TReportEvent& e : m_data.events) {
            if (IsMessageRow(e))
                continue;
            const std::array<QString, 8> cells = EventCells(e);
            for (size_t c = 1; c + 1 < cells.size(); ++c)
                m_evtCols[c] = std::max(m_evtCols[c], cell.horizontalAdvance(cells[c]));
        }
        double used = m_evtCols[0];
        for (size_t c = 1; c + 1 < m_evtCols.size(); ++c) {
            // A column is never narrower than its header.
            const double cap = std::max(caps[c] * m_mm, head.horizontalAdvance(kEventHeads[c]));
            // Each column is capped and then widened by both paddings plus 0.5 mm. For example, a
            // widest date of 20 mm under a 32 mm cap gives 20 + 2.4 + 0.5 = 22.9 mm.
            m_evtCols[c] = std::min(m_evtCols[c], cap) + 2 * m_pad + 0.5 * m_mm;
            used += m_evtCols[c];
        }
        const double minPlace = 40 * m_mm;
        // When less than 40 mm would remain for the place, columns 1 to 6 are scaled together so
        // that exactly 40 mm remain. For example, with 180 mm of content and 160 mm used including
        // 6 mm for pictures, the scale is (180 − 40 − 6) / 154 ≈ 0.87.
        if (m_content.width() - used < minPlace) {
            const double scale =
                (m_content.width() - minPlace - m_evtCols[0]) / std::max(1.0, used - m_evtCols[0]);
            used = m_evtCols[0];
            for (size_t c = 1; c + 1 < m_evtCols.size(); ++c)
                used += (m_evtCols[c] *= scale);
        }
        // The place column takes whatever width is left, so the row always spans the content
        // exactly.
        m_evtCols.back() = m_content.width() - used;
    }

    void ComputeAnomalyColumns() {
        const QFontMetricsF cell(m_fonts.table, &m_device);
        const QFontMetricsF head(m_fonts.tableBold, &m_device);
        m_anoCols[0] = head.horizontalAdvance(kAnomalyHeads[0]);
        m_anoCols[1] = head.horizontalAdvance(kAnomalyHeads[1]);
        for (const TReportAnomaly& a : m_data.anomalies) {
            m_anoCols[0] = std::max(m_anoCols[0], cell.horizontalAdvance(a.sDate));
            m_anoCols[1] = std::max(m_anoCols[1], cell.horizontalAdvance(a.sType));
        }
        // The date and type columns are capped at 34 and 50 mm including padding, and the
        // description takes the rest.
        m_anoCols[0] = std::min(m_anoCols[0] + 2 * m_pad + 0.5 * m_mm, 34 * m_mm);
        m_anoCols[1] = std::min(m_anoCols[1] + 2 * m_pad + 0.5 * m_mm, 50 * m_mm);
        m_anoCols[2] = m_content.width() - m_anoCols[0] - m_anoCols[1];
        m_anoLines.clear();
        for (const TReportAnomaly& a : m_data.anomalies) {
            TAnomalyLines lines;
            if (IsMessageRow(a)) {
                lines.descr =
                    WrapLines(a.sDescr, m_fonts.table, &m_device, m_content.width() - 2 * m_pad);
            } else {
                lines.type = WrapLines(a.sType, m_fonts.table, &m_device, m_anoCols[1] - 2 * m_pad);
                lines.descr =
                    WrapLines(a.sDescr, m_fonts.table, &m_device, m_anoCols[2] - 2 * m_pad);
            }
            // The row is as tall as its longest wrapped column, counting at least one line, and
            // never shorter than m_rowH. For example, 3 description lines at 3.5 mm spacing give
            // 10.5 + 1.6 = 12.1 mm.
            const qsizetype n = std::max<qsizetype>({1, lines.type.size(), lines.descr.size()});
            lines.height = std::max(m_rowH, n * m_lineH + 1.6 * m_mm);
            m_anoLines.push_back(std::move(lines));
        }
    }

    // 22 mm for the logo and heading lines, then the totals box, then 4 mm of space. PaintHead
    // draws the box at y + 22 mm, so the two must change together.
    double HeadHeight() const { return 22 * m_mm + TotalsHeight() + 4 * m_mm; }
    double TotalsHeight() const {
        // Five rows at 1.35 line spacing plus 3 mm. The ten totals are drawn as two columns of
        // five.
        return 5 * QFontMetricsF(m_fonts.text, &m_device).lineSpacing() * 1.35 + 3 * m_mm;
    }
    double StripHeight() const {
        // A missing strip takes no space and gets no item. Otherwise it is scaled to the content
        // width, keeping its proportions.
        if (m_images.strip.isNull() || m_images.strip.width() <= 0)
            return 0;
        return m_content.width() * m_images.strip.height() / m_images.strip.width();
    }
    double SectionHeight() const {
        return QFontMetricsF(m_fonts.section, &m_device).height() + 3 * m_mm;
    }

    void NewPage() {
        ++m_page;
        m_y = m_content.top();
    }
    void Put(TKind kind, int index, double h) {
        m_items.push_back({kind, index, m_page, m_y, h});
        m_y += h;
    }
    // Rows of a table, its header repeated on each page it runs over. The
    // section title stays with the header and the first row.
    void PlaceTable(TKind title, TKind header, TKind row, const std::vector<double>& heights) {
        // Each table starts 3 mm lower. When its title, header and first row do not fit together,
        // it moves to a new page, unless the page is still empty and moving would only leave it
        // blank.
        m_y += 3 * m_mm;
        const double first = heights.empty() ? 0 : heights.front();
        if (m_y + SectionHeight() + m_rowH + first > m_bodyBottom && m_y > m_content.top())
            NewPage();
        Put(title, 0, SectionHeight());
        Put(header, 0, m_rowH);
        for (size_t i = 0; i < heights.size(); ++i) {
            // A row that does not fit starts a new page, with the header repeated first. The
            // second test keeps a row taller than a page from producing a page that holds nothing
            // but a header.
            if (m_y + heights[i] > m_bodyBottom && m_y > m_content.top() + m_rowH) {
                NewPage();
                Put(header, 0, m_rowH);
            }
            Put(row, int(i), heights[i]);
        }
    }
    void Place() {
        m_y = m_content.top();
        Put(TKind::Head, 0, HeadHeight());
        if (const double h = StripHeight(); h > 0)
            Put(TKind::Strip, 0, h + 1 * m_mm);
        // Event rows all get the same height, because their texts are elided rather than wrapped.
        PlaceTable(TKind::EventsTitle, TKind::EventsHeader, TKind::Event,
                   std::vector<double>(m_data.events.size(), m_rowH));
        std::vector<double> heights;
        for (const TAnomalyLines& l : m_anoLines)
            heights.push_back(l.height);
        PlaceTable(TKind::AnomaliesTitle, TKind::AnomaliesHeader, TKind::Anomaly, heights);
        // m_page counts from 0, so the last index plus one is the total the footers print.
        m_pages = m_page + 1;
    }

    // ------------------------------------------------------------ painting

    void PaintItem(QPainter& p, const TItem& item) const {
        switch (item.kind) {
        case TKind::Head:
            PaintHead(p, item.y);
            break;
        case TKind::Strip:
            p.drawImage(QRectF(m_content.left(), item.y, m_content.width(), StripHeight()),
                        m_images.strip);
            break;
        case TKind::EventsTitle:
            PaintSection(p, item.y, QStringLiteral("Activités"));
            break;
        case TKind::AnomaliesTitle:
            PaintSection(p, item.y, QStringLiteral("Anomalies"));
            break;
        case TKind::EventsHeader:
            PaintHeader(p, item.y, m_evtCols.data(), kEventHeads.data(), kEventHeads.size());
            break;
        case TKind::AnomaliesHeader:
            PaintHeader(p, item.y, m_anoCols.data(), kAnomalyHeads.data(), kAnomalyHeads.size());
            break;
        case TKind::Event:
            PaintEvent(p, item);
            break;
        case TKind::Anomaly:
            PaintAnomaly(p, item);
            break;
        }
    }

    QPen GridPen() const { return QPen(kGrid, 0.15 * m_mm); }

    void PaintHead(QPainter& p, double y) const {
        const QRectF logoBox(m_content.left(), y, 55 * m_mm, 20 * m_mm);
        if (!m_images.logo.isNull()) {
            // The logo is fitted into 55 by 20 mm, keeping its proportions, so a small one is
            // enlarged to fill the box.
            QSizeF size = QSizeF(m_images.logo.size()).scaled(logoBox.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(logoBox.topLeft(), size), m_images.logo);
        }
        const TReportHeader& h = m_data.header;
        const double x = logoBox.right() + 6 * m_mm;
        const double w = m_content.right() - x;
        p.setPen(kInk);
        double ty = y;
        // Each heading line is elided to the width right of the logo and moves down 1.25 line
        // spacings.
        auto line = [&](const QFont& font, const QString& text, const QColor& color) {
            const QFontMetricsF fm(font, &m_device);
            p.setFont(font);
            p.setPen(color);
            p.drawText(QRectF(x, ty, w, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       fm.elidedText(text, Qt::ElideRight, w));
            ty += fm.lineSpacing() * 1.25;
        };
        line(m_fonts.title, kTitle, kInk);
        QString driver = h.sObjectName;
        if (!h.sObjectName2.isEmpty())
            driver += QStringLiteral(" — ") + h.sObjectName2;
        line(m_fonts.driver, driver, kInk);
        line(m_fonts.text, QStringLiteral("Du %1 au %2").arg(h.sDateDebut, h.sDateFin), kMuted);

        // Totals: two columns of caption and value.
        const QRectF box(m_content.left(), y + 22 * m_mm, m_content.width(), TotalsHeight());
        p.setPen(GridPen());
        p.setBrush(kBoxFill);
        p.drawRect(box);
        p.setBrush(Qt::NoBrush);
        const std::array<std::pair<QString, QString>, 10> totals = {{
            {QStringLiteral("Conduite :"), h.sTpsConduite},
            {QStringLiteral("Travail :"), h.sTpsTravail},
            {QStringLiteral("Dispo :"), h.sTpsDispo},
            {QStringLiteral("Repos :"), h.sTpsRepos},
            {QStringLiteral("TC/TS :"), h.sTCTS},
            {QStringLiteral("Tps service :"), h.sTpsService},
            {QStringLiteral("Tps service nuit :"), h.sTpsServiceNuit},
            {QStringLiteral("Prise service :"), h.sTpsDebutService},
            {QStringLiteral("Fin service :"), h.sTpsFinService},
            {QStringLiteral("Amplitude :"), h.sAmplitudeService},
        }};
        const double rowH = QFontMetricsF(m_fonts.text, &m_device).lineSpacing() * 1.35;
        const double colW = box.width() / 2;
        const double captionW = 34 * m_mm;
        for (size_t i = 0; i < totals.size(); ++i) {
            // i / 5 picks the column and i % 5 the row. Item 7 ("Prise service") therefore lands
            // in the right column, third row.
            const double cx = box.left() + 4 * m_mm + (i / 5) * colW;
            const double cy = box.top() + 1.5 * m_mm + (i % 5) * rowH;
            p.setFont(m_fonts.text);
            p.setPen(kMuted);
            p.drawText(QRectF(cx, cy, captionW, rowH), Qt::AlignLeft | Qt::AlignVCenter,
                       totals[i].first);
            p.setFont(m_fonts.textBold);
            p.setPen(kInk);
            p.drawText(QRectF(cx + captionW, cy, colW - captionW - 6 * m_mm, rowH),
                       Qt::AlignLeft | Qt::AlignVCenter, totals[i].second);
        }
    }

    void PaintSection(QPainter& p, double y, const QString& title) const {
        p.setFont(m_fonts.section);
        p.setPen(kInk);
        const double h = QFontMetricsF(m_fonts.section, &m_device).height();
        p.drawText(QRectF(m_content.left(), y + 1 * m_mm, m_content.width(), h),
                   Qt::AlignLeft | Qt::AlignVCenter, title);
    }

    void PaintHeader(QPainter& p, double y, const double* widths, const QString* heads,
                     size_t n) const {
        const QRectF row(m_content.left(), y, m_content.width(), m_rowH);
        p.setPen(Qt::NoPen);
        // The whole header band is filled first, then each cell is drawn with elided text and its
        // own border. Column 0's heading is empty.
        p.fillRect(row, kHeaderFill);
        p.setFont(m_fonts.tableBold);
        double x = row.left();
        for (size_t c = 0; c < n; ++c) {
            const QRectF cell(x, y, widths[c], m_rowH);
            p.setPen(kInk);
            p.drawText(cell.adjusted(m_pad, 0, -m_pad, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(m_fonts.tableBold, &m_device)
                           .elidedText(heads[c], Qt::ElideRight, widths[c] - 2 * m_pad));
            p.setPen(GridPen());
            p.drawRect(cell);
            x += widths[c];
        }
    }

    void PaintRowBack(QPainter& p, const QRectF& row, int index) const {
        // Odd rows get the alternate fill. Row numbering restarts for each table but not for each
        // page.
        if (index % 2 == 1)
            p.fillRect(row, kAltFill);
    }

    void PaintEvent(QPainter& p, const TItem& item) const {
        const TReportEvent& e = m_data.events[size_t(item.index)];
        const QRectF row(m_content.left(), item.y, m_content.width(), item.h);
        PaintRowBack(p, row, item.index);
        p.setFont(m_fonts.table);
        const QFontMetricsF fm(m_fonts.table, &m_device);
        if (IsMessageRow(e)) {
            p.setPen(kInk);
            p.drawText(row.adjusted(m_pad, 0, -m_pad, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       fm.elidedText(e.sLabel, Qt::ElideRight, row.width() - 2 * m_pad));
            p.setPen(GridPen());
            p.drawRect(row);
            return;
        }
        const std::array<QString, 8> cells = EventCells(e);
        double x = row.left();
        for (size_t c = 0; c < cells.size(); ++c) {
            const QRectF cell(x, row.top(), m_evtCols[c], row.height());
            if (c == 0) {
                // A picture name with no entry falls back to the kImageUnknown picture. An empty
                // name draws nothing.
                QImage picture = m_images.activities.value(e.sImage);
                if (picture.isNull() && !e.sImage.isEmpty())
                    picture = m_images.activities.value(kImageUnknown);
                if (!picture.isNull()) {
                    // The picture is a 3.6 mm square, smaller in rows under 4.6 mm high, and
                    // centred in the cell.
                    const double side = std::min(3.6 * m_mm, row.height() - 1 * m_mm);
                    p.drawImage(QRectF(cell.center().x() - side / 2, cell.center().y() - side / 2,
                                       side, side),
                                picture);
                }
            } else {
                // Distances are numbers: right-aligned, digits under digits.
                const Qt::Alignment align =
                    (c == kDistanceColumn ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                p.setPen(kInk);
                p.drawText(cell.adjusted(m_pad, 0, -m_pad, 0), align,
                           fm.elidedText(cells[c], Qt::ElideRight, cell.width() - 2 * m_pad));
            }
            p.setPen(GridPen());
            p.drawRect(cell);
            x += cell.width();
        }
    }

    void PaintLines(QPainter& p, const QRectF& cell, const QStringList& lines) const {
        double y = cell.top() + 0.8 * m_mm;
        // A single line, or none, is centred vertically. Several lines start 0.8 mm below the
        // cell's top.
        if (lines.size() <= 1)
            y = cell.top() + (cell.height() - m_lineH) / 2;
        for (const QString& line : lines) {
            p.drawText(QRectF(cell.left() + m_pad, y, cell.width() - 2 * m_pad, m_lineH),
                       Qt::AlignLeft | Qt::AlignVCenter, line);
            y += m_lineH;
        }
    }

    void PaintAnomaly(QPainter& p, const TItem& item) const {
        const TReportAnomaly& a = m_data.anomalies[size_t(item.index)];
        const TAnomalyLines& lines = m_anoLines[size_t(item.index)];
        const QRectF row(m_content.left(), item.y, m_content.width(), item.h);
        PaintRowBack(p, row, item.index);
        p.setFont(m_fonts.table);
        p.setPen(kInk);
        if (IsMessageRow(a)) {
            PaintLines(p, row, lines.descr);
            p.setPen(GridPen());
            p.drawRect(row);
            return;
        }
        const QFontMetricsF fm(m_fonts.table, &m_device);
        const QRectF date(row.left(), row.top(), m_anoCols[0], row.height());
        const QRectF type(date.right(), row.top(), m_anoCols[1], row.height());
        const QRectF descr(type.right(), row.top(), m_anoCols[2], row.height());
        // The date is never wrapped; it is elided to a single line.
        PaintLines(p, date, {fm.elidedText(a.sDate, Qt::ElideRight, date.width() - 2 * m_pad)});
        PaintLines(p, type, lines.type);
        PaintLines(p, descr, lines.descr);
        p.setPen(GridPen());
        for (const QRectF& cell : {date, type, descr})
            p.drawRect(cell);
    }

    void PaintFooter(QPainter& p, int page) const {
        // The footer fills the 7 mm band at the bottom of the content, with the edition date on
        // the left and "Page n / total" on the right. page is 0-based.
        const double top = m_content.bottom() - m_footerH;
        p.setPen(GridPen());
        p.drawLine(QPointF(m_content.left(), top), QPointF(m_content.right(), top));
        p.setFont(m_fonts.footer);
        p.setPen(kMuted);
        const QRectF area(m_content.left(), top + 1 * m_mm, m_content.width(), m_footerH - m_mm);
        p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Édité le ") + m_data.header.sEditionDate);
        p.drawText(area, Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Page %1 / %2").arg(page + 1).arg(m_pages));
    }

    // One entry per anomaly, in the same order and indexed by TItem::index. height is the row
    // height that Place uses.
    struct TAnomalyLines {
        QStringList type, descr;
        double height = 0;
    };

    // These are references, so the layout must not outlive the device, data and images it was
    // built from. PaintDriverReport keeps it on its stack.
    QPagedPaintDevice& m_device;
    const TReportData& m_data;
    const TReportImages& m_images;
    TFonts m_fonts;
    double m_mm = 1;
    QRectF m_content;
    double m_footerH = 0, m_bodyBottom = 0, m_pad = 0, m_rowH = 0, m_lineH = 0;
    std::array<double, 8> m_evtCols{};
    std::array<double, 3> m_anoCols{};
    std::vector<TAnomalyLines> m_anoLines;
    std::vector<TItem> m_items;
    int m_page = 0, m_pages = 1;
    double m_y = 0;
};

// Characters a file name must not hold on any system the reports may be
// copied to.
bool IsUnsafe(QChar c) {
    switch (c.unicode()) {
    case u'/':
    case u'\\':
    case u':':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
        return true;
    default:
        break;
    }
    // Control characters, and the invisible formatting ones (a right-to-left
    // override makes a name read differently from what it is).
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
}

} // namespace

TReportImages LoadReportImages(const QString& programDir, const QImage& strip) {
    InitReportResources();
    // The strip comes from the caller. The logo and activity pictures are read from beside the
    // program first, with built-in ones as the fallback.
    TReportImages images;
    images.strip = strip;
    // Logos are capped at 1200 by 600 pixels and activity pictures at 64 by 64.
    images.logo = ReadPicture(programDir, kLogoFile, QSize(1200, 600));
    if (images.logo.isNull())
        images.logo = QImage(QStringLiteral(":/report/logo.png"));
    const std::array<std::pair<QString, QString>, 5> activities = {{
        {kImageWork, QStringLiteral(":/report/work.png")},
        {kImageDriving, QStringLiteral(":/report/driving.png")},
        {kImageRest, QStringLiteral(":/report/rest.png")},
        {kImageAvailable, QStringLiteral(":/report/available.png")},
        {kImageUnknown, QStringLiteral(":/report/unknown.png")},
    }};
    for (const auto& [name, builtIn] : activities) {
        QImage image = ReadPicture(programDir, name, QSize(64, 64));
        // Every activity name, kImageUnknown included, gets an entry. An installation picture that
        // cannot be read falls back to the built-in one.
        images.activities.insert(name, image.isNull() ? QImage(builtIn) : image);
    }
    return images;
}

void PaintDriverReport(QPainter& p, QPagedPaintDevice& device, const TReportData& data,
                       const TReportImages& images) {
    const TReportLayout layout(device, data, images);
    // save and restore return the caller's painter to its state, despite the fonts, pens and hints
    // set while drawing.
    p.save();
    layout.Paint(p);
    p.restore();
}

QString WriteDriverReportPdf(const QString& path, const TReportData& data,
                             const TReportImages& images) {
    // QSaveFile writes to a temporary file, so the target appears only at commit. Any earlier file
    // of the same name is left untouched when something fails.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Impossible de créer le rapport « %1 » : %2")
            .arg(QDir::toNativeSeparators(path), file.errorString());
    {
        // The inner block ends the painter and destroys the writer before the file is committed.
        QPdfWriter writer(&file);
        // At 1200 dpi one millimetre is about 47 units. The page is A4 portrait with no margins,
        // and the report draws its own 15 mm.
        writer.setResolution(1200);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setTitle(kTitle + QStringLiteral(" — ") + data.header.sObjectName);
        writer.setCreator(QStringLiteral("Tarvelinaro"));
        QPainter p;
        if (!p.begin(&writer)) {
            // After cancelWriting the temporary file is discarded and the target is not created.
            file.cancelWriting();
            return QStringLiteral("Impossible d'écrire le rapport « %1 ».")
                .arg(QDir::toNativeSeparators(path));
        }
        PaintDriverReport(p, writer, data, images);
        p.end();
    }
    if (!file.commit())
        return QStringLiteral("Impossible d'enregistrer le rapport « %1 » : %2")
            .arg(QDir::toNativeSeparators(path), file.errorString());
    return QString();
}

QString PrintDriverReport(QPrinter& printer, const TReportData& data, const TReportImages& images) {
    // The report draws its own margins from the paper's edge.
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    // A document name set by the caller is kept.
    if (printer.docName().isEmpty())
        printer.setDocName(kTitle + QStringLiteral(" — ") + data.header.sObjectName);
    QPainter p;
    if (!p.begin(&printer))
        return QStringLiteral("Impossible d'imprimer le rapport : l'imprimante « %1 » n'est pas "
                              "disponible.")
            .arg(printer.outputFileName().isEmpty() ? printer.printerName()
                                                    : printer.outputFileName());
    PaintDriverReport(p, printer, data, images);
    // A failed end and a printer left in error state both count as failure. An empty string means
    // the report was printed.
    if (!p.end() || printer.printerState() == QPrinter::Error)
        return QStringLiteral("L'impression du rapport a échoué.");
    return QString();
}

QString ReportPdfFileName(const QString& driverNo, const QString& name1, const QDateTime& now,
                          int reportId) {
    // The driver's texts come from outside; a name stays well under the
    // file systems' 255 bytes whatever they hold.
    constexpr int kMaxDriverPart = 120;
    // The name is the driver part, then _yyMMdd_HHmmss_, the report id and .pdf.
    QString name = driverNo + QLatin1Char('_') + name1;
    // The driver part is cut to 120 UTF-16 units. When the 120th is a high surrogate, the cut is
    // at 119 so no half pair remains.
    if (name.size() > kMaxDriverPart)
        name.truncate(name.at(kMaxDriverPart - 1).isHighSurrogate() ? kMaxDriverPart - 1
                                                                    : kMaxDriverPart);
    name += now.toString(QStringLiteral("_yyMMdd_HHmmss_")) + QString::number(reportId) +
            QStringLiteral(".pdf");
    // Each unsafe character, slashes included, becomes an underscore, so the name cannot point
    // into another folder.
    for (QChar& c : name) {
        if (IsUnsafe(c))
            c = u'_';
    }
    // Each ".." becomes a single "_", repeated until none remain. For example, "..." turns into
    // "_." and then stops.
    while (name.contains(QLatin1String("..")))
        name.replace(QLatin1String(".."), QStringLiteral("_"));
    // A leading dot, which hides a file on Unix-like systems, gets an underscore before it.
    if (name.startsWith(u'.'))
        name.prepend(u'_');
    return name;
}

QString ReportFolder(const QString& programDir) {
    QString folder = programDir;
    // A separator is added unless the path already ends with one. An empty programDir gives the
    // relative folder "Rapports/".
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(QDir::separator()))
        folder += u'/';
    folder += QStringLiteral("Rapports/");
    QDir().mkpath(folder); // a failure shows when the report is written there
    return folder;
}

} // namespace report
