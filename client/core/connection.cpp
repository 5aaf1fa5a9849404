/*
 * Builds what the connection indicator and the stale-data note show. IndicatorForDelay picks a
 * colour band by probe delay and a hint giving the delay. IndicatorForFailure gives red and the
 * time of the attempt. StaleDataText dates figures kept from an earlier load.
 */
#include "core/connection.h"

#include "core/lang.h"

TConnectionIndicator IndicatorForDelay(qint64 delayMs) {
    TConnectionIndicator r;
    // The bands are under 500 ms, 500 to 999, 1000 to 1999, and 2000 or more. For example, 750 ms
    // takes the second colour.
    if (delayMs < 500)
        r.colour = QColor(0, 255, 0); // lime
    else if (delayMs < 1000)
        r.colour = QColor(184, 245, 56);
    else if (delayMs < 2000)
        r.colour = QColor(255, 255, 0);
    else
        r.colour = QColor(255, 128, 0);
    // The translated caption is trimmed, so a trailing space in it cannot double the separator.
    r.hint = Lang(QStringLiteral("STR_CONNECTED_TO_SERVER"),
                  QStringLiteral("Connecté au serveur. Délai de réponse :"))
                 .trimmed() +
             u' ' + QString::number(delayMs) + QStringLiteral("ms");
    return r;
}

TConnectionIndicator IndicatorForFailure(const QTime& attempt) {
    return {
        QColor(255, 0, 0),
        QStringLiteral("Perte de connexion avec le serveur. Dernière tentative de connexion à ") +
            attempt.toString(QStringLiteral("hh:mm:ss"))};
}

QString StaleDataText(bool stale, const QDateTime& lastSuccess, const QDateTime& now) {
    if (!stale || !lastSuccess.isValid())
        return {};
    // Only the calendar dates are compared, so a success just before midnight shows the full date
    // after midnight.
    const QString when = lastSuccess.date() == now.date()
                             ? lastSuccess.toString(QStringLiteral("HH:mm"))
                             : lastSuccess.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    return Lang(QStringLiteral("STR_STALE_DATA"),
                QStringLiteral("Données de %1 — la mise à jour a échoué"))
        .arg(when);
}
