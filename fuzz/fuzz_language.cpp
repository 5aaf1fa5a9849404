// Language files from arbitrary bytes, read as the client reads its
// Tarvelinaro.lng: the languages offered by the title line, then each
// language chosen in turn (and indexes outside the file), every text looked
// up by its key. What must hold, whatever the file:
// - the texts are sorted by key, and a key finds the first text of that key;
// - an unknown key and an index outside the list give the caller's default;
// - choosing a language outside the file is refused.
#include "fuzz_file.h"
#include "u_MultiLangue.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace tarv;

namespace {

[[noreturn]] void Fail(const char* what, const QString& detail = QString()) {
    std::fprintf(stderr, "%s [%s]\n", what, qPrintable(detail));
    std::abort();
}

QString LowerAscii(const QString& s) {
    QString r = s;
    for (QChar& c : r)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return r;
}

// More columns than any real file has; a long title line is cut here.
constexpr int kLanguages = 8;

void CheckTexts(const TLangItemList& list) {
    const QString def = QStringLiteral("\x01défaut");
    for (int i = 0; i < list.Count(); ++i) {
        const QString id = list.GetItemIdAtIndex(i);
        if (id != UpperAscii(id))
            Fail("a key is not upper case", id);
        if (i > 0 && QString::compare(list.GetItemIdAtIndex(i - 1), id, Qt::CaseSensitive) > 0)
            Fail("the texts are not sorted by key", id);
        const bool first = i == 0 || list.GetItemIdAtIndex(i - 1) != id;
        if (first && list.GetItemLabelById(LowerAscii(id), def) != list.GetItemLabelAtIndex(i))
            Fail("a key does not find its first text", id);
    }
    if (list.GetItemAtIndex(-1) || list.GetItemAtIndex(list.Count()))
        Fail("an index outside the list found a text");
    if (list.Count() == 0 && list.GetItemLabelById(QStringLiteral("TITRE"), def) != def)
        Fail("an empty list did not give the default");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzzfile::WriteInput("fuzz_language", data, size);
    bool valid = false;
    TLangItemList list(path, &valid);
    QStringList offered;
    list.GetAvailableLangInFile(&offered);
    if (!list.LangInFile() || *list.LangInFile() != offered)
        Fail("the languages offered changed between two readings");
    if (valid == offered.isEmpty())
        Fail("a file offering no language was taken, or one offering some refused");
    (void)list.GetLastErrorString();

    if (list.SetLangIndex(-1) || list.SetLangIndex(int(offered.size())))
        Fail("a language outside the file was chosen");
    for (int i = 0; i < std::min(int(offered.size()), kLanguages); ++i) {
        (void)list.SetLangIndex(i);
        CheckTexts(list);
        (void)list.GetLastErrorString();
        const int byName = list.GetLangIndex(offered.at(i));
        if (byName < 0 || byName > i)
            Fail("a language is not found by its name", offered.at(i));
    }
    if (!offered.isEmpty())
        (void)list.SetLang(offered.constLast());
    return 0;
}
