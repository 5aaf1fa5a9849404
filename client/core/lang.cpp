/*
 * Keeps a non-owning pointer to the current language list and looks texts up in it, or returns the
 * default.
 */
#include "core/lang.h"

#include "u_MultiLangue.h"

namespace {
const tarv::TLangItemList* g_list = nullptr;
}

void SetCurrentLanguage(const tarv::TLangItemList* list) {
    g_list = list;
}

const tarv::TLangItemList* CurrentLanguage() {
    return g_list;
}

QString Lang(const QString& key, const QString& def) {
    return g_list ? g_list->GetItemLabelById(key, def) : def;
}
