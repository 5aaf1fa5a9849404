/*
 * A letter editor window built on QTextEdit: it loads RTF or plain text from a file, a drop or a
 * letter template with its fields filled, lets the user format characters and paragraphs through
 * menus, a toolbar and a ruler, then saves or prints. Every question and dialog is opened with
 * open() and answers through a callback, so anything that could lose changes goes through
 * QuerySave with a continuation that runs only after the user's answer. The QTextEdit's signals
 * drive the status panels and the command states: caret moves redraw position, ruler and alignment
 * buttons, format changes redraw the font lists and style buttons. The pending-dialog members let
 * reject ignore a close while a question or dialog waits.
 */
#include "views/editor.h"

#include "core/globals.h"
#include "core/rtf.h"
#include "core/rtf_document.h"
#include "errors.h"
#include "paths.h"
#include "textfile.h"
#include "views/msgbox.h"
#include "views/ruler.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>

namespace {

// The family the editor's default font asks for; SubstituteDefaultFamily maps it to the
// application's font where it is not installed.
const QString kDefaultFamily = QStringLiteral("MS Sans Serif");
// The text keeps this margin at the left and the right of the text area;
// the ruler's origin is the text's left edge.
constexpr int kTextMargin = 6;
// The ruler's factor, so that indents in ruler points and block margins in document pixels convert
// both ways with one number.
constexpr double kPixelsPerPoint = letter::ruler::kPixelsPerPoint;
// A bullet turned on for a paragraph without indent: the text one tab stop
// in, the bullet half a tab stop before it.
constexpr double kBulletLeft = letter::kTabStopPoints * kPixelsPerPoint;
// Negative, so the first line (where the bullet sits) starts half of kBulletLeft left of the other
// lines: with kBulletLeft = L, the wrapped lines start at L and the first line at L/2.
constexpr double kBulletIndent = -kBulletLeft / 2;

// The default letters name a font of Windows: it is shown with an installed
// font while the files keep its name.
void SubstituteDefaultFamily() {
    // A function-local static is initialised once per process, so the substitution is inserted at
    // most once however many editor windows open.
    static const bool done = [] {
        // Only when the family is neither installed (compared case-insensitively) nor already
        // given substitutes; an existing substitution is left as it is.
        if (!QFontDatabase::families().contains(kDefaultFamily, Qt::CaseInsensitive) &&
            QFont::substitutes(kDefaultFamily).isEmpty())
            QFont::insertSubstitution(kDefaultFamily, QApplication::font().family());
        return true;
    }();
    // The flag only serves to run the lambda once.
    Q_UNUSED(done);
}

// The first file of a drop; nothing when the first item is not a local file.
QString DroppedFile(const QMimeData* mime) {
    // Null mime data, no URLs or an empty URL list all give an empty string, which every caller
    // reads as "not a file drop".
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty())
        return {};
    // Only the first URL counts; the other files of a multi-file drop are left out.
    const QUrl url = mime->urls().constFirst();
    // A remote URL gives an empty string as well, so such a drag is not accepted as a file.
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The order matters: SaveAs compares the chosen filter with the second entry to switch the default
// suffix to "txt".
QStringList FileFilters() {
    return {QStringLiteral("Rich Text Files (*.RTF *.rtf)"),
            QStringLiteral("Text Files (*.TXT *.txt)")};
}

// Reads a whole file; the reason of a failure goes to `error`.
std::optional<QByteArray> ReadWholeFile(const QString& path, QString* error) {
    // A directory gets its own message before any open is tried.
    if (QFileInfo(path).isDir()) {
        *error = QStringLiteral("C'est un dossier.");
        return std::nullopt;
    }
    QFile f(path);
    // The system's reason for the failure is handed back for the error box.
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return std::nullopt;
    }
    QByteArray bytes = f.readAll();
    // readAll reports no error itself, so the device's error state is checked after it; a read
    // that fails midway gives no bytes rather than a partial file.
    if (f.error() != QFileDevice::NoError) {
        *error = f.errorString();
        return std::nullopt;
    }
    return bytes;
}

QMessageBox* Question(QWidget* parent, const QString& text) {
    // Three answers; the box deletes itself once closed, so callers read the answer from its
    // finished signal.
    auto* box = new QMessageBox(QMessageBox::Question, BoxTitle(TBoxKind::Confirm), text,
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Enter answers Yes and Escape Cancel; ConfirmReplace changes the default to No.
    box->setDefaultButton(QMessageBox::Yes);
    box->setEscapeButton(QMessageBox::Cancel);
    return box;
}

// Any button that is not a standard one would map through standardButton; only Yes and No are
// acted on by callers.
QMessageBox::StandardButton Answer(QMessageBox* box) {
    // Closed without a button (Escape, the close button): cancelled.
    return box->clickedButton() ? box->standardButton(box->clickedButton()) : QMessageBox::Cancel;
}

// An editable list of the toolbar: an item picked (or typed, then Enter or
// leaving the box) goes through the box's activation; a value typed that
// is not in the list goes on Enter.
void BindCombo(QComboBox* box, std::function<void(const QString&)> apply) {
    // Blank text is ignored and the value is trimmed, so "  Arial " applies "Arial".
    QObject::connect(box, &QComboBox::textActivated, box, [apply](const QString& text) {
        if (!text.trimmed().isEmpty())
            apply(text.trimmed());
    });
    // Enter on a value the list holds is left to textActivated; the check keeps such a value from
    // being applied twice.
    QObject::connect(box->lineEdit(), &QLineEdit::returnPressed, box, [box, apply] {
        const QString text = box->lineEdit()->text().trimmed();
        // MatchFixedString compares case-insensitively, so typing "arial" when "Arial" is listed
        // also counts as a listed value here.
        if (!text.isEmpty() && box->findText(text, Qt::MatchFixedString) < 0)
            apply(text);
    });
}

// Shows `text` in an editable list, its item selected when it has one (so
// that the box activates an item typed again).
void ShowInCombo(QComboBox* box, const QString& text) {
    // Case-insensitive search, so the box shows the list's own spelling of a family typed in other
    // case.
    const int index = box->findText(text, Qt::MatchFixedString);
    // Index -1 clears the selection for a value that is not listed; the call is skipped when
    // nothing changes.
    if (index != box->currentIndex())
        box->setCurrentIndex(index);
    // A value with no item, such as a size of 10.5, is still shown as typed text.
    box->setEditText(index >= 0 ? box->itemText(index) : text);
}

} // namespace

