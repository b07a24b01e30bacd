// The Print window of the LD 22 listing.
#include "ld22/ui/print_screen.h"

#include "ld22/FeatureSelection.h"
#include "ld22/PackageGrid.h"
#include "ld22/Printout.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/FileKind.h"
#include "platform/Prompter.h"
#include "platform/StorageError.h"
#include "platform/print/PagePrinter.h"
#include "platform/vb/CodePage.h"
#include "state/LoadState.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives a new widget the objectName by which print_screen.h lists it and hands the same pointer
// back, typed as it came in, so creating, naming and storing a child fit in one expression.
template <typename T>
T *Named(T *widget, const char *name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The lines of a file, in the code page. A file that cannot be opened (missing, not allowed, a
// folder) or whose reading fails part way raises a StorageError naming the file and the error the
// failing call returned; the open never waits on a pipe or a device.
QStringList FileLines(const QString &path) {
    // Opened without waiting on a named pipe or a device: only a regular file is read.
    platform::EntryKind kind = platform::EntryKind::Missing;
    // The kind starts as Missing and is passed to the open by address, so the failure branch below
    // can tell a folder or device from a file that would not open.
    QFile file;
    // Cleared first, so that the value read after a failed open is not one left by an earlier
    // call.
    errno = 0;
    if (!platform::OpenFileToRead(file, path, &kind)) {
        // Copied at once, because the calls that follow may set errno again before it is used.
        const int error = errno;
        // An entry that is not a regular file is dealt with first. For the rest, only ENOENT is
        // reported as a file not found; any other error becomes a path or file access error.
        platform::RaiseIfNotAFile(platform::vberr::kPathFileAccessError, path, kind);
        platform::RaiseReadFault(error == ENOENT ? platform::vberr::kFileNotFound : platform::vberr::kPathFileAccessError,
                                 path, error);
    }
    // Cleared again for the read. readAll returns the bytes it got even when reading stops part
    // way, so file.error() decides whether they are complete; if errno was not set by then, EIO
    // stands for the cause.
    errno = 0;
    const QByteArray all = file.readAll();
    if (file.error() != QFileDevice::NoError)
        platform::RaiseReadFault(platform::vberr::kDeviceIoError, path, errno != 0 ? errno : EIO);
    QStringList lines;
    // Splitting is done on the bytes and each line is decoded afterwards. For example "A\r\nB\r\n"
    // splits into "A\r", "B\r" and an empty piece; the line ends are chopped and the empty last
    // piece is dropped, leaving "A" and "B". An empty file gives one empty piece, which is dropped
    // too, so the list is empty.
    for (QByteArray line : all.split('\n')) {
        // A loop and not a single test, so a line that ends in several carriage returns loses them
        // all.
        while (line.endsWith('\r'))
            line.chop(1);
        lines.append(vb::FromAnsi(line));
    }
    // A last line end leaves no line after it.
    if (all.isEmpty() || all.endsWith('\n'))
        lines.removeLast();
    return lines;
}

}  // namespace

// Builds the window and sets its defaults. The state is kept by reference and the grid and change
// list as plain pointers, none of them owned, so they must outlive the window. The widgets belong
// to their Qt parents, which delete them.
print_screen::print_screen(LoadState &state, const ld22::PackageGrid *grid, const QStringList *changes,
                           const QString &customerName, QWidget *parent)
    : QDialog(parent), state_(state), grid_(grid), changes_(changes), customerName_(customerName) {
    setObjectName(QStringLiteral("print_screen"));
    setWindowTitle(QStringLiteral("Print"));
    options_ = new QGroupBox(QStringLiteral("Print Options"), this);
    // Qt makes radio buttons with the same parent exclude each other. Giving Option1 and Option2
    // the box options_ as parent, and the features-per-line buttons defaults_, keeps the two
    // choices independent.
    Option1_ = Named(new QRadioButton(QStringLiteral("Print current LD 22 file"), options_), "Option1");
    Option2_ = Named(new QRadioButton(QStringLiteral("Print other LD 22 file"), options_), "Option2");
    auto *optionsLayout = new QVBoxLayout(options_);
    optionsLayout->addWidget(Option1_);
    optionsLayout->addWidget(Option2_);
    defaults_ = new QGroupBox(QStringLiteral("Defaults"), this);
    check_border_ = Named(new QCheckBox(QStringLiteral("Print Border"), defaults_), "check_border");
    check_3pkgs_ = Named(new QRadioButton(QStringLiteral("3 Features per line"), defaults_), "check_3pkgs");
    check_4pkgs_ = Named(new QRadioButton(QStringLiteral("4 Features per line"), defaults_), "check_4pkgs");
    check_5pkgs_ = Named(new QRadioButton(QStringLiteral("5 Features per line"), defaults_), "check_5pkgs");
    auto *defaultsLayout = new QVBoxLayout(defaults_);
    for (QWidget *w : {static_cast<QWidget *>(check_border_), static_cast<QWidget *>(check_3pkgs_),
                       static_cast<QWidget *>(check_4pkgs_), static_cast<QWidget *>(check_5pkgs_)})
        defaultsLayout->addWidget(w);
    // These two labels carry the progress text. They stay hidden until PrintLD22Listing shows
    // them.
    panel3d1_ = Named(new QLabel(this), "panel3d1");
    panel3d2_ = Named(new QLabel(this), "panel3d2");
    panel3d1_->hide();
    panel3d2_->hide();
    auto *ok = Named(new QPushButton(QStringLiteral("&OK"), this), "cmd_ok");
    auto *cancel = Named(new QPushButton(QStringLiteral("&Cancel"), this), "cmd_cancel");
    auto *layout = new QGridLayout(this);
    layout->addWidget(options_, 0, 0);
    layout->addWidget(defaults_, 0, 1);
    layout->addWidget(panel3d1_, 1, 0, 1, 2);
    layout->addWidget(panel3d2_, 2, 0, 1, 2);
    layout->addWidget(ok, 3, 0);
    layout->addWidget(cancel, 3, 1);
    connect(ok, &QPushButton::clicked, this, &print_screen::cmd_ok_Click);
    connect(cancel, &QPushButton::clicked, this, &print_screen::cmd_cancel_Click);

    // Form_Load.
    check_border_->setChecked(true);
    // Five a line is also what PrintLD22Listing falls back to when neither 3 nor 4 is checked.
    check_5pkgs_->setChecked(true);
    // Run here as well as in showEvent, so that Option1 and Option2 are already set before the
    // window is first shown.
    Form_Activate();
}

// Each show event sets the choice between the current and another file anew, while the border and
// the features per line keep what the user last chose.
void print_screen::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    Form_Activate();
}

