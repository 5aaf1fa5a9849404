#pragma once

// Records as JSON objects keyed by element name: how the simulator keeps
// them in its store, and a readable form for test fixtures.

#include "u_rms_records.h"

#include <QJsonObject>

namespace tarv {

#define TARV_JSON_DECL(p, T)                                                                       \
    QJsonObject ToJson(const T& v);                                                                \
    void FromJson(const QJsonObject& o, T& v);
TARV_ALL_RECORDS(TARV_JSON_DECL)
#undef TARV_JSON_DECL

template <class T> T RecordFromJson(const QJsonObject& o) {
    T v;
    FromJson(o, v);
    return v;
}

} // namespace tarv