// ---------------------------------------------------------------- text area

void TLetterEdit::dragEnterEvent(QDragEnterEvent* e) {
    // A local file is accepted for the window to open; any other drag goes to QTextEdit's own
    // handling of text drops.
    if (!DroppedFile(e->mimeData()).isEmpty())
        e->acceptProposedAction();
    else
        QTextEdit::dragEnterEvent(e);
}

void TLetterEdit::dragMoveEvent(QDragMoveEvent* e) {
    // Same test as on enter, so the drop cursor stays accepted while a file moves over the text.
    if (!DroppedFile(e->mimeData()).isEmpty())
        e->acceptProposedAction();
    else
        QTextEdit::dragMoveEvent(e);
}

void TLetterEdit::dropEvent(QDropEvent* e) {
    // A non-file drop is inserted as text by QTextEdit; a file drop is handed to the window
    // instead.
    const QString file = DroppedFile(e->mimeData());
    if (file.isEmpty()) {
        QTextEdit::dropEvent(e);
        return;
    }
    e->acceptProposedAction();
    // With no callback set, the file drop is accepted and nothing else happens.
    if (onFileDropped)
        onFileDropped(file);
}

bool TLetterEdit::canInsertFromMimeData(const QMimeData* source) const {
    // Only text or HTML content may be pasted or dropped into the letter; data with neither, such
    // as an image alone, is refused before QTextEdit's own check.
    if (!source->hasText() && !source->hasHtml())
        return false;
    return QTextEdit::canInsertFromMimeData(source);
}

// ------------------------------------------------------------------ window

TFrmEditor::TFrmEditor(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FrmEditor"));
    setWindowTitle(QStringLiteral("Editeur de courrier"));
    setAccessibleName(QStringLiteral("Editeur de courrier"));
    setAcceptDrops(true);
    resize(760, 560);
    // Done before the editor's font is built, so the default family resolves to an installed font
    // from the start.
    SubstituteDefaultFamily();

    auto* edit = new TLetterEdit(this);
    edit->onFileDropped = [this](const QString& file) {
        OpenDroppedFile(file);
    };
    Editor = edit;
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setStatusTip(QStringLiteral("Texte du courrier"));
    Editor->setFrameShape(QFrame::NoFrame);
    Editor->setAcceptRichText(true);
    Editor->setAcceptDrops(true);
    Editor->setLineWrapMode(QTextEdit::WidgetWidth);
    QFont font(kDefaultFamily);
    // pointSizeF is -1 for a font set in pixels, which falls back to 10 points.
    const qreal size = QApplication::font().pointSizeF();
    font.setPointSizeF(size > 0 ? size : 10);
    // The widget's font is the document's default font (a style sheet or a
    // font change gives the document the widget's font again).
    Editor->setFont(font);
    Editor->document()->setDefaultFont(font);
    // The same margin on both sides keeps the ruler's origin on the text's left edge.
    Editor->document()->setDocumentMargin(kTextMargin);
    // Tab stops converted with the ruler's factor so they line up with the ruler's marks.
    Editor->setTabStopDistance(letter::kTabStopPoints * kPixelsPerPoint);

    Ruler = new TEditorRuler(this);
    // A marker dragged on the ruler changes the paragraph at the caret through ApplyRulerIndents.
    connect(
        Ruler, &TEditorRuler::IndentsChanged, this,
        [this](const TRulerIndents& in, TIndentMarker marker) { ApplyRulerIndents(in, marker); });

    // Actions first, since the menus and toolbar add them; the toolbar creates FontName and
    // FontSize, which UpdateCommands and CharFormatChanged use from the calls at the end of this
    // constructor.
    CreateActions();
    CreateMenus();
    CreateToolBar();

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    m_positionPanel = new QLabel(StatusBar);
    m_positionPanel->setObjectName(QStringLiteral("PositionPanel"));
    // Room for four-digit line and column numbers, so the panels beside it do not shift as the
    // caret moves.
    m_positionPanel->setMinimumWidth(m_positionPanel->fontMetrics().horizontalAdvance(
        QStringLiteral("Ligne: 0000   Col: 0000")));
    m_modifiedPanel = new QLabel(StatusBar);
    m_modifiedPanel->setObjectName(QStringLiteral("ModifiedPanel"));
    m_modifiedPanel->setMinimumWidth(
        m_modifiedPanel->fontMetrics().horizontalAdvance(QStringLiteral("Modifié")) + 12);
    // Plain text, so a file name or a hint is never read as HTML.
    m_positionPanel->setTextFormat(Qt::PlainText);
    m_modifiedPanel->setTextFormat(Qt::PlainText);
    m_hintPanel = new QLabel(StatusBar);
    m_hintPanel->setTextFormat(Qt::PlainText);
    m_hintPanel->setObjectName(QStringLiteral("HintPanel"));
    StatusBar->addWidget(m_positionPanel);
    StatusBar->addWidget(m_modifiedPanel);
    // Stretch 1: the hint panel takes the width the two fixed panels leave.
    StatusBar->addWidget(m_hintPanel, 1);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->setMenuBar(MainMenu);
    main->addWidget(ToolBar);
    main->addWidget(Ruler);
    main->addWidget(Editor, 1);
    main->addWidget(StatusBar);

    QTextDocument* doc = Editor->document();
    // The document's modified flag drives the "Modifié" panel.
    connect(doc, &QTextDocument::modificationChanged, this,
            [this](bool modified) { UpdateModified(modified); });
    // Undo availability, selection, clipboard content and focus all change which commands
    // UpdateCommands enables, so each of them triggers it.
    connect(doc, &QTextDocument::undoAvailable, this, [this] { UpdateCommands(); });
    connect(Editor, &QTextEdit::copyAvailable, this, [this] { UpdateCommands(); });
    connect(Editor, &QTextEdit::selectionChanged, this, [this] { UpdateCommands(); });
    connect(Editor, &QTextEdit::cursorPositionChanged, this, [this] { CaretMoved(); });
    connect(Editor, &QTextEdit::currentCharFormatChanged, this,
            [this](const QTextCharFormat& f) { CharFormatChanged(f); });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { UpdateCommands(); });
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateCommands(); });

    // The editor always opens on a letter, so a file named on the command
    // line is never opened here.
    SetFileName(letter::UntitledName());
    // Starts on an empty, unmodified document with no undo history and the status panels drawn.
    ResetDocument();
    CharFormatChanged(Editor->currentCharFormat());
}

