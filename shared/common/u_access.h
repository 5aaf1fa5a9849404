#pragma once

#include <QChar>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace tarv {

class TAccessType;

// Base of every local storage: owns the access types that bind lists of data
// objects to it.
class TAccessManager {
public:
    TAccessManager();
    virtual ~TAccessManager();
    TAccessManager(const TAccessManager&) = delete;
    TAccessManager& operator=(const TAccessManager&) = delete;

    // Decimal separator used inside the storage.
    QChar AccessDecimalSeparator;

    virtual void Load();
    virtual void Update();

    int Count() const { return int(FAccessTypes.size()); }
    int IndexOf(const TAccessType* type) const;
    TAccessType* AccessType(int index) const;
    void Clear();
    void Delete(int index);

protected:
    // Class name used in error texts.
    virtual QString ClassName() const { return QStringLiteral("TAccessManager"); }

private:
    friend class TAccessType;
    std::vector<std::unique_ptr<TAccessType>> FAccessTypes;
};

// Binds a list of data objects to a storage. Created with `new`; the manager
// takes ownership at construction.
class TAccessType {
public:
    TAccessType(TAccessManager* manager, QList<QObject*>* dataList);
    virtual ~TAccessType() = default;

    TAccessManager* AccessManager() const { return FAccessManager; }
    QList<QObject*>* DataList() const { return FDataList; }
    QList<QObject*>* FilterList = nullptr;

    virtual void LoadData(QObject* /*data*/) {}
    virtual void LoadAll() {}
    virtual void UpdateData(QObject* /*data*/) {}
    virtual void UpdateAll() {}

    bool InFilterList(QObject* data) const;

private:
    TAccessManager* FAccessManager;
    QList<QObject*>* FDataList;
};

// Decimal separator of the process-wide number format: "." for everything
// machine-readable, whatever the user's locale.
QChar ProcessDecimalSeparator();

} // namespace tarv
