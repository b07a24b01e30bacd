// The Qt dialogs behind the prompter.
#include "platform/ui/QtPrompter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QFontDatabase>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/Paths.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/PasswordInput.h"
#include "platform/ui/WindowCare.h"

namespace platform::ui {
namespace {

struct ButtonChoice {
    QMessageBox::StandardButton button;
    Answer answer;
};

// The buttons of a box, left to right, as the runtime orders them.
std::vector<ButtonChoice> ButtonsOf(Buttons buttons) {
    switch (buttons) {
    case Buttons::OK: return {{QMessageBox::Ok, Answer::OK}};
    case Buttons::OKCancel: return {{QMessageBox::Ok, Answer::OK}, {QMessageBox::Cancel, Answer::Cancel}};
    case Buttons::AbortRetryIgnore:
        return {{QMessageBox::Abort, Answer::Abort}, {QMessageBox::Retry, Answer::Retry}, {QMessageBox::Ignore, Answer::Ignore}};
    case Buttons::YesNoCancel:
        return {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}, {QMessageBox::Cancel, Answer::Cancel}};
    case Buttons::YesNo: return {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}};
    case Buttons::RetryCancel: return {{QMessageBox::Retry, Answer::Retry}, {QMessageBox::Cancel, Answer::Cancel}};
    }
    return {{QMessageBox::Ok, Answer::OK}};
}

QMessageBox::Icon IconOf(Icon icon) {
    switch (icon) {
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The answer of a box closed without a button (Esc, the close box): Cancel where the box has one,
// else its only button's answer, else No.
Answer ClosedAnswer(const std::vector<ButtonChoice> &choices) {
    for (const ButtonChoice &s : choices)
        if (s.answer == Answer::Cancel)
            return Answer::Cancel;
    if (choices.size() == 1)
        return choices.front().answer;
    return Answer::No;
}

// A dialog sizes itself from its layout when shown: a strut (a spacer in a grid) keeps it wide
// enough for its title.
void KeepTitleWhole(QDialog &dialog) {
    (void)dialog.sizeHint();   // a dialog of Qt's makes its layout on the first size question
    const int room = TitleRoom(dialog.windowTitle());
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    else if (auto *box = qobject_cast<QVBoxLayout *>(dialog.layout()))
        box->addStrut(room);
    else
        dialog.setMinimumWidth(room);
}

// A box's text in a view of its own, so that the box fits the screen and shows every line whole:
// wrapped at word boundaries, and anywhere in a word wider than the box may be (a long path); as
// high as the text up to what the screen leaves beside the box's buttons, and scrolled beyond
// (an Errors Summary has no limit on its list).
void ShowTextWhole(QMessageBox &box) {
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!grid || !label)
        return;
    auto *view = new QTextEdit(&box);
    view->setObjectName(QStringLiteral("MessageText"));
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setFocusPolicy(Qt::ClickFocus);   // the keyboard stays on the buttons
    view->setFrameShape(QFrame::NoFrame);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    view->setPalette(palette);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setLineWrapMode(QTextEdit::WidgetWidth);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view->document()->setDocumentMargin(0);
    view->setPlainText(label->text());
    view->setAccessibleName(label->text());
    delete grid->replaceWidget(label, view);   // the label's old layout item is ours to delete
    label->hide();

    // What the box needs beside and below its text: its margins, the icon and the buttons.
    const QSize largest = LargestSize(&box);
    const QMargins margins = grid->contentsMargins();
    const int spacing = std::max({grid->horizontalSpacing(), grid->verticalSpacing(), 6});
    const auto *icon = box.findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"));
    const auto *buttons = box.findChild<QDialogButtonBox *>();
    const int beside = margins.left() + margins.right() + (icon ? icon->sizeHint().width() : 0) + 4 * spacing;
    const int below = margins.top() + margins.bottom() + (buttons ? buttons->sizeHint().height() : 0) + 2 * spacing;
    // Lines of up to a hundred characters where the screen has room for them.
    const QFontMetrics fm = view->fontMetrics();
    // A message box of Qt's is never wider than the screen less 480 pixels (the whole screen
    // when that is at most 1024 wide), nor than 1000.
    const QRect screen = box.screen() ? box.screen()->availableGeometry() : QRect(QPoint(), largest);
    const int boxLimit = screen.width() <= 1024 ? screen.width() : std::min(screen.width() - 480, 1000);
    const int widest = std::max(fm.averageCharWidth() * 20, std::min({largest.width(), boxLimit, fm.averageCharWidth() * 100 + beside}) - beside);
    int longest = 0;
    for (const QString &line : view->toPlainText().split(u'\n'))
        longest = std::max(longest, fm.horizontalAdvance(line));
    int width = std::min(longest + fm.averageCharWidth(), widest);   // a layout wraps a line as wide as its room
    // Laid out as the view lays it out, in the view's font.
    QTextDocument probe;
    probe.setDefaultFont(view->font());
    probe.setDocumentMargin(0);
    probe.setDefaultTextOption(view->document()->defaultTextOption());
    probe.setPlainText(view->toPlainText());
    probe.setTextWidth(width);
    int height = static_cast<int>(std::ceil(probe.size().height())) + 2;
    const int tallest = std::max(fm.lineSpacing() * 3, largest.height() - below);
    if (height > tallest) {
        height = tallest;
        width += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    }
    view->setMinimumSize(width, height);
}

// A file dialog of Qt's as the program's own dialogs are: it opens in "File name:", where a name
// or a path is typed, and Tab goes on to the type, then to the folder and the lists; its
// drop-downs are named by their labels.
void StartInFileName(QFileDialog &dialog) {
    auto *name = dialog.findChild<QWidget *>(QStringLiteral("fileNameEdit"));
    auto *type = dialog.findChild<QWidget *>(QStringLiteral("fileTypeCombo"));
    auto *folder = dialog.findChild<QWidget *>(QStringLiteral("lookInCombo"));
    for (const auto &[label, buddy] : {std::pair{"lookInLabel", folder}, std::pair{"fileTypeLabel", type}})
        if (auto *l = dialog.findChild<QLabel *>(QLatin1String(label)); l && buddy)
            l->setBuddy(buddy);
    if (!name || !type || !folder)
        return;
    // What Tab visits before the name moves after it, behind the type and the folder.
    std::vector<QWidget *> ahead;
    for (QWidget *w = dialog.nextInFocusChain(); w && w != &dialog && w != name; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w != type && w != folder)
            ahead.push_back(w);
    QWidget *last = name;
    for (QWidget *w : {type, folder})
        QWidget::setTabOrder(std::exchange(last, w), w);
    for (QWidget *w : ahead)
        QWidget::setTabOrder(std::exchange(last, w), w);
}

// The printer check of the font dialog: whether any printer is set up on this machine.
bool PrinterConfigured() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

}  // namespace