TFrmEditor::~TFrmEditor() {
    // The application's signals would otherwise still reach this window
    // while QDialog's destructor hides it (focus moves): nothing of the
    // editor is left to update by then.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
    disconnect(Editor, nullptr, this, nullptr);
    disconnect(Editor->document(), nullptr, this, nullptr);
}

void TFrmEditor::CreateActions() {
    // Builds one action owned by the window; the same text serves as status tip and tool tip, an
    // empty theme name leaves no icon and empty keys no shortcut.
    auto action = [this](const char* name, const QString& text, const QString& tip,
                         const QString& themeIcon, const QKeySequence& keys = {}) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setStatusTip(tip);
        a->setToolTip(tip);
        if (!themeIcon.isEmpty())
            a->setIcon(QIcon::fromTheme(themeIcon));
        if (!keys.isEmpty())
            a->setShortcut(keys);
        return a;
    };
    FileNewCmd =
        action("FileNewCmd", QStringLiteral("&New"), QStringLiteral("Créer un nouveau document"),
               QStringLiteral("document-new"), QKeySequence::New);
    FileOpenCmd = action("FileOpenCmd", QStringLiteral("&Open..."),
                         QStringLiteral("Ouvrir un document existant"),
                         QStringLiteral("document-open"), QKeySequence::Open);
    FileOpenReadOnlyCmd =
        action("FileOpenReadOnlyCmd", QStringLiteral("Ouvrir en lecture seule..."),
               QStringLiteral("Ouvrir un document sans pouvoir le modifier"), QString());
    FileSaveCmd =
        action("FileSaveCmd", QStringLiteral("&Save"), QStringLiteral("Enregistrer le document"),
               QStringLiteral("document-save"), QKeySequence::Save);
    FileSaveAsCmd = action("FileSaveAsCmd", QStringLiteral("Save &As..."),
                           QStringLiteral("Enregistrer le document sous un autre nom"),
                           QStringLiteral("document-save-as"), QKeySequence::SaveAs);
    FilePrintCmd =
        action("FilePrintCmd", QStringLiteral("&Print..."), QStringLiteral("Imprimer le document"),
               QStringLiteral("document-print"), QKeySequence::Print);
    FileExitCmd = action("FileExitCmd", QStringLiteral("E&xit"),
                         QStringLiteral("Fermer l'éditeur de courrier"), QString());
    EditUndoCmd = action("EditUndoCmd", QStringLiteral("&Undo"),
                         QStringLiteral("Annuler la dernière modification"),
                         QStringLiteral("edit-undo"), QKeySequence::Undo);
    EditCutCmd = action("EditCutCmd", QStringLiteral("Cu&t"),
                        QStringLiteral("Couper la sélection dans le presse-papiers"),
                        QStringLiteral("edit-cut"), QKeySequence::Cut);
    EditCopyCmd = action("EditCopyCmd", QStringLiteral("&Copy"),
                         QStringLiteral("Copier la sélection dans le presse-papiers"),
                         QStringLiteral("edit-copy"), QKeySequence::Copy);
    EditPasteCmd = action("EditPasteCmd", QStringLiteral("&Paste"),
                          QStringLiteral("Coller le contenu du presse-papiers"),
                          QStringLiteral("edit-paste"), QKeySequence::Paste);
    EditFontCmd = action("EditFontCmd", QStringLiteral("&Font..."),
                         QStringLiteral("Choisir la police du texte"), QString());
    BoldButton = action("BoldButton", QStringLiteral("G"), QStringLiteral("Gras"),
                        QStringLiteral("format-text-bold"), QKeySequence::Bold);
    ItalicButton = action("ItalicButton", QStringLiteral("I"), QStringLiteral("Italique"),
                          QStringLiteral("format-text-italic"), QKeySequence::Italic);
    UnderlineButton = action("UnderlineButton", QStringLiteral("S"), QStringLiteral("Souligné"),
                             QStringLiteral("format-text-underline"), QKeySequence::Underline);
    LeftAlign = action("LeftAlign", QStringLiteral("Gauche"), QStringLiteral("Aligner à gauche"),
                       QStringLiteral("format-justify-left"));
    CenterAlign = action("CenterAlign", QStringLiteral("Centre"), QStringLiteral("Centrer"),
                         QStringLiteral("format-justify-center"));
    RightAlign = action("RightAlign", QStringLiteral("Droite"), QStringLiteral("Aligner à droite"),
                        QStringLiteral("format-justify-right"));
    BulletsButton =
        action("BulletsButton", QStringLiteral("Puces"), QStringLiteral("Liste à puces"),
               QStringLiteral("format-list-unordered"));
    // Without an icon theme the toolbar shows these words, in French like
    // the rest of the window.
    const std::pair<QAction*, const char*> words[] = {
        {FileNewCmd, "Nouveau"},    {FileOpenCmd, "Ouvrir"}, {FileSaveCmd, "Enregistrer"},
        {FilePrintCmd, "Imprimer"}, {EditCutCmd, "Couper"},  {EditCopyCmd, "Copier"},
        {EditPasteCmd, "Coller"},   {EditUndoCmd, "Annuler"}};
    // The icon text is what the toolbar shows when the theme has no icon for the action.
    for (const auto& [a, word] : words)
        a->setIconText(QString::fromUtf8(word));
    // Checkable, so they show the state at the caret; CharFormatChanged and CaretMoved set them, a
    // click passes the new state to its handler.
    for (QAction* a : {BoldButton, ItalicButton, UnderlineButton, LeftAlign, CenterAlign,
                       RightAlign, BulletsButton})
        a->setCheckable(true);
    {
        // Each style button is drawn in its own style when shown as text: a bold "G", an italic
        // "I", an underlined "S".
        QFont f = BoldButton->font();
        f.setBold(true);
        BoldButton->setFont(f);
        f = ItalicButton->font();
        f.setItalic(true);
        ItalicButton->setFont(f);
        f = UnderlineButton->font();
        f.setUnderline(true);
        UnderlineButton->setFont(f);
    }
    // A justified paragraph shows none of the three pressed.
    m_alignGroup = new QActionGroup(this);
    // ExclusiveOptional allows all three to be unchecked at once, which a plain exclusive group
    // would not.
    m_alignGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction* a : {LeftAlign, CenterAlign, RightAlign})
        m_alignGroup->addAction(a);

    connect(FileNewCmd, &QAction::triggered, this, [this] { FileNew(); });
    connect(FileOpenCmd, &QAction::triggered, this, [this] { FileOpen(false); });
    connect(FileOpenReadOnlyCmd, &QAction::triggered, this, [this] { FileOpen(true); });
    connect(FileSaveCmd, &QAction::triggered, this, [this] { FileSave(); });
    connect(FileSaveAsCmd, &QAction::triggered, this, [this] { FileSaveAs(); });
    connect(FilePrintCmd, &QAction::triggered, this, [this] { FilePrint(); });
    connect(FileExitCmd, &QAction::triggered, this, [this] { close(); });
    // Undo and the clipboard commands go straight to QTextEdit's slots; UpdateCommands keeps them
    // enabled only when they can act.
    connect(EditUndoCmd, &QAction::triggered, Editor, &QTextEdit::undo);
    connect(EditCutCmd, &QAction::triggered, Editor, &QTextEdit::cut);
    connect(EditCopyCmd, &QAction::triggered, Editor, &QTextEdit::copy);
    connect(EditPasteCmd, &QAction::triggered, Editor, &QTextEdit::paste);
    connect(EditFontCmd, &QAction::triggered, this, [this] { EditFont(); });
    // triggered passes the new checked state; the format carries the weight alone, so the other
    // properties of the selection stay as they are.
    connect(BoldButton, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        ApplyCharFormat(f);
    });
    connect(ItalicButton, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontItalic(on);
        ApplyCharFormat(f);
    });
    connect(UnderlineButton, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontUnderline(on);
        ApplyCharFormat(f);
    });
    // Each button sets its alignment on the selected paragraphs or the caret's one; CaretMoved
    // then redraws which button is pressed.
    connect(LeftAlign, &QAction::triggered, this, [this] { SetAlignment(Qt::AlignLeft); });
    connect(CenterAlign, &QAction::triggered, this, [this] { SetAlignment(Qt::AlignHCenter); });
    connect(RightAlign, &QAction::triggered, this, [this] { SetAlignment(Qt::AlignRight); });
    // Checked turns a list on, unchecked takes the selected paragraphs out of their lists.
    connect(BulletsButton, &QAction::triggered, this, [this](bool on) { ToggleBullets(on); });
}

