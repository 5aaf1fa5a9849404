#pragma once

#include <QString>

namespace tarv {
class TLangItemList;
}

// The language list in use (owned by the data module); null before it
// exists and after it is freed.
void SetCurrentLanguage(const tarv::TLangItemList* list);
const tarv::TLangItemList* CurrentLanguage();

// Interface text of `key` in the selected language, `def` (the French text)
// when there is no list, no selected language or no such key.
QString Lang(const QString& key, const QString& def);
