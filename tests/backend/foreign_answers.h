#pragma once

// The canned answers of the foreign peer (the bodies of the envelopes).

#include <QByteArray>

// Sign-in: the session as a multi-reference node.
QByteArray LoginAnswer();
// The user as a multi-reference node, texts with accents and "&".
QByteArray GetUserAnswer();
// The account inline, most elements left out.
QByteArray AccountAnswer();
// Two fleets: a multi-reference array of multi-reference items that share
// one session node.
QByteArray FleetsAnswer();
// Two rules in an inline array; booleans as "true" and "1".
QByteArray AlertConfigAnswer();
// Two totals in a multi-reference array.
QByteArray TotalsAnswer();
// Three alerts by enumeration name, the second one unknown here.
QByteArray AlertsAnswer();
// One trip whose date-time is `date` as written.
QByteArray OneTripAnswer(int id, const QByteArray& date);
// The status of an "SA" answer, its items referenced by `href`.
QByteArray AttachmentStatusAnswer(const QByteArray& href);
// `count` positions, two elements each, in one inline array.
QByteArray PositionsAnswer(int count);
// The status of an "SA" answer without its items.
QByteArray StatusOnlyAnswer();
// GetUnitsIdFromFleetUnit's answer: an id array declaring `declared` items
// but holding one, and `unreferenced` more such arrays as multi-reference
// elements nothing points to.
QByteArray DeclaredIdsAnswer(int declared, int unreferenced);
