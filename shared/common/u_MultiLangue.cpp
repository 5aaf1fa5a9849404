/*
 * Holds one language's interface texts from the language file, read through TCSVAccess. The
 * constructor reads only the language names from the first line. SetLangIndex or SetLang then
 * picks a column and reloads every key with its text in that column, and look-ups binary-search
 * the items, which are sorted by key. Failures set FError and, for some, FsLastError, which
 * GetLastErrorString turns into a message.
 */
#include "u_MultiLangue.h"

#include "u_access_csv.h"

#include <QFileInfo>

#include <algorithm>

namespace tarv {

// Shifts only a to z, so "clé" becomes "CLé". Stored keys and looked-up keys both pass through it,
// which makes look-ups ignore ASCII case.
QString UpperAscii(const QString& s) {
    QString r = s;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return r;
}

namespace {

// The language file is read without header handling: the title line carries
// the language names.
bool ReadLangFile(const QString& path, TCSVAccess* csv) {
    csv->FileName = path;
    csv->UseHeader = false;
    // Any exception thrown while opening becomes false, so callers learn only that the file could
    // not be read.
    try {
        csv->Open();
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

TLangItemList::TLangItemList(const QString& fileName, bool* valid) : FsInitFile(fileName) {
    bool ok = true;
    if (QFileInfo::exists(fileName)) {
        // The list is created only when the file exists, so LangInFile() stays empty for a missing
        // file. A file that exists but cannot be read gives an empty list and a format error.
        FslLangInFile = QStringList();
        GetAvailableLangInFile(&*FslLangInFile);
        if (FslLangInFile->isEmpty()) {
            FsLastError = QStringLiteral("Initialization file do not contain any language");
            FError = TLangError::leFileFormat;
            ok = false;
        }
    } else {
        FError = TLangError::leFileNotExists;
        ok = false;
    }
    if (valid)
        *valid = ok;
}

void TLangItemList::GetAvailableLangInFile(QStringList* list) const {
    if (!list)
        return;
    TCSVAccess csv;
    if (!ReadLangFile(FsInitFile, &csv) || csv.LineCount() < 1)
        return;
    const int n = csv.GetFieldsCount(0);
    // Field 0 of the first line is the title, so language i is column i + 1.
    for (int i = 1; i < n; ++i)
        list->append(csv.GetFieldAsString(0, i));
}

bool TLangItemList::InitLangItems() {
    Items.clear();
    TCSVAccess csv;
    bool result = true;
    if (!ReadLangFile(FsInitFile, &csv)) {
        // No message here; the caller learns that nothing was loaded.
        result = false;
    } else if (csv.LineCount() > 0) {
        const int width = csv.GetFieldsCount(0);
        for (int i = 1; i < csv.LineCount(); ++i) {
            if (csv.GetFieldsCount(i) != width) {
                FsLastError =
                    QStringLiteral("Line #%1do contain the correct number of fields").arg(i);
                FError = TLangError::leFileFormat;
                result = false;
                break;
            }
            // The label comes from column FiSelected, which stays 0 until SetLangIndex sets it, so
            // before then each label is the key's own text.
            Items.emplace_back(UpperAscii(csv.GetFieldAsString(i, 0)),
                               csv.GetFieldAsString(i, FiSelected));
        }
    }
    // Sorted whatever happened, so the texts read before a bad line stay usable.
    std::stable_sort(Items.begin(), Items.end(), [](const TLangItem& a, const TLangItem& b) {
        return QString::compare(a.sId(), b.sId(), Qt::CaseSensitive) < 0;
    });
    return result;
}

bool TLangItemList::SetLangIndex(int index) {
    if (!FslLangInFile || FslLangInFile->isEmpty())
        return false;
    const int count = int(FslLangInFile->size());
    if (index < 0 || index > count - 1) {
        FsLastError =
            QStringLiteral("The language index must be in the gap 0 to %1. Selected index is %2")
                .arg(count - 1)
                .arg(index);
        FError = TLangError::leLanguageIndex;
        return false;
    }
    // Column 0 holds the keys, so language index 0 is column 1.
    FiSelected = index + 1;
    FsSelectedLang = FslLangInFile->at(index);
    // A file that became unreadable or malformed is a failure to report,
    // even though the column itself was valid.
    return InitLangItems();
}

bool TLangItemList::SetLang(const QString& name) {
    // An unknown name gives -1 and then false, without touching FError.
    const int i = GetLangIndex(name);
    return i >= 0 && SetLangIndex(i);
}

int TLangItemList::GetLangIndex(const QString& name) const {
    if (!FslLangInFile)
        return -1;
    const QString n = name.trimmed();
    // Both names are trimmed but compared with case, so " French" matches "French" and "french"
    // does not.
    for (int i = 0; i < FslLangInFile->size(); ++i)
        if (FslLangInFile->at(i).trimmed() == n)
            return i;
    return -1;
}

QString TLangItemList::GetItemLabelById(const QString& key, const QString& def) const {
    if (Items.empty())
        return def;
    const QString k = UpperAscii(key);
    // InitLangItems sorts Items by the same case-sensitive comparison, which lower_bound needs.
    // Keys repeated in the file keep their file order, so the first of them is found.
    const auto it = std::lower_bound(
        Items.begin(), Items.end(), k, [](const TLangItem& item, const QString& value) {
            return QString::compare(item.sId(), value, Qt::CaseSensitive) < 0;
        });
    if (it != Items.end() && it->sId() == k)
        return it->sLabel();
    return def;
}

const TLangItem* TLangItemList::GetItemAtIndex(int index) const {
    // An index out of range gives nullptr, and the two callers below turn that into an empty
    // string.
    return index >= 0 && index < Count() ? &Items[size_t(index)] : nullptr;
}

QString TLangItemList::GetItemIdAtIndex(int index) const {
    const TLangItem* i = GetItemAtIndex(index);
    return i ? i->sId() : QString();
}

QString TLangItemList::GetItemLabelAtIndex(int index) const {
    const TLangItem* i = GetItemAtIndex(index);
    return i ? i->sLabel() : QString();
}

QString TLangItemList::GetLastErrorString() const {
    switch (FError) {
    case TLangError::leNone:
        return QStringLiteral("Initialization done succesfully");
    case TLangError::leFileNotExists:
        return QStringLiteral("Language resource file '") + FsInitFile +
               QStringLiteral("' does not exist. Default language is French.");
    case TLangError::leFileFormat:
        if (!FsLastError.isEmpty())
            return FsLastError;
        return QStringLiteral("The format of '") + FsInitFile +
               QStringLiteral("' file is incorrect");
    case TLangError::leLanguageIndex:
        if (!FsLastError.isEmpty())
            return FsLastError;
        return QStringLiteral("The language index (%1) in  '").arg(FiSelected) + FsInitFile +
               QStringLiteral("' file is incorrect");
    case TLangError::leUserCancel:
        return QStringLiteral("The user has canceled the language selection");
    case TLangError::leUnknown:
        break;
    }
    return QStringLiteral("Unknown error");
}

} // namespace tarv
