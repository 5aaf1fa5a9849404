#pragma once

// "Editeur de courrier": the letter editor where a fleet manager reads,
// corrects, saves and prints a letter filled from a template (the driver's
// infractions). Rich text is read and written through core/rtf.h and
// core/rtf_document.h; this window only binds the widgets to them.
// Opened window-modal with open(); nothing here waits: every dialog and
// question is opened with open() and answers through its signal.

#include "core/letter.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTextEdit>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QFileDialog;
class QLabel;
class QMenuBar;
class QMessageBox;
class QPrinter;
class QStatusBar;
class QTextBlockFormat;
class QTextCharFormat;
class QToolBar;
class TEditorRuler;
struct TRulerIndents;
enum class TIndentMarker;

// The text area: drops of files go to the window (opened as documents),
// never into the text; pasted pictures are refused (the letter's file keeps
// text only).
class TLetterEdit : public QTextEdit {
public:
    explicit TLetterEdit(QWidget* parent) : QTextEdit(parent) {}
    std::function<void(const QString& file)> onFileDropped;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
};

class TFrmEditor : public QDialog {
    Q_OBJECT
public:
    explicit TFrmEditor(QWidget* parent = nullptr);
    ~TFrmEditor() override;

    // Fills `templateFile` for a driver: the document is named after the
    // template and the driver (nothing is written yet), the placeholders get
    // their values, and the letter counts as changed; its first save asks
    // for a name. An unreadable template is reported naming the file, and
    // false is returned (the editor should then not be shown).
    bool LoadInfractionFile(const QString& templateFile, const QString& civility,
                            const QString& infractions, const QString& endDate,
                            const QString& startDate, const QString& issueDate,
                            const QString& driverName);

    // A new editor (deleted once closed) filled from the template and opened
    // window-modal on `parent`; nullptr when the template cannot be read.
    static TFrmEditor* OpenInfractionLetter(QWidget* parent, const QString& templateFile,
                                            const letter::TLetterFields& fields);

    // The document's file name ("Sans nom" for a new one).
    QString FileName() const { return FFileName; }

    // Opens a file as the document: RTF when its bytes are, otherwise text.
    // A read failure is reported and leaves the document as it was.
    bool LoadFromFile(const QString& path, bool readOnly = false);
    // Writes the document to `path` (text for a ".txt" name, RTF otherwise)
    // and makes it the document's name. A failure keeps the old file, is
    // reported, and leaves the document changed.
    bool SaveToFile(const QString& path);
    // Prints the document, the print job titled with its full file name.
    void PrintDocument(QPrinter* printer) const;

    // The commands, as the menus and the toolbar offer them.
    void FileNew();
    void FileOpen(bool readOnly = false);
    void FileSave();
    void FileSaveAs();
    void FilePrint();
    void EditFont();

    // The question or dialog opened by the last command while it waits for
    // its answer, for tests (none once answered).
    QMessageBox* PendingQuestion() const;
    QFileDialog* PendingFileDialog() const;
    QDialog* PendingDialog() const;

    // The status bar's panels: caret position, "Modifié", hint.
    QString PositionText() const;
    QString ModifiedText() const;
    QString HintText() const;

    QTextEdit* Editor = nullptr;
    TEditorRuler* Ruler = nullptr;
    QMenuBar* MainMenu = nullptr;
    QToolBar* ToolBar = nullptr;
    QStatusBar* StatusBar = nullptr;
    QComboBox* FontName = nullptr;
    QComboBox* FontSize = nullptr;
    QAction* FileNewCmd = nullptr;
    QAction* FileOpenCmd = nullptr;
    QAction* FileOpenReadOnlyCmd = nullptr;
    QAction* FileSaveCmd = nullptr;
    QAction* FileSaveAsCmd = nullptr;
    QAction* FilePrintCmd = nullptr;
    QAction* FileExitCmd = nullptr;
    QAction* EditUndoCmd = nullptr;
    QAction* EditCutCmd = nullptr;
    QAction* EditCopyCmd = nullptr;
    QAction* EditPasteCmd = nullptr;
    QAction* EditFontCmd = nullptr;
    QAction* BoldButton = nullptr;
    QAction* ItalicButton = nullptr;
    QAction* UnderlineButton = nullptr;
    QAction* LeftAlign = nullptr;
    QAction* CenterAlign = nullptr;
    QAction* RightAlign = nullptr;
    QAction* BulletsButton = nullptr;

public slots:
    // Closing (the close button, Escape) asks first to save a changed text.
    void reject() override;

protected:
    bool event(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void SetFileName(const QString& name);
    void SetDocumentFromBytes(const QByteArray& bytes);
    void ResetDocument(); // after a load: no undo, not changed

    // Runs `then` once a changed text is saved or given up ("Enregistrer les
    // modifications"); nothing when the user cancels or the save fails.
    void QuerySave(std::function<void()> then);
    // Saves in place, or through "Save As" when the document has no name of
    // its own yet; `done` gets whether it was written.
    void Save(std::function<void(bool saved)> done);
    void SaveAs(std::function<void(bool saved)> done);
    void ConfirmReplace(const QString& path, std::function<void(bool saved)> done);
    void OpenDroppedFile(const QString& path);
    QFileDialog* NewFileDialog(const QString& caption);

    // Formatting of the selection, or of the text typed next at the caret.
    void ApplyCharFormat(const QTextCharFormat& format);
    void SetAlignment(Qt::Alignment alignment);
    void ToggleBullets(bool on);
    void ApplyRulerIndents(const TRulerIndents& indents, TIndentMarker marker);

    // The toolbar, ruler, commands and status bar following the caret.
    void CharFormatChanged(const QTextCharFormat& format);
    void CaretMoved();
    void UpdateCommands();
    void UpdateModified(bool modified);

    QString FFileName;
    // A filled letter has a derived name that may already hold an earlier
    // letter: its first save asks for the name.
    bool m_saveAsFirst = false;
    QLabel* m_positionPanel = nullptr;
    QLabel* m_modifiedPanel = nullptr;
    QLabel* m_hintPanel = nullptr;
    QActionGroup* m_alignGroup = nullptr;
    QPointer<QMessageBox> m_question;
    QPointer<QFileDialog> m_fileDialog;
    QPointer<QDialog> m_otherDialog;
    std::unique_ptr<QPrinter> m_printer;
};