QtPrompter::QtPrompter(QWidget *parent) : parent_(parent), printerConfigured_(PrinterConfigured) {}

QWidget *QtPrompter::owner() const {
    // A question belongs to the window in front: the modal window that asks, else the active one,
    // else the program's main window when it is shown.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return parent_ && parent_->isVisible() ? parent_.data() : nullptr;
}

QString QtPrompter::titleOf(const QString &title) {
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

Answer QtPrompter::message(const MessageRequest &request) { return showBox(request, nullptr); }

Answer QtPrompter::messageWithHelp(const MessageRequest &request, const HelpTopic &help) {
    return showBox(request, &help);
}

std::unique_ptr<QMessageBox> QtPrompter::messageBox(const MessageRequest &request, const HelpTopic *help) {
    auto box = std::make_unique<QMessageBox>(owner());
    box->setObjectName(QStringLiteral("MessageBox"));
    box->setWindowTitle(titleOf(request.title));
    box->setText(Prompter::displayText(request.text));
    box->setTextFormat(Qt::PlainText);
    box->setIcon(IconOf(request.icon));
    std::vector<QAbstractButton *> buttons;
    for (const ButtonChoice &s : ButtonsOf(request.buttons))
        buttons.push_back(box->addButton(s.button));
    const int index = request.defaultButton - 1;
    if (index >= 0 && index < static_cast<int>(buttons.size()))
        box->setDefaultButton(static_cast<QPushButton *>(buttons[static_cast<std::size_t>(index)]));
    if (help)
        box->addButton(QMessageBox::Help);
    // A box with one answer (OK beside Help) closes with Esc as with its answer.
    if (buttons.size() == 1)
        box->setEscapeButton(buttons.front());
    KeepTitleWhole(*box);
    ShowTextWhole(*box);
    return box;
}

Answer QtPrompter::showBox(const MessageRequest &request, const HelpTopic *help) {
    const std::unique_ptr<QMessageBox> box = messageBox(request, help);
    const std::vector<ButtonChoice> choices = ButtonsOf(request.buttons);
    for (;;) {
        box->exec();
        const QMessageBox::StandardButton clicked = box->clickedButton() ? box->standardButton(box->clickedButton())
                                                                         : QMessageBox::NoButton;
        if (help && clicked == QMessageBox::Help) {
            // Help leaves the question open.
            if (help_)
                help_(*help);
            continue;
        }
        for (const ButtonChoice &s : choices)
            if (clicked == s.button)
                return s.answer;
        return ClosedAnswer(choices);
    }
}

std::optional<QString> QtPrompter::input(const InputRequest &request) {
    if (request.masked) {
        PasswordInputDialog dialog(request.prompt, titleOf(request.title), owner());
        KeepTitleWhole(dialog);
        if (dialog.exec() != QDialog::Accepted) {
            dialog.takePassword();
            return std::nullopt;
        }
        return dialog.takePassword();
    }
    const std::unique_ptr<QInputDialog> dialog = inputBox(request);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog->textValue();
}

std::unique_ptr<QInputDialog> QtPrompter::inputBox(const InputRequest &request) {
    auto dialog = std::make_unique<QInputDialog>(owner());
    dialog->setObjectName(QStringLiteral("InputBox"));
    dialog->setWindowTitle(titleOf(request.title));
    KeepTitleWhole(*dialog);
    dialog->setLabelText(Prompter::displayText(request.prompt));
    dialog->setTextValue(request.defaultText);
    if (request.help) {
        // Help opens the topic and leaves the box open with what was typed. The dialog makes its
        // buttons when it is first laid out, which asking its size does.
        (void)dialog->sizeHint();
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        if (buttons) {
            QPushButton *help = buttons->addButton(QDialogButtonBox::Help);
            help->setObjectName(QStringLiteral("cmdHelp"));
            const HelpTopic topic = *request.help;
            QObject::connect(buttons, &QDialogButtonBox::helpRequested, dialog.get(), [this, topic] {
                if (help_)
                    help_(topic);
            });
        }
    }
    return dialog;
}

namespace {
bool InWorkFolder(const QString &path);
}  // namespace

QString QtPrompter::openFile(const FileRequest &request) {
    const std::unique_ptr<QFileDialog> dialog = openDialog(request);
    if (dialog->exec() != QDialog::Accepted)
        return QString();
    return dialog->selectedFiles().value(0);
}

std::unique_ptr<QFileDialog> QtPrompter::openDialog(const FileRequest &request) {
    // The work folder holds the program's own copies, never a file the user means to open.
    const QString start = request.directory.isEmpty() || !InWorkFolder(request.directory + QStringLiteral("/x"))
                              ? request.directory
                              : saveFolder(QString());
    auto dialog = std::make_unique<QFileDialog>(owner(), titleOf(request.title), start, request.filter);
    dialog->setObjectName(QStringLiteral("OpenFileDialog"));
    StartInFileName(*dialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    return dialog;
}

namespace {

// The extension a filter like "Rich Text Files (*.rtf)" names, or empty for "All files (*.*)".
QString FilterSuffix(const QString &filter) {
    static const QRegularExpression pattern(QStringLiteral(R"(\*\.([A-Za-z0-9_]+)\b)"));
    const QRegularExpressionMatch m = pattern.match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Whether a file name is one the filter shows: its patterns ("*.txt *.TXT") compared without
// regard to case. A filter without patterns, or one of every file, shows every name.
bool FilterShows(const QString &filter, const QString &fileName) {
    static const QRegularExpression patterns(QStringLiteral(R"(\(([^)]*)\))"));
    const QRegularExpressionMatch m = patterns.match(filter);
    if (!m.hasMatch())
        return true;
    for (const QString &pattern : m.captured(1).split(u' ', Qt::SkipEmptyParts)) {
        if (pattern == u"*" || pattern == u"*.*")
            return true;
        const QRegularExpression wildcard(QRegularExpression::wildcardToRegularExpression(pattern),
                                          QRegularExpression::CaseInsensitiveOption);
        if (wildcard.match(fileName).hasMatch())
            return true;
    }
    return false;
}

bool InFolder(const QString &path, const QString &folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    const QString dir = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    return dir == canonical || dir.startsWith(canonical + u'/');
}

// The one rule of every place an output goes: never the program's work folder (its temporary
// reports, working copies and LOG copies) nor a folder inside it.
bool InWorkFolder(const QString &path) { return InFolder(path, Paths::workFolder()); }

}  // namespace

QString QtPrompter::saveFolder(const QString &asked) const {
    // A folder the user set (a favourite folder of the System Defaults) is where they want it; the
    // default folder, which every favourite starts as, gives way to the folder saved into last.
    const bool chosen = !asked.isEmpty() && QFileInfo(asked).isDir() && !InWorkFolder(asked + QStringLiteral("/x")) &&
                        QDir(asked) != QDir(Paths::documentsFolder());
    if (chosen)
        return asked;
    if (!lastSaveFolder_.isEmpty() && QFileInfo(lastSaveFolder_).isDir())
        return lastSaveFolder_;
    return Paths::documentsFolder();
}

void QtPrompter::refuseWorkFolder(const QString &title) {
    Prompter::message(QStringLiteral("This folder holds Trelvane's own working files.\rPlease choose another folder."),
                      Buttons::OK, Icon::Exclamation, titleOf(title));
}

bool QtPrompter::refusedInWorkFolder(QFileDialog &dialog, const QString &path, const QString &title) {
    if (!InWorkFolder(path))
        return false;
    refuseWorkFolder(title);
    dialog.setDirectory(saveFolder(QString()));
    return true;
}

// A save dialog as a desktop user knows it: it opens outside the program's work folder (whose
// temporary reports are no place to save into, and are refused there), and a name that does not
// end with an extension of the chosen file type gets that type's ("Paris 22.46" becomes
// "Paris 22.46.rtf"; Qt adds its default suffix only to a name without a dot).
QString QtPrompter::saveFile(const FileRequest &request) {
    const std::unique_ptr<QFileDialog> owned = saveDialog(request);
    QFileDialog &dialog = *owned;
    const QString firstFilter = request.filter.section(QStringLiteral(";;"), 0, 0);
    while (dialog.exec() == QDialog::Accepted) {
        QString path = dialog.selectedFiles().value(0);
        if (path.isEmpty())
            break;
        const QString filter = dialog.selectedNameFilter().isEmpty() ? firstFilter : dialog.selectedNameFilter();
        const QString suffix = FilterSuffix(filter);
        if (QFileInfo(path).suffix().isEmpty() && !dialog.defaultSuffix().isEmpty())
            path += u'.' + dialog.defaultSuffix();   // a native dialog may not have added it
        else if (!suffix.isEmpty() && !FilterShows(filter, QFileInfo(path).fileName()))
            path += u'.' + suffix;                    // a dot in the name is no extension of the type
        if (refusedInWorkFolder(dialog, path, request.title))
            continue;
        lastSaveFolder_ = QFileInfo(path).absolutePath();
        return path;
    }
    return QString();
}

std::unique_ptr<QFileDialog> QtPrompter::saveDialog(const FileRequest &request) {
    auto dialog = std::make_unique<QFileDialog>(owner(), titleOf(request.title), saveFolder(request.directory), request.filter);
    dialog->setObjectName(QStringLiteral("SaveFileDialog"));
    StartInFileName(*dialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    const QString firstSuffix = FilterSuffix(request.filter.section(QStringLiteral(";;"), 0, 0));
    dialog->setDefaultSuffix(firstSuffix);
    QFileDialog *d = dialog.get();
    QObject::connect(d, &QFileDialog::filterSelected, d, [d, firstSuffix](const QString &filter) {
        const QString suffix = FilterSuffix(filter);
        d->setDefaultSuffix(suffix.isEmpty() ? firstSuffix : suffix);
    });
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    return dialog;
}

// A folder for an output (order files, release files, a favourite folder) or for files to read:
// it opens and stays outside the program's work folder, by the save dialogs' rule.
QString QtPrompter::folder(const FolderRequest &request) {
    const std::unique_ptr<QFileDialog> dialog = folderDialog(request);
    while (dialog->exec() == QDialog::Accepted) {
        const QString chosen = dialog->selectedFiles().value(0);
        if (chosen.isEmpty())
            break;
        if (refusedInWorkFolder(*dialog, chosen + QStringLiteral("/x"), request.title))
            continue;
        lastSaveFolder_ = QFileInfo(chosen).absoluteFilePath();
        return chosen;
    }
    return QString();
}

std::unique_ptr<QFileDialog> QtPrompter::folderDialog(const FolderRequest &request) {
    auto dialog = std::make_unique<QFileDialog>(owner(), titleOf(request.title), saveFolder(request.directory));
    dialog->setObjectName(QStringLiteral("FolderDialog"));
    StartInFileName(*dialog);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    return dialog;
}

// The printer dialog; printing to a file proposes and takes a file outside the work folder, by the
// save dialogs' rule.
bool QtPrompter::printer(PrinterSetup &setup) {
    QPrinter printer;
    if (!setup.printerName.isEmpty())
        printer.setPrinterName(setup.printerName);
    const auto outside = [this](const QString &file) {
        const QFileInfo info(file);
        return QDir(saveFolder(info.absolutePath())).filePath(info.fileName());
    };
    if (!setup.outputFile.isEmpty())
        printer.setOutputFileName(outside(setup.outputFile));
    printer.setCopyCount(setup.copies);
    for (;;) {
        // A dialog of its own each time: it shows the printer's file as it stands now.
        if (printDialog(printer)->exec() != QDialog::Accepted)
            return false;
        const QString file = printer.outputFileName();
        if (file.isEmpty() || !InWorkFolder(file)) {
            if (!file.isEmpty())
                lastSaveFolder_ = QFileInfo(file).absolutePath();
            break;
        }
        refuseWorkFolder(QString());
        printer.setOutputFileName(outside(file));
    }
    setup.printerName = printer.printerName();
    setup.outputFile = printer.outputFileName();
    setup.copies = printer.copyCount();
    return true;
}

std::unique_ptr<QPrintDialog> QtPrompter::printDialog(QPrinter &printer) {
    auto dialog = std::make_unique<QPrintDialog>(&printer, owner());
    dialog->setObjectName(QStringLiteral("PrintDialog"));
    dialog->setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
    // The output file's box shows the folder the file goes to: it is as wide as the folder where
    // half the screen has the room, and shows the path from its start (a box shows a text's end).
    if (auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"))) {
        QString folder = QFileInfo(printer.outputFileName()).path() + u'/';
        const QScreen *screen = file->screen();
        const int most = screen ? screen->availableGeometry().width() / 2 : 0;
        while (!folder.isEmpty() && file->fontMetrics().horizontalAdvance(folder) > most)
            folder.chop(1);
        ReserveRoom(file, folder);
        QTimer::singleShot(0, file, [file] {
            if (!file->hasFocus())
                file->setCursorPosition(0);
        });
    }
    return dialog;
}

std::optional<FontChoice> QtPrompter::font(const FontRequest &request) {
    // Report fonts are printer fonts: without a printer there is nothing to choose from.
    if (QFontDatabase::families().isEmpty() || (printerConfigured_ && !printerConfigured_()))
        throw NoFontsError();
    FontDialog dialog(request, owner());
    dialog.setWindowTitle(titleOf(request.title));
    KeepTitleWhole(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

int QtPrompter::choose(const ChoiceRequest &request) {
    if (request.items.isEmpty())
        return -1;
    QInputDialog dialog(owner());
    dialog.setObjectName(QStringLiteral("ChoiceBox"));
    dialog.setWindowTitle(titleOf(request.title));
    KeepTitleWhole(dialog);
    dialog.setLabelText(Prompter::displayText(request.prompt));
    dialog.setComboBoxItems(request.items);
    dialog.setComboBoxEditable(false);
    if (request.preselected >= 0 && request.preselected < request.items.size())
        dialog.setTextValue(request.items.at(request.preselected));
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return static_cast<int>(request.items.indexOf(dialog.textValue()));
}

}  // namespace platform::ui