// Starts from the state without an LD22 screen: Option2 checked and Option1 disabled. With a grid,
// Option1 is enabled and checked, which unchecks Option2 because the two exclude each other.
void print_screen::Form_Activate() {
    Option2_->setChecked(true);
    Option1_->setEnabled(false);
    if (grid_) {
        Option1_->setEnabled(true);
        Option1_->setChecked(true);
    }
}

// Prepares what PrintLD22Listing needs, by one of two ways: the marked numbers of the grid go into
// marked_, or the path of a picked file goes into the state. Both ways end in the same print call
// and then close the window.
void print_screen::cmd_ok_Click() {
    platform::Prompter &prompter = platform::Prompter::instance();
    options_->hide();
    defaults_->hide();
    panel3d2_->setText(QStringLiteral("Establishing Printer Connection ..."));
    if (Option1_->isChecked() && grid_) {
        // Emptied first, so that a second OK does not add the same features again.
        marked_.clear();
        long sum = 0;
        // The scan stops at the smaller of the two limits, so isMarked is not asked about a cell
        // the grid does not have. With a limit of 400 and 512 cells, the numbers 0 to 399 are
        // looked at.
        const int count = std::min<int>(state_.ld22.giMaxFeatureNo, grid_->cellCount());
        for (int n = 0; n < count; ++n)
            if (grid_->isMarked(n)) {
                marked_.append(n);
                sum += n;
            }
        // The sum of the marked numbers tells whether there is something to print: features 3 and
        // 12 give 15 and go on, while no mark leaves 0 and closes the window after the message.
        if (sum <= 0) {
            prompter.message(QStringLiteral("There is no Feature selected\ninto the 'LD22 Screen'"), platform::Buttons::OK,
                             platform::Icon::Exclamation, state_.env.gsAppTitle);
            reject();
            return;
        }
    } else {
        const QString question = QStringLiteral(
            "This will not give the Trelvane LD22 printout\nrequired in KALVOR Tarvish. This option should\n"
            "only be used when problems arise during the\nloading of a LD22 file into Trelvane.\n\n"
            "Do you wish to continue printing ?");
        // Any answer but OK returns before a file is asked for, and nothing is printed.
        if (prompter.message(question, platform::Buttons::OKCancel, platform::Icon::Question, state_.env.gsAppTitle) !=
            platform::Answer::OK)
            return;
        const QString ext = state_.env.gsDfltExt;
        platform::FileRequest request;
        request.title = QStringLiteral("File for Printing");
        request.directory = state_.output.gaFavouriteFolders[0];
        // The extension is offered as configured and in lower case, for file systems that tell the
        // two apart: "DAT" gives "DAT Files (*.DAT *.dat)".
        request.filter = QStringLiteral("%1 Files (*.%1 *.%2);;All files (*);;Text Files (*.TXT *.txt)").arg(ext, ext.toLower());
        const QString path = prompter.openFile(request);
        if (path.isEmpty()) {
            reject();   // cancelled: closes silently
            return;
        }
        // PrintLD22Listing takes no argument and reads the path from here, so it must be stored
        // before the call. It stays in the state afterwards.
        state_.ld22.gsLD22FilePath = path;
    }
    PrintLD22Listing();
    accept();
}

