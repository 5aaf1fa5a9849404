#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarv {

// One interface text: its key (upper case) and its text in the selected
// language.
class TLangItem {
public:
    TLangItem(const QString& id, const QString& label) : FsId(id), FsLabel(label) {}
    const QString& sId() const { return FsId; }
    const QString& sLabel() const { return FsLabel; }

private:
    QString FsId;
    QString FsLabel;
};

enum class TLangError {
    leNone,
    leFileNotExists,
    leFileFormat,
    leLanguageIndex,
    leUserCancel,
    leUnknown
};

// The interface texts of one language, read from the tab-separated language
// file (first line: a title, then one column per language; other lines: the
// key, then its text in each language). Every look-up falls back to the
// default given by the caller, never to an error.
class TLangItemList {
public:
    // `valid` receives false when the file is missing or offers no language.
    TLangItemList(const QString& fileName, bool* valid = nullptr);

    void GetAvailableLangInFile(QStringList* list) const;
    bool InitLangItems();
    bool SetLangIndex(int index);
    bool SetLang(const QString& name);
    int GetLangIndex(const QString& name) const;

    QString GetItemLabelById(const QString& key, const QString& def) const;
    QString GetItemIdAtIndex(int index) const;
    QString GetItemLabelAtIndex(int index) const;
    const TLangItem* GetItemAtIndex(int index) const;
    int Count() const { return int(Items.size()); }

    TLangError GetLastError() const { return FError; }
    QString GetLastErrorString() const;

    int FiSelectedLang() const { return FiSelected; }
    const QString& sSelectedLang() const { return FsSelectedLang; }
    // Language names of the file, in column order; empty when the file
    // does not exist.
    const std::optional<QStringList>& LangInFile() const { return FslLangInFile; }
    const QString& InitFile() const { return FsInitFile; }

private:
    std::vector<TLangItem> Items; // sorted by key
    TLangError FError = TLangError::leNone;
    QString FsLastError;
    QString FsInitFile;
    int FiSelected = 0;
    QString FsSelectedLang;
    std::optional<QStringList> FslLangInFile;
};

// Upper-cases ASCII letters only, as the keys are compared.
QString UpperAscii(const QString& s);

} // namespace tarv
