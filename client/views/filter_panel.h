#pragma once

// A drop-down filter list of a tab: a caption label with its button that
// show or hide the list, and under it the list with its count header and
// its "Fermer", "Tout sélectionner" and "Tout désélectionner" links.
// Selecting updates the filter at once; the owner redisplays only when the
// list is hidden again ("Fermer", a double click, the label or button).

#include "core/infractions.h"

#include <QFrame>
#include <QList>

class QLabel;
class QListWidget;
class QToolButton;

class TFilterPanel : public QObject {
    Q_OBJECT
public:
    // `name` prefixes the object names: slabFilter<name>, sbtnFilter<name>,
    // lbFilter<name>. `label` renders the caption from the items.
    TFilterPanel(const QString& name, QWidget* page,
                 std::function<QString(const QList<infr::TFilterItem>&)> label);

    // The caption with its button, side by side, for the tab's bar.
    QWidget* Field() const { return m_field; }
    QLabel* Caption() const { return m_caption; }
    QToolButton* Button() const { return m_button; }
    QListWidget* List() const { return m_list; }
    QFrame* Frame() const { return m_frame; }

    // The entries, their selection included (the list is refilled).
    void SetItems(const QList<infr::TFilterItem>& items);
    const QList<infr::TFilterItem>& Items() const { return m_items; }

    bool IsShown() const;
    void Show();
    // Hides the list; emits `closed` when it was shown.
    void Hide();
    void Toggle();
    void SelectAll(bool selected);

signals:
    // The list was hidden: time to redisplay with the filter.
    void closed();

private:
    void ReadSelection();
    void ShowTexts();
    bool eventFilter(QObject* watched, QEvent* e) override;

    QWidget* m_page;
    QWidget* m_field;
    QLabel* m_caption;
    QToolButton* m_button;
    QFrame* m_frame;
    QLabel* m_count;
    QListWidget* m_list;
    std::function<QString(const QList<infr::TFilterItem>&)> m_label;
    QList<infr::TFilterItem> m_items;
    bool m_filling = false;
};