// Collects all the listing needs into one ListingInput, lets the user choose the printer, and
// prints. Exceptions derived from std::exception end in a message here and do not reach the
// caller.
void print_screen::PrintLD22Listing() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    panel3d1_->show();
    panel3d2_->show();
    // The same test as in cmd_ok_Click, so the listing is of the screen exactly when the marked
    // features were collected.
    const bool current = Option1_->isChecked() && grid_;
    try {
        ld22::ListingInput input;
        input.currentScreen = current;
        input.features = marked_;
        input.mnemonics = state_.features.gaPkgNames;
        // Without a change list the input keeps its initial value for the changes.
        if (changes_)
            input.changes = ld22::TrimmedChanges(*changes_);
        input.perLine = check_3pkgs_->isChecked() ? 3 : check_4pkgs_->isChecked() ? 4 : 5;
        input.border = check_border_->isChecked();
        input.fontName = state_.output.gPrintFont.Name;
        input.version = state_.env.gsVersion;
        // The listing names the user's file, not the program's working copy of it.
        const tLoadRequest &request = state_.control.gLoadRequest;
        // The user's file name replaces the path only when the path is the load's working copy and
        // a name is known. A file picked through Option2 has another path and is listed under its
        // own name.
        input.ld22FilePath = !request.WorkFile.isEmpty() && state_.ld22.gsLD22FilePath == request.WorkFile &&
                                     !request.FileName.isEmpty()
                                 ? request.FileName
                                 : state_.ld22.gsLD22FilePath;
        input.releaseIssue = state_.identity.gsReleaseIssue;
        input.generic = state_.identity.gsGeneric;
        input.siteId = state_.identity.gsSiteID;
        input.customerName = customerName_;
        input.today = QDate::currentDate();
        // Read before the printer is chosen, so a file that cannot be read goes to the handler
        // below without the user having been asked for a printer.
        if (!current)
            input.otherFileLines = FileLines(state_.ld22.gsLD22FilePath);
        // Where no printer is set up, the printer dialog offers printing to a PDF file, as the
        // reports' printing does; cancelling it prints nothing.
        const bool asked = platform::NoSystemPrinter(platform::CurrentPrintTarget());
        const std::optional<platform::PrintTarget> target =
            platform::ChoosePrintTarget(state_.output.gaFavouriteFolders[0], QStringLiteral("LD22 Listing"));
        // This return skips the end of the method, so it has to hide the labels and restore the
        // cursor itself.
        if (!target) {
            panel3d1_->hide();
            panel3d2_->hide();
            QGuiApplication::restoreOverrideCursor();
            return;
        }
        // Kept only if no system printer was set up, so the closing message appears just when the
        // user had to choose a file.
        const QString chosenFile = asked ? target->pdfFile : QString();
        auto printer = platform::OpenPrinter(QStringLiteral("LD22 Listing"), *target);
        panel3d2_->setText(QStringLiteral("Printing ..."));
        // The qualified name calls the free function of the ld22 namespace, not this method.
        ld22::PrintLD22Listing(*printer, input);
        panel3d1_->hide();
        panel3d2_->hide();
        // A listing printed to the file the user chose says where it went.
        if (!chosenFile.isEmpty())
            platform::Prompter::instance().message(chosenFile + QStringLiteral(" has been saved"), platform::Buttons::OK,
                                                   platform::Icon::Information, state_.env.gsAppTitle);
    } catch (const std::exception &e) {
        const platform::CaughtError caught = platform::Caught(e);
        panel3d1_->hide();
        // Storage faults are tested first, since they carry their own text. A printer error adds
        // advice on setting up a printer, and anything else shows its description alone.
        if (const auto *fault = dynamic_cast<const platform::StorageFault *>(&e))
            platform::Prompter::instance().message(QStringLiteral("The LD 22 listing was not printed: ") + fault->text(),
                                                   platform::Buttons::OK, platform::Icon::Exclamation, state_.env.gsAppTitle);
        else if (caught.number == platform::vberr::kPrinterError)
            platform::Prompter::instance().message(
                caught.description + QStringLiteral("\rEnsure a printer is configured on your machine\rto be able to print reports"),
                platform::Buttons::OK, platform::Icon::Exclamation, state_.env.gsAppTitle);
        else
            platform::Prompter::instance().message(caught.description, platform::Buttons::OK, platform::Icon::None,
                                                   QStringLiteral("Print Error\r") + caught.description);
    }
    // Reached after printing and after a handled failure alike. Qt stacks override cursors, so the
    // one set at the start needs exactly one restore on each way out.
    QGuiApplication::restoreOverrideCursor();
}
