// The letter editor: the shipped template filled for a driver, edited
// (bold, centring, indents dragged on the ruler), saved through its dialog
// and the replace question, read back, and printed to a PDF read with
// poppler's pdftotext; the save question on closing, failed writes, the
// formatting of the text typed next, text files, drops and the commands
// following the selection.

#include "core/letter.h"
#include "core/rtf.h"
#include "core/rtf_document.h"
#include "paths.h"
#include "support/write_faults.h"
#include "views/editor.h"
#include "views/msgbox.h"
#include "views/ruler.h"

#include <QtTest>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QToolBar>

#include <memory>

namespace {

// The driver's name and both infraction lines are checked in the filled text, in the printed PDF
// and in the saved file's name, so a change here changes what several tests look for.
const QString kDriver = QStringLiteral("MARTIN Jean");
const QString kInfraction1 = QStringLiteral("Conduite continue de 5 h 10 le 24/11/2025");
const QString kInfraction2 = QStringLiteral("Repos journalier réduit à 8 h 15 le 27/11/2025");

// The infractions go in as one string with a newline between them; the editor is expected to turn
// each line into its own indented paragraph.
letter::TLetterFields Fields() {
    letter::TLetterFields f;
    f.civility = QStringLiteral("Monsieur");
    f.driver = kDriver;
    f.issued = QStringLiteral("06/12/2025");
    f.start = QStringLiteral("20/11/2025");
    f.end = QStringLiteral("05/12/2025");
    f.infractions = kInfraction1 + u'\n' + kInfraction2;
    return f;
}

// The fields are passed in the order LoadInfractionFile takes them: civility, infractions, end,
// start, issued, driver. That is not the struct's order, so swapping start and end would break the
// "du 20/11/2025 au 05/12/2025" check.
bool Load(TFrmEditor& ed, const QString& templateFile) {
    const letter::TLetterFields f = Fields();
    return ed.LoadInfractionFile(templateFile, f.civility, f.infractions, f.end, f.start, f.issued,
                                 f.driver);
}

// Returns an empty string when the program is not on the search path; printsToPdf skips on that.
QString Tool(const char* name) {
    return QStandardPaths::findExecutable(QLatin1String(name));
}

// Waits up to two minutes and returns standard output only. If the tool fails to start or times
// out, the result is whatever was read, possibly empty, and the caller's checks then fail with
// that text shown.
QString RunTool(const char* name, const QStringList& args) {
    QProcess p;
    p.start(Tool(name), args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// An unreadable or missing file reads as empty bytes, so comparing it with the expected content
// fails instead of crashing.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opened and every byte was written.
bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Drags a ruler marker so that its centre ends at `rulerX` on the ruler.
void DragMarker(QWidget* marker, int rulerX) {
    // The press is at the marker's own centre, and the target point is built on the ruler with the
    // marker's current centre height, so only x changes. The move and release are mapped back into
    // the marker's coordinates. For example, rulerX = 6 + 96 puts the centre at 102 on the ruler.
    QWidget* ruler = marker->parentWidget();
    const QPoint centre(marker->width() / 2, marker->height() / 2);
    QTest::mousePress(marker, Qt::LeftButton, {}, centre);
    const QPoint to(rulerX, marker->y() + centre.y());
    QTest::mouseMove(marker, marker->mapFrom(ruler, to));
    QTest::mouseRelease(marker, Qt::LeftButton, {}, marker->mapFrom(ruler, to));
}

// Types `text` on the keyboard, any character.
void Type(QWidget* widget, const QString& text) {
    // Each character is its own key click with Key_unknown and the character as text. Accented
    // letters and € therefore arrive as typed, whatever the keyboard layout.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Deletes the dialogs and boxes closed with WA_DeleteOnClose.
void FlushDeletes() {
    // Objects scheduled with deleteLater are deleted now. QPointers to them then read null, and a
    // closed dialog is gone before the next pending one is looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A null box fails the test and returns early. After the click, the flush lets a box deleted on
// close go before the caller checks the editor.
void Answer(QMessageBox* box, QMessageBox::StandardButton button) {
    QVERIFY(box);
    box->button(button)->click();
    FlushDeletes();
}

// The first block whose text contains the words; an invalid block when none does.
QTextBlock BlockWith(const QTextDocument* doc, const QString& text) {
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (b.text().contains(text))
            return b;
    return {};
}

// The cursor goes one past the position because charFormat gives the format of the character
// before the cursor. In "abcx", position 3 puts the cursor at 4 and reads the format of 'x'. The
// cursor only reads, so the const_cast changes nothing.
QTextCharFormat FormatAt(const QTextDocument* doc, int position) {
    QTextCursor c(const_cast<QTextDocument*>(doc));
    c.setPosition(position + 1); // the format of the character before the cursor
    return c.charFormat();
}

} // namespace

// Each test runs with a temporary program folder and every message box recorded rather than shown.
// A box that a test does not take with TakeBoxes fails it in cleanup.
class Tst_Editor : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The kind is written as its integer value, so tests match the prefix with
    // QString::number(int(kind)).
    QStringList m_boxes; // "kind|text" of each message box
    QString m_template;

    // Set in initTestCase to the temporary directory; tests build paths by appending a file name
    // to it.
    QString Folder() const { return tarv::ProgramFolder(); }
    // Hands over the recorded boxes and leaves the list empty, so cleanup sees only the boxes the
    // test did not look at.
    QStringList TakeBoxes() { return std::exchange(m_boxes, {}); }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The program file is placed inside the temporary directory, so the program's folder, and
        // every letter saved there, stays inside it.
        tarv::SetProgramFile(m_dir.filePath(QStringLiteral("Tarvelinaro")));
        // Every box is recorded as "kind|text" and answered with true, so no box waits for a
        // click.
        SetMessageBoxHandler([this](TBoxKind kind, const QString&, const QString& text) {
            m_boxes << QStringLiteral("%1|%2").arg(int(kind)).arg(text);
            return true;
        });
        // The shipped template, copied where the letters are written.
        const QString shipped = qEnvironmentVariable("TARV_SOURCE_DIR") +
                                QStringLiteral("/client/resources/releve_infractions.rtf");
        // TARV_SOURCE_DIR must point at the source tree, or the shipped template is not found and
        // every test that loads it fails.
        QVERIFY2(QFileInfo::exists(shipped), qPrintable(shipped));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Modeles")));
        m_template = m_dir.filePath(QStringLiteral("Modeles/releve_infractions.rtf"));
        // The copy lives under Modeles, so the filled letter's proposed name lands in that same
        // folder.
        QVERIFY(QFile::copy(shipped, m_template));
    }

    void init() { m_boxes.clear(); }

    // Deferred deletes are flushed first so that boxes closing late are gone. Then any box the
    // test did not take fails it.
    void cleanup() {
        FlushDeletes();
        QCOMPARE(TakeBoxes(), QStringList());
    }

    // The letter filled, edited, saved through its dialog and read back
    // with the same text and formatting.
    void filledLetterEditedSavedAndReopened() {
        TFrmEditor ed;
        QVERIFY(Load(ed, m_template));
        const QString text = ed.Editor->toPlainText();
        // After filling, no '[' is left anywhere in the text; printsToPdf checks the same on the
        // PDF.
        QVERIFY2(!text.contains(u'['), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Monsieur ") + kDriver));
        QVERIFY(text.contains(QStringLiteral("Le 06/12/2025")));
        QVERIFY(text.contains(QStringLiteral("du 20/11/2025 au 05/12/2025")));
        // One paragraph per infraction line, each with the template's indent.
        const QTextBlock line2 = BlockWith(ed.Editor->document(), kInfraction2);
        QCOMPARE(line2.text(), kInfraction2);
        QCOMPARE(line2.previous().text(), kInfraction1);
        // The template's indent, 1134 divided by 15, is 75.6.
        QCOMPARE(line2.blockFormat().leftMargin(), 1134 / 15.0);
        const QString name = QStringLiteral("releve_infractions_MARTIN Jean.rtf");
        QCOMPARE(ed.windowTitle(), name + QStringLiteral(" - Tarvelinaro"));
        // The letter is named after the driver and kept in the template's folder until it is first
        // saved.
        QCOMPARE(ed.FileName(), m_dir.filePath(QStringLiteral("Modeles/")) + name);
        // A freshly filled letter counts as changed, which is why the first save asks for a name
        // and closing asks to save.
        QVERIFY(ed.Editor->document()->isModified());
        QCOMPARE(ed.ModifiedText(), QStringLiteral("Modifié"));
        QCOMPARE(ed.PositionText(), QStringLiteral("Ligne:   1   Col:   1"));

        ed.resize(1000, 750);
        ed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ed));
        const QString shots = qEnvironmentVariable("TARV_SHOT_DIR");
        // The picture is taken only when TARV_SHOT_DIR is set.
        if (!shots.isEmpty()) {
            // The caret on an infraction line: the markers at its indent.
            ed.Editor->setTextCursor(QTextCursor(BlockWith(ed.Editor->document(), kInfraction1)));
            ed.Editor->ensureCursorVisible();
            QDir().mkpath(shots);
            QVERIFY(ed.grab().save(shots + QStringLiteral("/editor.png")));
        }

        // Two paragraphs typed at the end.
        ed.Editor->moveCursor(QTextCursor::End);
        Type(ed.Editor, QStringLiteral("Bonne route et prudence."));
        QTest::keyClick(ed.Editor, Qt::Key_Return);
        Type(ed.Editor, QStringLiteral("Signature du responsable"));
        QTextDocument* doc = ed.Editor->document();
        // "Signature" bold, its paragraph centred.
        ed.Editor->setTextCursor(doc->find(QStringLiteral("Signature")));
        QVERIFY(!ed.BoldButton->isChecked());
        ed.BoldButton->trigger();
        ed.CenterAlign->trigger();
        QVERIFY(ed.CenterAlign->isChecked());
        // The other paragraph's indents dragged on the ruler: the first line
        // 72 pt in, the other lines at 36 pt, 36 pt at the right.
        QTextCursor c(BlockWith(doc, QStringLiteral("Bonne route")));
        ed.Editor->setTextCursor(c);
        // Before any drag, the caret's paragraph has no first-line indent and the marker sits at
        // its zero place.
        QCOMPARE(ed.Ruler->FirstInd()->x(), letter::ruler::FirstMarkerLeft(0));
        // The paragraph's margins are read in pixels and the ruler in points, 96 pixels to 72
        // points. The first line dragged to 96 px past the ruler's 6 is 72 pt; the left indent at
        // 48 px is 36 pt. The ruler's second value, -36, is that left indent taken from the first
        // line's 72. Because of this the textIndent reads 48 = 96 - 48.
        DragMarker(ed.Ruler->FirstInd(), 6 + 96);
        DragMarker(ed.Ruler->LeftInd(), 6 + 48);
        // The right marker is placed 48 px in from the ruler's width less 10, which reads back as
        // a 36 pt right indent.
        DragMarker(ed.Ruler->RightInd(), ed.Ruler->width() - 10 - 48);
        const QTextBlockFormat indented =
            BlockWith(doc, QStringLiteral("Bonne route")).blockFormat();
        QCOMPARE(indented.leftMargin(), 48.0);
        QCOMPARE(indented.textIndent(), 48.0);
        QCOMPARE(indented.rightMargin(), 48.0);
        QCOMPARE(ed.Ruler->Indents(), (TRulerIndents{72, -36, 36}));
        QCOMPARE(ed.Ruler->FirstInd()->x(), letter::ruler::FirstMarkerLeft(72));
        QCOMPARE(ed.Ruler->LeftInd()->x(), letter::ruler::LeftMarkerLeft(-36, 72));
        QCOMPARE(ed.Ruler->RightInd()->x(), letter::ruler::RightMarkerLeft(36, ed.Ruler->width()));

        // The first save asks for the name, proposing the letter's name in
        // the program's folder where an earlier letter already is.
        const QString target = Folder() + name;
        // An earlier file under the same name makes the save ask whether to replace it.
        QVERIFY(WriteAll(target, "ancienne lettre"));
        // No is answered first, then Yes. After No, the old file, the changed state and the name
        // must all be unchanged for the second save to ask again.
        for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
            ed.FileSaveCmd->trigger();
            QFileDialog* dialog = ed.PendingFileDialog();
            QVERIFY(dialog);
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            QCOMPARE(dialog->directory().absolutePath(), QDir(Folder()).absolutePath());
            QCOMPARE(dialog->selectedFiles(), QStringList{target});
            QCOMPARE(dialog->nameFilters(),
                     (QStringList{QStringLiteral("Rich Text Files (*.RTF *.rtf)"),
                                  QStringLiteral("Text Files (*.TXT *.txt)")}));
            static_cast<QDialog*>(dialog)->accept(); // the dialog's own accept (Enter)
            // The dialog is deleted after accepting, before the replace question is read.
            FlushDeletes();
            QMessageBox* replace = ed.PendingQuestion();
            QVERIFY(replace);
            QCOMPARE(replace->text(),
                     QStringLiteral("OK pour remplacer ") + QDir::toNativeSeparators(target));
            Answer(replace, answer);
            if (answer == QMessageBox::No) {
                QCOMPARE(ReadAll(target), QByteArray("ancienne lettre"));
                QVERIFY(doc->isModified());
                QCOMPARE(ed.FileName(), m_dir.filePath(QStringLiteral("Modeles/")) + name);
            }
        }
        // Yes wrote RTF over the old letter; the document is now unchanged and named after the
        // target.
        QVERIFY(ReadAll(target).startsWith("{\\rtf"));
        QVERIFY(!doc->isModified());
        QCOMPARE(ed.ModifiedText(), QString());
        QCOMPARE(ed.FileName(), target);
        QCOMPARE(ed.windowTitle(), name + QStringLiteral(" - Tarvelinaro"));
        // Saved once, a save goes in place.
        Type(ed.Editor, QStringLiteral("!"));
        ed.FileSaveCmd->trigger();
        QVERIFY(!ed.PendingFileDialog());
        QVERIFY(!ed.PendingQuestion());
        QVERIFY(!doc->isModified());

        TFrmEditor again;
        QVERIFY(again.LoadFromFile(target));
        const QTextDocument* back = again.Editor->document();
        QCOMPARE(back->toPlainText(), doc->toPlainText());
        // Both documents written back to RTF must give the same bytes, so any formatting lost on
        // reading shows here.
        QCOMPARE(rtf::FromTextDocument(*back), rtf::FromTextDocument(*doc));
        const QTextBlock signature = BlockWith(back, QStringLiteral("Signature du responsable"));
        QCOMPARE(signature.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QVERIFY(FormatAt(back, signature.position()).fontWeight() >= QFont::Bold);
        QVERIFY(FormatAt(back, signature.position() + 8).fontWeight() >= QFont::Bold);
        // Positions 0 and 8 are the first and last letters of "Signature"; 10 is in "du", which
        // was never made bold.
        QVERIFY(FormatAt(back, signature.position() + 10).fontWeight() < QFont::Bold);
        const QTextBlockFormat reread =
            BlockWith(back, QStringLiteral("Bonne route")).blockFormat();
        QCOMPARE(reread.leftMargin(), 48.0);
        QCOMPARE(reread.textIndent(), 48.0);
        QCOMPARE(reread.rightMargin(), 48.0);
        QCOMPARE(again.FileName(), target);
        QVERIFY(!back->isModified());
    }

    // The one print routine, to a PDF: the driver and his infractions are
    // in its text, the job is titled with the full file name.
    void printsToPdf() {
        // The test is skipped when poppler's pdftotext is not found.
        if (Tool("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        TFrmEditor ed;
        QVERIFY(Load(ed, m_template));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = m_dir.filePath(QStringLiteral("lettre.pdf"));
        printer.setOutputFileName(pdf);
        ed.PrintDocument(&printer);
        // The print job takes the editor's full file name as its title, which pdfinfo reads back
        // below.
        QCOMPARE(printer.docName(), ed.FileName());
        // "-" sends the text to standard output. simplified() folds line breaks and runs of spaces
        // into single spaces, so an infraction line still matches if the PDF wraps it.
        const QString text = RunTool("pdftotext", {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                   pdf, QStringLiteral("-")})
                                 .simplified();
        QVERIFY2(text.contains(QStringLiteral("Monsieur ") + kDriver), qPrintable(text));
        QVERIFY2(text.contains(kInfraction1), qPrintable(text));
        QVERIFY2(text.contains(kInfraction2), qPrintable(text));
        QVERIFY(!text.contains(u'['));
        const QString info = RunTool("pdfinfo", {pdf});
        // MultilineOption lets ^ and $ match the Title line anywhere in pdfinfo's output.
        const QRegularExpressionMatch title =
            QRegularExpression(QStringLiteral("^Title:\\s+(.*)$"),
                               QRegularExpression::MultilineOption)
                .match(info);
        QVERIFY2(title.hasMatch(), qPrintable(info));
        QCOMPARE(title.captured(1), ed.FileName());
    }

    // A template that cannot be read: a message naming it, no editor.
    void missingTemplate_data() {
        QTest::addColumn<QString>("file");
        // A path that does not exist, and one that is a folder; both must fail the same way.
        QTest::newRow("missing") << QStringLiteral("Modeles/absent.rtf");
        QTest::newRow("folder") << QStringLiteral("Modeles");
    }
    void missingTemplate() {
        QFETCH(QString, file);
        const QString path = m_dir.filePath(file);
        QWidget parent;
        // No editor comes back. The checks below also require that none was left as a child of the
        // parent or as a top-level window.
        QCOMPARE(TFrmEditor::OpenInfractionLetter(&parent, path, Fields()), nullptr);
        const QStringList boxes = TakeBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes.first().startsWith(QString::number(int(TBoxKind::Error)) + u'|'));
        // The error names the path in the platform's separators.
        QVERIFY2(boxes.first().contains(QDir::toNativeSeparators(path)), qPrintable(boxes.first()));
        QVERIFY(parent.findChildren<TFrmEditor*>().isEmpty());
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TFrmEditor*>(w));
    }

    // Closing a changed letter asks first: Cancel stays, No closes (and
    // deletes the editor), Escape asks the same way.
    void closeAsksToSave() {
        QWidget parent;
        // The parent is shown so the window-modal editor has a window to be modal over.
        parent.show();
        QPointer<TFrmEditor> ed = TFrmEditor::OpenInfractionLetter(&parent, m_template, Fields());
        QVERIFY(ed);
        QVERIFY(ed->isVisible());
        QCOMPARE(ed->windowModality(), Qt::WindowModal);
        // The question's text has a CR LF line break and the full file name.
        const QString question =
            QStringLiteral("Enregistrer les modifications dans :\r\n %1?").arg(ed->FileName());

        // close() returns false while the question is open; the editor stays until an answer
        // closes it.
        QVERIFY(!ed->close());
        QVERIFY(ed->PendingQuestion());
        QCOMPARE(ed->PendingQuestion()->text(), question);
        Answer(ed->PendingQuestion(), QMessageBox::Cancel);
        QVERIFY(ed);
        QVERIFY(ed->isVisible());

        // Escape goes through the same question as close().
        QTest::keyClick(ed, Qt::Key_Escape);
        QVERIFY(ed->PendingQuestion());
        QCOMPARE(ed->PendingQuestion()->text(), question);
        Answer(ed->PendingQuestion(), QMessageBox::No);
        // No closes the editor and deletes it; the QPointer reads null only after Answer's flush.
        QVERIFY(!ed); // closed and deleted
        // Answering No writes nothing, so the letter's default file never appears.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("Modeles/")) +
                                   QStringLiteral("releve_infractions_MARTIN Jean.rtf")));