void TFrmEditor::CreateMenus() {
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    QMenu* file = MainMenu->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    file->addAction(FileNewCmd);
    file->addAction(FileOpenCmd);
    file->addAction(FileOpenReadOnlyCmd);
    file->addAction(FileSaveCmd);
    file->addAction(FileSaveAsCmd);
    file->addSeparator();
    file->addAction(FilePrintCmd);
    file->addSeparator();
    file->addAction(FileExitCmd);
    QMenu* edit = MainMenu->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    edit->addAction(EditUndoCmd);
    edit->addSeparator();
    edit->addAction(EditCutCmd);
    edit->addAction(EditCopyCmd);
    edit->addAction(EditPasteCmd);
    edit->addSeparator();
    edit->addAction(EditFontCmd);
}

void TFrmEditor::CreateToolBar() {
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    // Icons only; an action with no theme icon shows its icon text instead.
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar->addAction(FileNewCmd);
    ToolBar->addAction(FileOpenCmd);
    ToolBar->addAction(FileSaveCmd);
    ToolBar->addAction(FilePrintCmd);
    ToolBar->addSeparator();
    ToolBar->addAction(EditCutCmd);
    ToolBar->addAction(EditCopyCmd);
    ToolBar->addAction(EditPasteCmd);
    ToolBar->addAction(EditUndoCmd);
    ToolBar->addSeparator();

    FontName = new QComboBox(ToolBar);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setEditable(true);
    // NoInsert: a typed value is applied but never added to the list.
    FontName->setInsertPolicy(QComboBox::NoInsert);
    FontName->setStatusTip(QStringLiteral("Police du texte"));
    FontName->setToolTip(FontName->statusTip());
    FontName->setMinimumContentsLength(14);
    FontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // A cap on the family list's width, which the longest family names could otherwise stretch.
    FontName->setMaximumWidth(190);
    QStringList families = QFontDatabase::families();
    // Sorted case-insensitively so that lowercase family names do not all fall after the uppercase
    // ones.
    families.sort(Qt::CaseInsensitive);
    FontName->addItems(families);
    ToolBar->addWidget(FontName);

    FontSize = new QComboBox(ToolBar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setEditable(true);
    FontSize->setInsertPolicy(QComboBox::NoInsert);
    FontSize->setStatusTip(QStringLiteral("Taille du texte"));
    FontSize->setToolTip(FontSize->statusTip());
    // The usual sizes; any other size can still be typed into the box.
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        FontSize->addItem(QString::number(s));
    // Shown until the first CharFormatChanged draws the size at the caret.
    FontSize->setCurrentText(QStringLiteral("10"));
    FontSize->setMinimumContentsLength(3);
    ToolBar->addWidget(FontSize);

    // The family goes alone into the format, so the size and style of the selection stay.
    BindCombo(FontName, [this](const QString& family) {
        QTextCharFormat f;
        f.setFontFamilies(QStringList{family});
        ApplyCharFormat(f);
    });
    BindCombo(FontSize, [this](const QString& text) {
        bool ok = false;
        // The user's locale is tried first so "10,5" works under a French locale; the C-locale
        // parse then accepts "10.5".
        double size = QLocale().toDouble(text, &ok);
        if (!ok)
            size = text.toDouble(&ok);
        // Text that parses in neither form, zero, negative sizes and sizes above 1638 change
        // nothing: "abc" fails both parses and the call returns.
        if (!ok || size <= 0 || size > 1638)
            return;
        QTextCharFormat f;
        f.setFontPointSize(size);
        ApplyCharFormat(f);
    });

    ToolBar->addSeparator();
    ToolBar->addAction(BoldButton);
    ToolBar->addAction(ItalicButton);
    ToolBar->addAction(UnderlineButton);
    ToolBar->addSeparator();
    ToolBar->addAction(LeftAlign);
    ToolBar->addAction(CenterAlign);
    ToolBar->addAction(RightAlign);
    ToolBar->addSeparator();
    ToolBar->addAction(BulletsButton);
}

// ------------------------------------------------------------------ status

bool TFrmEditor::event(QEvent* e) {
    // Status tips of the actions and controls reach the window as StatusTip events; they go to the
    // hint panel, and the event is consumed here.
    if (e->type() == QEvent::StatusTip) {
        m_hintPanel->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QDialog::event(e);
}

// The question, file dialog or other dialog currently waiting, for code that has to find or answer
// it.
QMessageBox* TFrmEditor::PendingQuestion() const {
    return m_question;
}
QFileDialog* TFrmEditor::PendingFileDialog() const {
    return m_fileDialog;
}
QDialog* TFrmEditor::PendingDialog() const {
    return m_otherDialog;
}

// The status panels' texts as they are shown.
QString TFrmEditor::PositionText() const {
    return m_positionPanel->text();
}
QString TFrmEditor::ModifiedText() const {
    return m_modifiedPanel->text();
}
QString TFrmEditor::HintText() const {
    return m_hintPanel->text();
}

void TFrmEditor::UpdateModified(bool modified) {
    // Blank rather than a second word when the document is unmodified.
    m_modifiedPanel->setText(modified ? QStringLiteral("Modifié") : QString());
}

void TFrmEditor::SetFileName(const QString& name) {
    FFileName = name;
    // The title is built from the file name and the application's title.
    setWindowTitle(letter::EditorTitle(FFileName, QString::fromLatin1(kApplicationTitle)));
}

void TFrmEditor::UpdateCommands() {
    // A read-only document still allows copying a selection; everything that changes text or
    // format is disabled.
    const bool editable = !Editor->isReadOnly();
    const bool selected = Editor->textCursor().hasSelection();
    EditCutCmd->setEnabled(editable && selected);
    EditCopyCmd->setEnabled(selected);
    EditUndoCmd->setEnabled(editable && Editor->document()->isUndoAvailable());
    // canPaste reflects what the clipboard holds now, hence the clipboard's dataChanged
    // connection.
    EditPasteCmd->setEnabled(editable && Editor->canPaste());
    for (QAction* a : {EditFontCmd, BoldButton, ItalicButton, UnderlineButton, LeftAlign,
                       CenterAlign, RightAlign, BulletsButton})
        a->setEnabled(editable);
    FontName->setEnabled(editable);
    FontSize->setEnabled(editable);
    Ruler->setEnabled(editable);
}

void TFrmEditor::CharFormatChanged(const QTextCharFormat& format) {
    // What the format leaves unset is the document's default font.
    const QFont font = format.font().resolve(Editor->document()->defaultFont());
    // The format's own first family is shown when it names one; otherwise the family of the
    // resolved font.
    const QStringList families = format.fontFamilies().toStringList();
    ShowInCombo(FontName, families.isEmpty() ? font.family() : families.constFirst());
    const qreal size = font.pointSizeF();
    // An unknown size, such as -1 for a pixel-sized font, leaves the size list as it was.
    if (size > 0)
        ShowInCombo(FontSize, QString::number(size));
    BoldButton->setChecked(font.bold());
    ItalicButton->setChecked(font.italic());
    UnderlineButton->setChecked(font.underline());
}

void TFrmEditor::CaretMoved() {
    const QTextCursor cursor = Editor->textCursor();
    const QTextBlock block = cursor.block();

    // The caret's line as the user sees it, wrapped lines counted.
    int line = 0;
    // Counts the visual lines of every block before the caret's one; a block without a layout, or
    // laid out with no lines, counts as one. Blocks of 3 wrapped lines and 1 line give 4.
    for (QTextBlock b = Editor->document()->begin(); b.isValid() && b != block; b = b.next())
        line += b.layout() ? qMax(1, b.layout()->lineCount()) : 1;
    int column = cursor.positionInBlock() + 1;
    if (block.layout()) {
        // Inside the caret's block the line is the wrapped line holding the caret, and the column
        // restarts on each wrapped line: caret at 85 in a line starting at 80 gives column 6.
        const QTextLine l = block.layout()->lineForTextPosition(cursor.positionInBlock());
        if (l.isValid()) {
            line += l.lineNumber();
            column = cursor.positionInBlock() - l.textStart() + 1;
        }
    }
    // Both shown one-based.
    m_positionPanel->setText(QString::asprintf("Ligne: %3d   Col: %3d", line + 1, column));

    const QTextBlockFormat bf = cursor.blockFormat();
    TRulerIndents in;
    // The inverse of ApplyRulerIndents: the first line sits at margin plus indent, the other lines
    // at -indent further. Margin 36 and indent -18 in points give first 18 and left 18.
    in.first = qRound((bf.leftMargin() + bf.textIndent()) / kPixelsPerPoint);
    in.left = qRound(-bf.textIndent() / kPixelsPerPoint);
    in.right = qRound(bf.rightMargin() / kPixelsPerPoint);
    Ruler->SetIndents(in);

    // Only the horizontal flags count; the vertical ones would otherwise pass the tests below.
    const Qt::Alignment align = Editor->alignment() & Qt::AlignHorizontal_Mask;
    // All three are cleared first, then at most one is set: centre, then right or trailing, else
    // left unless the paragraph is justified.
    LeftAlign->setChecked(false);
    CenterAlign->setChecked(false);
    RightAlign->setChecked(false);
    if (align & Qt::AlignHCenter)
        CenterAlign->setChecked(true);
    else if (align & (Qt::AlignRight | Qt::AlignTrailing))
        RightAlign->setChecked(true);
    else if (!(align & Qt::AlignJustify))
        LeftAlign->setChecked(true);
    // Pressed when the caret's paragraph belongs to a list.
    BulletsButton->setChecked(cursor.currentList() != nullptr);
    UpdateCommands();
}

// -------------------------------------------------------------- formatting

void TFrmEditor::ApplyCharFormat(const QTextCharFormat& format) {
    // In a read-only document formatting changes nothing; UpdateCommands also disables the
    // controls that reach here.
    if (Editor->isReadOnly())
        return;
    // On the selection; without one, QTextEdit keeps it for the text typed
    // next at the caret and leaves the rest of the text as it is.
    Editor->mergeCurrentCharFormat(format);
    // The controls are redrawn from the merged result, and the focus goes back to the text after a
    // toolbar click.
    CharFormatChanged(Editor->currentCharFormat());
    Editor->setFocus();
}

void TFrmEditor::SetAlignment(Qt::Alignment alignment) {
    if (Editor->isReadOnly())
        return;
    Editor->setAlignment(alignment);
    // CaretMoved redraws the alignment buttons from the paragraph as it now is.
    CaretMoved();
    Editor->setFocus();
}

void TFrmEditor::ToggleBullets(bool on) {
    if (Editor->isReadOnly())
        return;
    QTextCursor cursor = Editor->textCursor();
    // One edit block, so the indent change and the list creation undo as one step.
    cursor.beginEditBlock();
    if (on) {
        const QTextBlockFormat bf = cursor.blockFormat();
        // Only a paragraph with no left margin and no hanging first line gets the bullet indents;
        // a paragraph the user already indented keeps its own.
        if (bf.leftMargin() <= 0 && bf.textIndent() >= 0) {
            QTextBlockFormat indent;
            indent.setLeftMargin(kBulletLeft);
            indent.setTextIndent(kBulletIndent);
            cursor.mergeBlockFormat(indent);
        }
        QTextListFormat list;
        list.setStyle(QTextListFormat::ListDisc);
        list.setIndent(0); // the paragraph's own indents place the text
        cursor.createList(list);
    } else {
        // Every block from the selection's first to its last is taken out of its list; the walk
        // stops after the last one.
        const QTextBlock last = Editor->document()->findBlock(cursor.selectionEnd());
        for (QTextBlock b = Editor->document()->findBlock(cursor.selectionStart()); b.isValid();
             b = b.next()) {
            if (QTextList* list = b.textList()) {
                // The block keeps its text and only leaves the list.
                list->remove(b);
                QTextCursor c(b);
                QTextBlockFormat bf = b.blockFormat();
                // The block's indent level goes back to 0 while its margins and first-line indent
                // are kept.
                bf.setIndent(0);
                c.setBlockFormat(bf);
            }
            if (b == last)
                break;
        }
    }
    cursor.endEditBlock();
    // Redraws the ruler and the bullet button from the changed paragraph.
    CaretMoved();
    Editor->setFocus();
}

void TFrmEditor::ApplyRulerIndents(const TRulerIndents& in, TIndentMarker marker) {
    QTextBlockFormat f;
    // The right marker changes only the right margin; the other markers set left margin and
    // first-line indent together, since both depend on first and left.
    if (marker == TIndentMarker::Right) {
        f.setRightMargin(in.right * kPixelsPerPoint);
    } else {
        // The first line at `first`, the other lines `left` further.
        f.setLeftMargin((in.first + in.left) * kPixelsPerPoint);
        f.setTextIndent(-in.left * kPixelsPerPoint);
    }
    // Merged through the caret's cursor, so it applies to the selected paragraphs or to the
    // caret's one.
    Editor->textCursor().mergeBlockFormat(f);
    // The markers again from the paragraph, as it now is.
    CaretMoved();
}

void TFrmEditor::EditFont() {
    if (Editor->isReadOnly())
        return;
    // Resolved against the document's default so the dialog opens with concrete values for what
    // the format leaves unset.
    const QFont current =
        Editor->currentCharFormat().font().resolve(Editor->document()->defaultFont());
    auto* dialog = new QFontDialog(current, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Recorded as pending, so a close request is ignored while the font dialog is open.
    m_otherDialog = dialog;
    connect(dialog, &QFontDialog::fontSelected, this, [this](const QFont& font) {
        QTextCharFormat f;
        // Only family, size when known, bold, italic and underline are taken from the chosen font;
        // bold maps to either Bold or Normal weight.
        f.setFontFamilies(QStringList{font.family()});
        if (font.pointSizeF() > 0)
            f.setFontPointSize(font.pointSizeF());
        f.setFontWeight(font.bold() ? QFont::Bold : QFont::Normal);
        f.setFontItalic(font.italic());
        f.setFontUnderline(font.underline());
        ApplyCharFormat(f);
    });
    // open() returns at once; the choice arrives through fontSelected.
    dialog->open();
}

// ------------------------------------------------------------------- files

void TFrmEditor::ResetDocument() {
    QTextDocument* doc = Editor->document();
    // After a load there is no undo back into the previous document, the caret is at the start and
    // the document unmodified.
    doc->clearUndoRedoStacks();
    Editor->moveCursor(QTextCursor::Start);
    doc->setModified(false);
    UpdateModified(false);
    CharFormatChanged(Editor->currentCharFormat());
    CaretMoved();
}

void TFrmEditor::SetDocumentFromBytes(const QByteArray& bytes) {
    QTextDocument* doc = Editor->document();
    doc->clear();
    // The previous document's caret format would otherwise carry over into the loaded text.
    Editor->setCurrentCharFormat(QTextCharFormat());
    // The format is told by the bytes, not by the file name; anything not recognised as RTF is
    // decoded as plain text.
    if (rtf::IsRtf(bytes))
        rtf::ToTextDocument(rtf::Read(bytes), doc);
    else
        doc->setPlainText(letter::DecodePlainText(bytes));
}

bool TFrmEditor::LoadInfractionFile(const QString& templateFile, const QString& civility,
                                    const QString& infractions, const QString& endDate,
                                    const QString& startDate, const QString& issueDate,
                                    const QString& driverName) {
    QString error;
    const std::optional<QByteArray> bytes = ReadWholeFile(templateFile, &error);
    if (!bytes) {
        // On a read failure the current document and its name are left untouched and false is
        // returned.
        ErrorBox(QStringLiteral("Le modèle de courrier %1 n'a pas pu être lu.")
                     .arg(Native(templateFile)),
                 error);
        return false;
    }
    SetDocumentFromBytes(*bytes);
    // The filled letter is always editable, even after a document opened read-only.
    Editor->setReadOnly(false);
    // The name is derived from the template's absolute path and the driver's name.
    SetFileName(letter::FilledLetterName(QFileInfo(templateFile).absoluteFilePath(), driverName));
    letter::TLetterFields fields;
    fields.civility = civility;
    fields.driver = driverName;
    fields.issued = issueDate;
    fields.start = startDate;
    fields.end = endDate;
    fields.infractions = infractions;
    // Filled before ResetDocument, so filling the fields cannot be undone and the caret lands at
    // the start.
    rtf::FillPlaceholders(Editor->document(), letter::Placeholders(fields));
    ResetDocument();
    // A filled letter is not on disk yet: closing it asks to save it, and
    // its first save asks for the name.
    Editor->document()->setModified(true);
    m_saveAsFirst = true;
    return true;
}

TFrmEditor* TFrmEditor::OpenInfractionLetter(QWidget* parent, const QString& templateFile,
                                             const letter::TLetterFields& fields) {
    // The window deletes itself once closed; when the template fails to load it is deleted here
    // instead, before ever being shown.
    auto* editor = new TFrmEditor(parent);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    if (!editor->LoadInfractionFile(templateFile, fields.civility, fields.infractions, fields.end,
                                    fields.start, fields.issued, fields.driver)) {
        delete editor;
        return nullptr;
    }
    // Opened window-modal to its parent; the call returns at once and so does the window pointer.
    editor->open();
    return editor;
}

// A failure keeps the current document, its name and its read-only state.
bool TFrmEditor::LoadFromFile(const QString& path, bool readOnly) {
    QString error;
    const std::optional<QByteArray> bytes = ReadWholeFile(path, &error);
    if (!bytes) {
        ErrorBox(QStringLiteral("Le fichier %1 n'a pas pu être ouvert.").arg(Native(path)), error);
        return false;
    }
    SetDocumentFromBytes(*bytes);
    Editor->setReadOnly(readOnly);
    // A file read from disk has a name, so Save writes back to it without asking.
    m_saveAsFirst = false;
    SetFileName(QFileInfo(path).absoluteFilePath());
    ResetDocument();
    return true;
}

bool TFrmEditor::SaveToFile(const QString& path) {
    // A text file name gets the plain text, dropping all formatting; any other name gets RTF.
    const QByteArray bytes = letter::IsTextFileName(path)
                                 ? letter::EncodePlainText(Editor->toPlainText())
                                 : rtf::Write(rtf::FromTextDocument(*Editor->document()));
    try {
        // A tarv::Error from the write is reported, and the document keeps its name and its
        // modified flag.
        tarv::WriteFileAtomic(path, bytes);
    } catch (const tarv::Error& e) {
        ErrorBox(
            QStringLiteral("Le document n'a pas pu être enregistré dans %1.").arg(Native(path)),
            e.message());
        return false;
    }
    // After a successful write the name is the absolute path, so the next Save writes there
    // directly.
    m_saveAsFirst = false;
    SetFileName(QFileInfo(path).absoluteFilePath());
    Editor->document()->setModified(false);
    return true;
}

void TFrmEditor::PrintDocument(QPrinter* printer) const {
    // The print job is named after the document's file name.
    printer->setDocName(FFileName);
    Editor->document()->print(printer);
}

QFileDialog* TFrmEditor::NewFileDialog(const QString& caption) {
    // Starts in the program's folder, with the RTF and text filters.
    auto* dialog = new QFileDialog(this, caption, tarv::ProgramFolder());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setNameFilters(FileFilters());
    // Recorded as pending, so reject ignores a close while the dialog is open.
    m_fileDialog = dialog;
    return dialog;
}

// `then` runs at once when nothing is modified, after No, or after Yes only once the save
// succeeds; Cancel or closing the box drops it. Callers put the rest of their work in `then`.
void TFrmEditor::QuerySave(std::function<void()> then) {
    if (!Editor->document()->isModified()) {
        then();
        return;
    }
    // A second request while the question is open is dropped together with its continuation.
    if (m_question)
        return; // already asked
    QMessageBox* box = Question(
        this, QStringLiteral("Enregistrer les modifications dans :\r\n %1?").arg(FFileName));
    m_question = box;
    connect(box, &QDialog::finished, this, [this, box, then = std::move(then)] {
        switch (Answer(box)) {
        case QMessageBox::Yes:
            // Yes goes through Save, which may open Save As; cancelling that dialog or a failed
            // write drops `then`.
            Save([then](bool saved) {
                if (saved)
                    then();
            });
            break;
        case QMessageBox::No:
            then();
            break;
        default:
            break;
        }
    });
    box->open();
}

void TFrmEditor::Save(std::function<void(bool saved)> done) {
    // Save As for a letter never saved under its name, such as a filled letter or the untitled
    // document.
    if (m_saveAsFirst || FFileName == letter::UntitledName())
        SaveAs(std::move(done));
    else
        done(SaveToFile(FFileName));
}

void TFrmEditor::SaveAs(std::function<void(bool saved)> done) {
    QFileDialog* dialog = NewFileDialog(QStringLiteral("Enregistrer sous"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The question about an existing file is ours, with its three answers.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    // A name typed without extension gets ".rtf".
    dialog->setDefaultSuffix(QStringLiteral("rtf"));
    // Proposes the current file's name; the untitled document proposes none.
    if (FFileName != letter::UntitledName())
        dialog->selectFile(QFileInfo(FFileName).fileName());
    // Picking the text filter switches the default suffix, so "lettre" becomes "lettre.txt";
    // picking RTF switches it back.
    connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString& filter) {
        dialog->setDefaultSuffix(filter == FileFilters().at(1) ? QStringLiteral("txt")
                                                               : QStringLiteral("rtf"));
    });
    // A chosen path goes through ConfirmReplace; cancelling reports false to `done`.
    connect(dialog, &QFileDialog::fileSelected, this,
            [this, done](const QString& path) { ConfirmReplace(path, done); });
    connect(dialog, &QDialog::rejected, this, [done] { done(false); });
    dialog->open();
}

void TFrmEditor::ConfirmReplace(const QString& path, std::function<void(bool saved)> done) {
    // A path with no file yet is written at once.
    if (!QFileInfo::exists(path)) {
        done(SaveToFile(path));
        return;
    }
    QMessageBox* box = Question(this, QStringLiteral("OK pour remplacer %1").arg(Native(path)));
    // Enter keeps the existing file; replacing needs an explicit Yes.
    box->setDefaultButton(QMessageBox::No);
    m_question = box;
    // `done` gets true only for Yes followed by a successful write; No and Cancel give false.
    connect(box, &QDialog::finished, this,
            [this, box, path, done] { done(Answer(box) == QMessageBox::Yes && SaveToFile(path)); });
    box->open();
}

void TFrmEditor::FileNew() {
    // After the save question: an empty, editable, untitled document.
    QuerySave([this] {
        SetDocumentFromBytes(QByteArray());
        Editor->setReadOnly(false);
        m_saveAsFirst = false;
        SetFileName(letter::UntitledName());
        ResetDocument();
    });
}

void TFrmEditor::FileOpen(bool readOnly) {
    QuerySave([this, readOnly] {
        // The file dialog opens only after the save question is settled.
        QFileDialog* dialog = NewFileDialog(readOnly ? QStringLiteral("Ouvrir en lecture seule")
                                                     : QStringLiteral("Ouvrir"));
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        // The read-only choice goes to LoadFromFile; a read-only document then disables editing
        // through UpdateCommands.
        connect(dialog, &QFileDialog::fileSelected, this,
                [this, readOnly](const QString& path) { LoadFromFile(path, readOnly); });
        dialog->open();
    });
}

void TFrmEditor::FileSave() {
    // The outcome is not needed here; failures have already been reported.
    Save([](bool) {});
}

void TFrmEditor::FileSaveAs() {
    SaveAs([](bool) {});
}

void TFrmEditor::FilePrint() {
    // The printer is created once and kept, so settings chosen in the dialog carry over to the
    // next print from this window.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    auto* dialog = new QPrintDialog(m_printer.get(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_otherDialog = dialog;
    // Prints only when the dialog is accepted.
    connect(dialog, &QDialog::accepted, this, [this] { PrintDocument(m_printer.get()); });
    dialog->open();
}

void TFrmEditor::OpenDroppedFile(const QString& path) {
    // A dropped file always opens editable, after the save question.
    QuerySave([this, path] { LoadFromFile(path, false); });
}

// Escape and the window's close button end here: while a question or dialog is pending the request
// is ignored, otherwise the window closes after the save question, and Cancel keeps it open.
void TFrmEditor::reject() {
    if (m_question || m_fileDialog || m_otherDialog)
        return; // a question or dialog of ours still waits for its answer
    QuerySave([this] { QDialog::reject(); });
}

// The window accepts file drops outside the text area too, such as on the toolbar or ruler; other
// drags are not accepted.
void TFrmEditor::dragEnterEvent(QDragEnterEvent* e) {
    if (!DroppedFile(e->mimeData()).isEmpty())
        e->acceptProposedAction();
}

void TFrmEditor::dragMoveEvent(QDragMoveEvent* e) {
    if (!DroppedFile(e->mimeData()).isEmpty())
        e->acceptProposedAction();
}

void TFrmEditor::dropEvent(QDropEvent* e) {
    // Non-file drops are ignored here; text drops are handled only by the text area.
    const QString file = DroppedFile(e->mimeData());
    if (file.isEmpty())
        return;
    e->acceptProposedAction();
    OpenDroppedFile(file);
}
