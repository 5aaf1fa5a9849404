/*
 * Builds and drives one drop-down filter of a tab: a caption label and arrow button for the tab's
 * bar, and a frame floating over the page with a count header, a multi-selection list and three
 * link labels. SetItems copies the entries and refills the list. The user's selection flows back
 * into m_items through ReadSelection, then ShowTexts rewrites the count and the caption from
 * m_items through the owner's label function. The caption (through the event filter) and the
 * button toggle the frame, and hiding it emits closed.
 */
#include "views/filter_panel.h"

#include "core/lang.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The href is only a placeholder: clicks arrive as linkActivated. The text is HTML-escaped so any
// markup characters in it show as written.
QLabel* Link(const QString& text, const QString& name, QWidget* parent) {
    auto* l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), parent);
    l->setObjectName(name);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return l;
}
} // namespace

TFilterPanel::TFilterPanel(const QString& name, QWidget* page,
                           std::function<QString(const QList<infr::TFilterItem>&)> label)
    : QObject(page), m_page(page), m_label(std::move(label)) {
    m_field = new QWidget(page);
    auto* field = new QHBoxLayout(m_field);
    field->setContentsMargins(0, 0, 0, 0);
    field->setSpacing(0);
    m_caption = new QLabel(m_field);
    m_caption->setObjectName(QStringLiteral("slabFilter") + name);
    m_caption->setCursor(Qt::PointingHandCursor);
    m_caption->setMinimumWidth(160);
    m_caption->setMaximumWidth(320);
    m_caption->setFrameShape(QFrame::StyledPanel);
    m_caption->setContentsMargins(4, 0, 4, 0);
    // Lets a left-button release on the caption toggle the list, as the button does.
    m_caption->installEventFilter(this);
    m_button = new QToolButton(m_field);
    m_button->setObjectName(QStringLiteral("sbtnFilter") + name);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setAutoRaise(true);
    m_button->setToolTip(QStringLiteral("Afficher ou masquer la liste"));
    field->addWidget(m_caption, 1);
    field->addWidget(m_button);
    // As high as the other fields of the bar.
    m_caption->setFixedHeight(m_button->sizeHint().height());

    // The list drops down over the tab, under its caption.
    m_frame = new QFrame(page);
    m_frame->setObjectName(QStringLiteral("panFilter") + name);
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setAutoFillBackground(true);
    // The style is scoped by object name so it does not cascade into the list and labels inside
    // the frame.
    m_frame->setStyleSheet(QStringLiteral("#%1 { background: #FFFFFF; border: 1px solid #8A8A8A; }")
                               .arg(m_frame->objectName()));
    auto* layout = new QVBoxLayout(m_frame);
    layout->setContentsMargins(6, 6, 6, 6);
    m_count = new QLabel(m_frame);
    m_count->setObjectName(QStringLiteral("slabFilterCount") + name);
    m_count->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(m_count);
    m_list = new QListWidget(m_frame);
    m_list->setObjectName(QStringLiteral("lbFilter") + name);
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    layout->addWidget(m_list, 1);
    auto* links = new QHBoxLayout;
    QLabel* close = Link(QStringLiteral("Fermer"), QStringLiteral("slabClose") + name, m_frame);
    QLabel* all =
        Link(QStringLiteral("Tout sélectionner"), QStringLiteral("slabAll") + name, m_frame);
    QLabel* none =
        Link(QStringLiteral("Tout désélectionner"), QStringLiteral("slabNone") + name, m_frame);
    links->addWidget(all);
    links->addWidget(none);
    links->addStretch(1);
    links->addWidget(close);
    layout->addLayout(links);
    // The frame sits in no layout, so it needs an explicit size here; Show gives it its position.
    m_frame->resize(340, 320);
    m_frame->hide();

    connect(m_button, &QToolButton::clicked, this, &TFilterPanel::Toggle);
    connect(close, &QLabel::linkActivated, this, &TFilterPanel::Hide);
    connect(all, &QLabel::linkActivated, this, [this] { SelectAll(true); });
    connect(none, &QLabel::linkActivated, this, [this] { SelectAll(false); });
    // m_filling keeps programmatic selection changes from SetItems and SelectAll from writing
    // half-built list state into m_items.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_filling)
            ReadSelection();
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TFilterPanel::Hide);
    ShowTexts();
}

void TFilterPanel::SetItems(const QList<infr::TFilterItem>& items) {
    // Row r of the list matches m_items[r] by index; ReadSelection relies on this.
    m_items = items;
    m_filling = true;
    m_list->clear();
    for (const infr::TFilterItem& i : items) {
        auto* item = new QListWidgetItem(i.caption, m_list);
        item->setToolTip(i.key);
        item->setData(Qt::UserRole, i.key);
        item->setSelected(i.selected);
    }
    m_filling = false;
    ShowTexts();
}

bool TFilterPanel::IsShown() const {
    return m_frame->isVisible();
}

void TFilterPanel::Show() {
    // Maps a point 2 px under the caption's bottom-left corner into page coordinates. For example,
    // a caption at (10,5) in the page with height 22 gives (10,29).
    const QPoint below = m_caption->mapTo(m_page, QPoint(0, m_caption->height() + 2));
    m_frame->move(below);
    m_frame->raise();
    m_frame->show();
    m_list->setFocus();
}

void TFilterPanel::Hide() {
    // Hiding an already hidden list emits nothing, so the owner redisplays only on a real close.
    if (!m_frame->isVisible())
        return;
    m_frame->hide();
    emit closed();
}

void TFilterPanel::Toggle() {
    if (IsShown())
        Hide();
    else
        Show();
}

void TFilterPanel::SelectAll(bool selected) {
    m_filling = true;
    for (int r = 0; r < m_list->count(); ++r)
        m_list->item(r)->setSelected(selected);
    m_filling = false;
    // Reads the selection once, after the whole loop, instead of once per row.
    ReadSelection();
}

void TFilterPanel::ReadSelection() {
    // Bounded by both sizes, so a list and entries of different lengths never index out of range.
    for (int r = 0; r < m_list->count() && r < m_items.size(); ++r)
        m_items[r].selected = m_list->item(r)->isSelected();
    ShowTexts();
}

void TFilterPanel::ShowTexts() {
    int selected = 0;
    for (const infr::TFilterItem& i : m_items)
        selected += i.selected ? 1 : 0;
    m_count->setText(infr::SelectedCountText(selected));
    const QString text = m_label(m_items);
    m_caption->setToolTip(text);
    m_caption->setText(
        m_caption->fontMetrics().elidedText(text, Qt::ElideRight, m_caption->maximumWidth() - 8));
}

bool TFilterPanel::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_caption && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        Toggle();
        // Consumes the release so the label does not handle it again.
        return true;
    }
    return QObject::eventFilter(watched, e);
}
