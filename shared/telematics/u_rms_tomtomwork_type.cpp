/*
 * Reads cells of a WEBFLEET answer within its bounds, and selects group memberships as new lists
 * of copies.
 */
#include "u_rms_tomtomwork_type.h"

namespace tarv {

QString TTTWResponse::Cell(int row, int col) const {
    if (row < 0 || row >= FiDataCount || col < 0 || col >= FiColCount)
        return {};
    // Also checked against FData's size, so a table holding fewer cells than its counts promise
    // reads as empty.
    const qsizetype i = qsizetype(row) * FiColCount + col;
    return i < FData.size() ? FData.at(i) : QString();
}

TTTWDriverGroupDriverList TTTWDriverGroupDriverList::Select(QString TTTWDriverGroupDriver::*field,
                                                            const QString& key) const {
    TTTWDriverGroupDriverList out;
    for (const TTTWDriverGroupDriver& item : Items) {
        if (item.*field == key)
            out.Items.push_back(item);
    }
    return out;
}

} // namespace tarv
