/*
 * A warning line, hidden at first and recomputed each time the store emits settled. Its text comes
 * from StaleDataText, using the store's stale flag, its last success time and the current time, or
 * else from a first-load-failed message. It is shown only when that text is not empty.
 */
#include "views/stale_label.h"

#include "core/connection.h"
#include "core/lang.h"
#include "data/refresh.h"

TStaleLabel::TStaleLabel(data::TStore* store, QWidget* parent) : QLabel(parent), m_store(store) {
    setObjectName(QStringLiteral("slabStale"));
    setProperty("stale", true);
    setStyleSheet(QStringLiteral("color: #8A4B00; background: #FFF4D6; border: 1px solid #E8C77A;"
                                 " padding: 3px 8px;"));
    hide();
    if (m_store)
        connect(m_store, &data::TStore::settled, this, &TStaleLabel::Update);
}

void TStaleLabel::Update() {
    QString text = m_store ? StaleDataText(m_store->Stale(), m_store->LastSuccess(),
                                           QDateTime::currentDateTime())
                           : QString();
    // A first load that failed keeps nothing, and the empty list must not
    // pass for an empty fleet.
    if (text.isEmpty() && m_store && !m_store->LastSuccess().isValid() &&
        !m_store->LastError().isEmpty())
        text = Lang(QStringLiteral("STR_FIRST_LOAD_FAILED"),
                    QStringLiteral("Le chargement des données a échoué"));
    setText(text);
    // The tooltip carries the store's last error, but only while the line shows.
    setToolTip(m_store && !text.isEmpty() ? m_store->LastError() : QString());
    setVisible(!text.isEmpty());
}
