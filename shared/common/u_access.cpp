/*
 * Keeps the access types of a storage: each TAccessType adds itself to its manager on
 * construction. The manager's vector of unique_ptr owns them and destroys them on Clear, on Delete
 * or with the manager.
 */
#include "u_access.h"

#include "errors.h"

namespace tarv {

QChar ProcessDecimalSeparator() {
    return u'.';
}

TAccessManager::TAccessManager() : AccessDecimalSeparator(ProcessDecimalSeparator()) {}

TAccessManager::~TAccessManager() = default;

void TAccessManager::Load() {
    // ClassName() is virtual, so a subclass that overrides it but not Load names itself in the
    // message.
    throw NotSupportedError(ClassName() + ".Load not supported");
}

void TAccessManager::Update() {
    throw NotSupportedError(ClassName() + ".Update not supported");
}

int TAccessManager::IndexOf(const TAccessType* type) const {
    for (size_t i = 0; i < FAccessTypes.size(); ++i)
        if (FAccessTypes[i].get() == type)
            return int(i);
    return -1;
}

TAccessType* TAccessManager::AccessType(int index) const {
    return index >= 0 && index < Count() ? FAccessTypes[size_t(index)].get() : nullptr;
}

void TAccessManager::Clear() {
    FAccessTypes.clear();
}

void TAccessManager::Delete(int index) {
    if (index >= 0 && index < Count())
        FAccessTypes.erase(FAccessTypes.begin() + index);
}

TAccessType::TAccessType(TAccessManager* manager, QList<QObject*>* dataList)
    : FAccessManager(manager), FDataList(dataList) {
    // With a null manager, nothing owns the new object.
    if (manager)
        manager->FAccessTypes.emplace_back(this);
}

bool TAccessType::InFilterList(QObject* data) const {
    // A null FilterList lets every object through.
    return !FilterList || FilterList->contains(data);
}

} // namespace tarv