        // Unchanged: closes at once.
        ed = new TFrmEditor(&parent);
        // This editor is built here, so deletion on close is set by hand; the flush then makes the
        // QPointer null.
        ed->setAttribute(Qt::WA_DeleteOnClose);
        ed->open();
        QVERIFY(ed->close());
        FlushDeletes();
        QVERIFY(!ed);
    }

    // A write that fails keeps the old file whole, says so, and leaves the
    // text changed; answering Yes on closing then keeps the editor open.
    void failedWrite_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("read-only folder") << QStringLiteral("readonly");
        QTest::newRow("disk full") << QStringLiteral("full");
        QTest::newRow("folder as target") << QStringLiteral("folder");
    }
    // Each fault has its own folder holding a known old file, so what is left afterwards can be
    // checked exactly.
    void failedWrite() {
        QFETCH(QString, fault);
        const QString folder = m_dir.filePath(QStringLiteral("failed-") + fault);
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/lettre.rtf");
        const QByteArray old = "{\\rtf1\\ansi Ancienne lettre}";
        QVERIFY(WriteAll(file, old));
        TFrmEditor ed;
        QVERIFY(ed.LoadFromFile(file));
        QCOMPARE(ed.Editor->toPlainText(), QStringLiteral("Ancienne lettre"));
        ed.Editor->moveCursor(QTextCursor::End);
        // The text is made long enough that the file written no longer fits the 16-byte cap of the
        // disk-full case.
        Type(ed.Editor, QStringLiteral(" corrigée avec un texte assez long"));
        ed.show();

        QString target = file;
        {
            // Both guards live only inside the block, so the checks after it run with them
            // destroyed.
            std::unique_ptr<ReadOnlyFolder> readOnly;
            std::unique_ptr<FileSizeCap> cap;
            if (fault == QLatin1String("readonly")) {
                readOnly = std::make_unique<ReadOnlyFolder>(folder);
                QVERIFY(readOnly->active());
            } else if (fault == QLatin1String("full")) {
                cap = std::make_unique<FileSizeCap>(16);
                QVERIFY(cap->active());
            } else {
                // A directory under the target name makes the write fail without any guard.
                target = folder + QStringLiteral("/dossier.rtf");
                QVERIFY(QDir().mkpath(target));
            }
            QVERIFY(!ed.SaveToFile(target));
            // Only when the target is the loaded file does closing try to save in place. That
            // second failure adds a second box, and the editor stays open.
            if (target == file) {
                // Closing: Yes saves in place, which fails: the editor stays.
                ed.reject();
                Answer(ed.PendingQuestion(), QMessageBox::Yes);
                QVERIFY(ed.isVisible());
            }
        }
        const QStringList boxes = TakeBoxes();
        // Two boxes when the close-and-save path ran, one otherwise, each an error naming the
        // target.
        QCOMPARE(boxes.size(), target == file ? 2 : 1);
        for (const QString& box : boxes) {
            QVERIFY(box.startsWith(QString::number(int(TBoxKind::Error)) + u'|'));
            QVERIFY2(box.contains(QDir::toNativeSeparators(target)), qPrintable(box));
        }
        QCOMPARE(ReadAll(file), old);
        QVERIFY(QFileInfo(target).isDir() || target == file);
        // The folder holds only the old letter, so a failed write leaves no extra file beside it.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("lettre.rtf")});
        QVERIFY(ed.Editor->document()->isModified());
        // The failed write keeps the old name; it does not switch to the target.
        QCOMPARE(ed.FileName(), file);
        ed.Editor->document()->setModified(false);
    }

    // Without a selection a format goes to the text typed next, never to
    // the text already there; with one, to the selection only.
    void formatWithoutSelection_data() {
        // The integer picks the branch in apply and changed below.
        QTest::addColumn<int>("command");
        QTest::newRow("bold") << 0;
        QTest::newRow("italic") << 1;
        QTest::newRow("underline") << 2;
        QTest::newRow("font name") << 3;
        QTest::newRow("font size") << 4;
    }
    void formatWithoutSelection() {
        QFETCH(int, command);
        TFrmEditor ed;
        ed.show();
        const QString family = QStringLiteral("DejaVu Serif");
        auto apply = [&] {
            // The font combo is typed into through its line edit, with the text replaced and
            // Return pressed to commit it.
            auto type = [](QComboBox* box, const QString& text) {
                box->lineEdit()->selectAll();
                Type(box->lineEdit(), text);
                QTest::keyClick(box->lineEdit(), Qt::Key_Return);
            };
            switch (command) {
            case 0:
                ed.BoldButton->trigger();
                break;
            case 1:
                ed.ItalicButton->trigger();
                break;
            case 2:
                ed.UnderlineButton->trigger();
                break;
            case 3:
                type(ed.FontName, family);
                break;
            default:
                // A size outside the combo's list must still be taken as typed.
                type(ed.FontSize, QStringLiteral("13")); // a size not in the list
                break;
            }
        };
        auto changed = [&](const QTextCharFormat& f) {
            switch (command) {
            case 0:
                return f.fontWeight() >= QFont::Bold;
            case 1:
                return f.fontItalic();
            case 2:
                return f.fontUnderline();
            case 3:
                return f.fontFamilies().toStringList() == QStringList{family};
            default:
                return f.fontPointSize() == 13;
            }
        };
        // The format is applied after "abc" with no selection, then "x" is typed. Only position 3,
        // the 'x', may carry it.
        Type(ed.Editor, QStringLiteral("abc"));
        apply();
        Type(ed.Editor, QStringLiteral("x"));
        const QTextDocument* doc = ed.Editor->document();
        QCOMPARE(doc->toPlainText(), QStringLiteral("abcx"));
        for (int i = 0; i < 3; ++i)
            QVERIFY2(!changed(FormatAt(doc, i)), qPrintable(QString::number(i)));
        QVERIFY(changed(FormatAt(doc, 3)));
        // The document keeps this default font's name.
        QCOMPARE(doc->defaultFont().family(), QStringLiteral("MS Sans Serif"));
        // The family actually used is an installed one, even when the named font is not installed.
        QVERIFY(QFontDatabase::families().contains(QFontInfo(doc->defaultFont()).family()));

        // The selection "b" only.
        QTextCursor c(ed.Editor->document());
        // Positions 1 to 2 select "b" only. The 'x' at 3 keeps its earlier format, which the check
        // after confirms.
        c.setPosition(1);
        c.setPosition(2, QTextCursor::KeepAnchor);
        ed.Editor->setTextCursor(c);
        apply();
        QVERIFY(!changed(FormatAt(doc, 0)));
        QVERIFY(changed(FormatAt(doc, 1)));
        QVERIFY(!changed(FormatAt(doc, 2)));
        QVERIFY(changed(FormatAt(doc, 3)));
        ed.Editor->document()->setModified(false);
    }

    // The toolbar follows the caret.
    void toolbarFollowsCaret() {
        const QString file = Folder() + QStringLiteral("suivi.rtf");
        // RTF sizes are in half points, so \fs20 is 10 and \fs28 is 14. The last paragraph is a
        // bulleted one at a 720 left indent with a -360 first line.
        QVERIFY(WriteAll(file, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                               "\\f0\\fs20 simple \\b\\i\\ul\\f1\\fs28 riche\\par"
                               "\\qc centre\\par\\pard\\qr droite\\par"
                               "\\pard{\\pntext\\'B7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'B7}}"
                               "\\fi-360\\li720 puce\\par}"));
        TFrmEditor ed;
        QVERIFY(ed.LoadFromFile(file));
        const QTextDocument* doc = ed.Editor->document();
        // find selects the word; clearing the selection leaves the caret just after it, so the
        // toolbar shows that word's last character.
        auto caretAfter = [&](const QString& word) {
            QTextCursor c = doc->find(word);
            c.clearSelection();
            ed.Editor->setTextCursor(c);
        };
        caretAfter(QStringLiteral("simple"));
        QCOMPARE(ed.FontName->currentText(), QStringLiteral("Arial"));
        QCOMPARE(ed.FontSize->currentText(), QStringLiteral("10"));
        QVERIFY(!ed.BoldButton->isChecked());
        QVERIFY(ed.LeftAlign->isChecked());
        caretAfter(QStringLiteral("riche"));
        QCOMPARE(ed.FontName->currentText(), QStringLiteral("Courier New"));
        QCOMPARE(ed.FontSize->currentText(), QStringLiteral("14"));
        QVERIFY(ed.BoldButton->isChecked());
        QVERIFY(ed.ItalicButton->isChecked());
        QVERIFY(ed.UnderlineButton->isChecked());
        QVERIFY(!ed.BulletsButton->isChecked());
        caretAfter(QStringLiteral("centre"));
        QVERIFY(ed.CenterAlign->isChecked());
        QVERIFY(!ed.LeftAlign->isChecked());
        caretAfter(QStringLiteral("droite"));
        QVERIFY(ed.RightAlign->isChecked());
        caretAfter(QStringLiteral("puce"));
        QVERIFY(ed.BulletsButton->isChecked());
        // The bullet paragraph's 720 and -360 twips give a first line at 18 pt and a left indent
        // 18 pt past it.
        QCOMPARE(ed.Ruler->Indents(), (TRulerIndents{18, 18, 0}));
        // "puce" is the fourth paragraph; after its four letters the caret is in column 5.
        QCOMPARE(ed.PositionText(), QStringLiteral("Ligne:   4   Col:   5"));

        // Bullets off and on again: the paragraph leaves the list, then
        // comes back with a visible bullet.
        ed.BulletsButton->trigger();
        QVERIFY(!ed.Editor->textCursor().currentList());
        QVERIFY(!ed.BulletsButton->isChecked());
        caretAfter(QStringLiteral("droite"));
        ed.BulletsButton->trigger();
        const QTextBlock droite = BlockWith(doc, QStringLiteral("droite"));
        QVERIFY(droite.textList());
        QCOMPARE(droite.textList()->format().style(), QTextListFormat::ListDisc);
        // The new bullet paragraph gets 48 px left and -24 px first line, which are 36 pt and -18
        // pt, matching the file's own bullet.
        QCOMPARE(droite.blockFormat().leftMargin(), 48.0);
        QCOMPARE(droite.blockFormat().textIndent(), -24.0);
        ed.Editor->document()->setModified(false);
    }

    // A file that is not RTF opens as text: by its byte-order mark, else
    // UTF-8 when valid, else Windows-1252.
    void openTextFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Read back, the CR LF becomes a single paragraph break, which the expected "\n" text
        // shows.
        const QString text = QStringLiteral("Lettre à Jérôme\r\nDeuxième ligne : 12 €");
        QTest::newRow("UTF-8") << text.toUtf8();
        QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QTest::newRow("Windows-1252")
            << QByteArray("Lettre \xE0 J\xE9r\xF4me\r\nDeuxi\xE8me ligne : 12 \x80");
        // The UTF-16 row is the little-endian encoding preceded by its byte-order mark.
        QStringEncoder utf16(QStringConverter::Utf16LE);
        QTest::newRow("UTF-16 BOM") << QByteArray("\xFF\xFE") + QByteArray(utf16(text));
    }
    void openTextFile() {
        QFETCH(QByteArray, bytes);
        const QString file = Folder() + QStringLiteral("lettre.TXT");
        QVERIFY(WriteAll(file, bytes));
        TFrmEditor ed;
        QVERIFY(ed.LoadFromFile(file));
        // Every encoding must read back as the same text.
        QCOMPARE(ed.Editor->toPlainText(),
                 QStringLiteral("Lettre à Jérôme\nDeuxième ligne : 12 €"));
        QCOMPARE(ed.windowTitle(), QStringLiteral("lettre.TXT - Tarvelinaro"));
        // Opening a text file leaves the document unchanged, so closing it asks nothing.
        QVERIFY(!ed.Editor->document()->isModified());
    }

    // A ".txt" name in any case is saved as UTF-8 text with its BOM, any
    // other as RTF.
    void saveByExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("text");
        QTest::newRow(".TXT") << QStringLiteral("copie.TXT") << true;
        QTest::newRow(".txt") << QStringLiteral("copie.txt") << true;
        QTest::newRow(".Rtf") << QStringLiteral("copie.Rtf") << false;
        QTest::newRow(".doc") << QStringLiteral("copie.doc") << false;
    }
    void saveByExtension() {
        QFETCH(QString, name);
        QFETCH(bool, text);
        TFrmEditor ed;
        // Two paragraphs, the second bold, so an RTF save has formatting to keep while a text save
        // drops it.
        Type(ed.Editor, QStringLiteral("Première"));
        QTest::keyClick(ed.Editor, Qt::Key_Return);
        ed.BoldButton->trigger();
        Type(ed.Editor, QStringLiteral("ligne 2 €"));
        const QString file = Folder() + name;
        QVERIFY(ed.SaveToFile(file));
        const QByteArray bytes = ReadAll(file);
        // A text save writes a UTF-8 byte-order mark and CR LF between paragraphs.
        if (text)
            QCOMPARE(bytes,
                     QByteArray("\xEF\xBB\xBF") + QStringLiteral("Première\r\nligne 2 €").toUtf8());
        else {
            QCOMPARE(rtf::Read(bytes).text(), QStringLiteral("Première\nligne 2 €"));
            // The default font keeps its name in the file, whatever font
            // shows it here.
            QVERIFY(bytes.contains("MS Sans Serif"));
        }
        QCOMPARE(ed.FileName(), file);
        TFrmEditor again;
        QVERIFY(again.LoadFromFile(file));
        // Both kinds read back as the same plain text.
        QCOMPARE(again.Editor->toPlainText(), QStringLiteral("Première\nligne 2 €"));
    }

    // "Ouvrir en lecture seule..." through its dialog, in the program's
    // folder: the text cannot be changed.
    void openReadOnlyThroughDialog() {
        const QString file = Folder() + QStringLiteral("lecture.rtf");
        QVERIFY(WriteAll(file, "{\\rtf1\\ansi Lecture seule}"));
        TFrmEditor ed;
        ed.show();
        // The open dialog starts in the program's folder.
        ed.FileOpenReadOnlyCmd->trigger();
        QFileDialog* dialog = ed.PendingFileDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(dialog->directory().absolutePath(), QDir(Folder()).absolutePath());
        dialog->selectFile(file);
        static_cast<QDialog*>(dialog)->accept(); // the dialog's own accept (Enter)
        FlushDeletes();
        QCOMPARE(ed.FileName(), file);
        // Opening through this command makes the text read-only, so only Copy stays enabled among
        // the edit and format commands.
        QVERIFY(ed.Editor->isReadOnly());
        ed.Editor->selectAll();
        QVERIFY(ed.EditCopyCmd->isEnabled());
        QVERIFY(!ed.EditCutCmd->isEnabled());
        QVERIFY(!ed.EditPasteCmd->isEnabled());
        QVERIFY(!ed.BoldButton->isEnabled());
        // Typed keys are ignored, leaving the text as loaded.
        Type(ed.Editor, QStringLiteral("x"));
        QCOMPARE(ed.Editor->toPlainText(), QStringLiteral("Lecture seule"));
        // New: an empty, editable, unchanged document.
        ed.FileNewCmd->trigger();
        QCOMPARE(ed.FileName(), QStringLiteral("Sans nom"));
        QCOMPARE(ed.windowTitle(), QStringLiteral("Sans nom - Tarvelinaro"));
        QVERIFY(!ed.Editor->isReadOnly());
        QVERIFY(ed.Editor->toPlainText().isEmpty());
        QVERIFY(!ed.Editor->document()->isModified());
    }

    // A file dropped on the text opens, the first of several, once the
    // changed text is given up.
    void dropOpensFirstFile() {
        const QString first = Folder() + QStringLiteral("premier.rtf");
        const QString second = Folder() + QStringLiteral("second.rtf");
        QVERIFY(WriteAll(first, "{\\rtf1\\ansi Premier}"));
        QVERIFY(WriteAll(second, "{\\rtf1\\ansi Second}"));
        TFrmEditor ed;
        ed.show();
        Type(ed.Editor, QStringLiteral("brouillon"));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
        const QPointF at(20, 20);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(ed.Editor->viewport(), &enter);
        // The drag must be accepted on entering, or the drop would not reach the editor.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(ed.Editor->viewport(), &drop);
        // The typed "brouillon" makes the drop ask to save the untitled text before opening
        // anything.
        QVERIFY(ed.PendingQuestion());
        QCOMPARE(ed.PendingQuestion()->text(),
                 QStringLiteral("Enregistrer les modifications dans :\r\n Sans nom?"));
        // No gives up the draft; only the first dropped file is opened and the second is ignored.
        Answer(ed.PendingQuestion(), QMessageBox::No);
        QCOMPARE(ed.FileName(), first);
        QCOMPARE(ed.Editor->toPlainText(), QStringLiteral("Premier"));
    }

    // Cut and copy follow the selection, undo the control's undo, paste
    // the clipboard; the status bar the caret, the changes and the hints.
    void commandsFollowTheText() {
        TFrmEditor ed;
        ed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ed));
        // A new editor offers no undo, cut or copy, and shows no changed mark.
        QVERIFY(!ed.EditUndoCmd->isEnabled());
        QVERIFY(!ed.EditCutCmd->isEnabled());
        QVERIFY(!ed.EditCopyCmd->isEnabled());
        QCOMPARE(ed.ModifiedText(), QString());
        Type(ed.Editor, QStringLiteral("abc"));
        QCOMPARE(ed.PositionText(), QStringLiteral("Ligne:   1   Col:   4"));
        QTest::keyClick(ed.Editor, Qt::Key_Return);
        Type(ed.Editor, QStringLiteral("d"));
        QCOMPARE(ed.PositionText(), QStringLiteral("Ligne:   2   Col:   2"));
        QCOMPARE(ed.ModifiedText(), QStringLiteral("Modifié"));
        QVERIFY(ed.EditUndoCmd->isEnabled());
        QVERIFY(!ed.EditCutCmd->isEnabled());
        // Shift+Left selects the "d" just typed, which enables cut and copy.
        QTest::keyClick(ed.Editor, Qt::Key_Left, Qt::ShiftModifier);
        QVERIFY(ed.EditCutCmd->isEnabled());
        QVERIFY(ed.EditCopyCmd->isEnabled());
        // Copy fills the clipboard, so paste becomes enabled.
        ed.EditCopyCmd->trigger();
        QVERIFY(ed.EditPasteCmd->isEnabled());
        QTest::keyClick(ed.Editor, Qt::Key_Right);
        QVERIFY(!ed.EditCutCmd->isEnabled());
        QVERIFY(!ed.EditCopyCmd->isEnabled());
        // Paste follows the clipboard: clearing it disables paste, and setting text enables it
        // again.
        QApplication::clipboard()->clear();
        QVERIFY(!ed.EditPasteCmd->isEnabled());
        QApplication::clipboard()->setText(QStringLiteral("collé"));
        QVERIFY(ed.EditPasteCmd->isEnabled());
        ed.EditPasteCmd->trigger();
        // The caret, moved right past the selection, is at the end, so the paste lands after "d".
        QCOMPARE(ed.Editor->toPlainText(), QStringLiteral("abc\ndcollé"));
        // Undoing everything takes the text back to empty and the document back to unchanged, with
        // the changed mark cleared.
        while (ed.EditUndoCmd->isEnabled())
            ed.EditUndoCmd->trigger();
        QVERIFY(ed.Editor->toPlainText().isEmpty());
        QVERIFY(!ed.Editor->document()->isModified());
        QCOMPARE(ed.ModifiedText(), QString());

        // The hint of what is under the mouse.
        QWidget* save = ed.ToolBar->widgetForAction(ed.FileSaveCmd);
        QVERIFY(save);
        QTest::mouseMove(save);
        QCOMPARE(ed.HintText(), QStringLiteral("Enregistrer le document"));
    }
};

int main(int argc, char** argv) {
    // A QApplication is created because the tests use widgets, dialogs and the clipboard.
    QApplication app(argc, argv);
    Tst_Editor test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor.moc"
