// Request files from arbitrary bytes, read as the agent reads them: the
// text decoded (byte-order mark or Windows-1252), the ini parsed, the
// password opened, then every parameter read the ways the agent reads
// them (list, ids, number, integer), conversion errors caught. Then the
// request written back as the client writes it must read back the same,
// up to what the code page cannot carry.
#include "errors.h"
#include "fuzz_key.h"
#include "textfile.h"
#include "u_request_file.h"
#include "win1252.h"

#include <QDateTime>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace tarv;

namespace {

[[noreturn]] void Fail(const char* what, const QString& detail = QString()) {
    std::fprintf(stderr, "%s [%s]\n", what, qPrintable(detail));
    std::abort();
}

void ReadParameter(const QString& p) {
    const QStringList list = ParseRequestList(p);
    if (list.size() > 10000)
        Fail("a list longer than 10000 pieces");
    for (const QString& piece : list)
        if (piece.isEmpty() || piece.contains(u';'))
            Fail("a list piece is empty or holds the separator", piece);
    try {
        const std::vector<int> ids = ParseRequestIds(p);
        if (qsizetype(ids.size()) != list.size())
            Fail("ids and list pieces differ in number", p);
    } catch (const ConvertError&) {
    }
    double v = 0;
    bool isNumber = true;
    try {
        v = ParseRequestNumber(p);
    } catch (const ConvertError&) {
        isNumber = false;
    }
    // A number the client writes is always one the agent reads.
    if (isNumber) {
        try {
            (void)ParseRequestNumber(FormatRequestNumber(v));
        } catch (const ConvertError&) {
            Fail("a written number does not read back", p);
        }
    }
    bool ok = false;
    (void)p.trimmed().toInt(&ok);
}

// What a value becomes through the Windows-1252 request file.
QString ThroughCodePage(const QString& s) { return DecodeWin1252(EncodeWin1252(s)); }

// The agent's reading of the request file `text` as the client's writer
// would produce it from `r`.
TRequest WrittenAndRead(const TRequest& r) {
    const QStringList lines = RequestFileLines(r, QDateTime(QDate(2024, 3, 1), QTime(8, 30)));
    QString text;
    for (const QString& l : lines)
        text += l + QLatin1String("\r\n");
    return ParseRequestText(DecodeText(EncodeText(text, TextEncoding::Ansi)));
}

// What the agent must read back of what the client wrote: every value up to
// the code page, a parameter's line breaks as spaces.
void CheckReadBack(const TRequest& r, const TRequest& back) {
    if (back.type != r.type)
        Fail("request type changed");
    if (back.debug != r.debug)
        Fail("debug flag changed");
    if (back.password != r.password)
        Fail("password changed", r.password);
    const auto same = [](const QString& before, const QString& after, const char* what) {
        if (after != ThroughCodePage(before))
            Fail(what, before + QStringLiteral(" => ") + after);
    };
    same(r.responsePath, back.responsePath, "response path changed");
    same(r.account, back.account, "account changed");
    same(r.user, back.user, "user changed");
    same(r.baseUrl, back.baseUrl, "base URL changed");
    for (int i = 1; i <= 6; ++i) {
        QString p = r.Param(i);
        p.replace(u'\r', u' ').replace(u'\n', u' ');
        same(p, back.Param(i), "parameter changed");
    }
}

// The input as a request file: parsed, every parameter read, then written
// back and read again.
void CheckRequestFile(const QByteArray& bytes) {
    const TRequest r = ParseRequestText(DecodeText(bytes));
    if (r.params.size() != 6)
        Fail("not six parameters");
    for (int i = 0; i <= 7; ++i)
        ReadParameter(r.Param(i));
    CheckReadBack(r, WrittenAndRead(r));
}

// The input as the values the client puts in a request (UTF-8, one per
// line: response path, account, user, password, base URL, six parameters),
// written and read back. Only parameters may hold a CR; no value holds a
// line break of its own as the client never has one there.
void CheckRequestValues(const QByteArray& bytes) {
    const QStringList v = QString::fromUtf8(bytes).split(u'\n');
    const auto at = [&](int i, bool keepCr) {
        QString s = v.value(i);
        if (!keepCr)
            s.remove(u'\r');
        return s;
    };
    TRequest r;
    r.type = TTARVELRequestType(int(bytes.size() % 23) - 1);
    r.debug = bytes.size() % 2;
    r.responsePath = at(0, false);
    r.account = at(1, false);
    r.user = at(2, false);
    r.password = at(3, true); // travels protected: any text at all
    r.baseUrl = at(4, false);
    for (int i = 5; i < 11; ++i)
        r.params.append(at(i, true));
    CheckReadBack(r, WrittenAndRead(r));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!fuzzkey::UseFixedKey()) {
        std::fprintf(stderr, "cannot set up the password key\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CheckRequestFile(bytes);
    CheckRequestValues(bytes);
    return 0;
}
