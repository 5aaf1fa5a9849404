#pragma once

#include <QLabel>

namespace data {
class TStore;
}

// A line above a view's list that appears while the figures shown are kept
// from an earlier load because the last one failed, and says from when (or
// that the first load failed); it hides again with the next successful
// load.
class TStaleLabel : public QLabel {
    Q_OBJECT
public:
    TStaleLabel(data::TStore* store, QWidget* parent);
    void Update();

private:
    data::TStore* m_store;
};
