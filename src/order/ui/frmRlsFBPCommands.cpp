// The upgrade screen's commands: generate (and, for CALA and NA, upload) the order file, save and
// print the two reports, the report-area toggle, the optional-features dialog. Each command shows
// its warnings, calls one output operation and turns the number the operation ended with into
// the user's message (ReactionOf); the operations ask their own questions.
#include "order/ui/frmRlsFBP.h"

#include "dialogs/ui/clsFeaturePick.h"
#include "dialogs/ui/clsMsgBoxOK.h"
#include "dialogs/ui/WindowHandles.h"
#include "order/FtpUpload.h"
#include "order/OutputOperations.h"
#include "platform/ErrorText.h"
#include "platform/MessageLoop.h"
#include "platform/Prompter.h"
#include "platform/StorageError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "state/LoadState.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

using upgscreen::AllocBox;

namespace {

const QString kViewReportCaption = QStringLiteral("&View Report");
const QString kNotSent = QStringLiteral("TLI file has not been sent to remote server.");

enum class Command { Generate, Save, Print };

// What a command does after its operation, by the number the operation ended with.
struct Reaction {
    enum Kind { Nothing, Box, FocusWiredFor, FailedOrderFile, FailedReport, Succeeded } kind = Nothing;
    platform::Icon icon = platform::Icon::None;
    QString text;
};

Reaction BoxOf(platform::Icon icon, const QString &text) { return {Reaction::Box, icon, text}; }

// The reaction table; code -1 is success. index: 0 the Summary Report, 1 the Detailed Report.
Reaction ReactionOf(Command command, int index, int code, const QString &description) {
    using platform::Icon;
    const bool summary = index == 0;
    const auto s = [summary](const char *summaryText, const char *detailsText) {
        return QString::fromLatin1(summary ? summaryText : detailsText);
    };
    // The "did not" box of 2002, which several numbers share.
    const auto notDone = [&] {
        switch (command) {
        case Command::Generate: return BoxOf(Icon::Exclamation, QStringLiteral("Trelvane did not create an TLI file"));
        case Command::Save:
            return BoxOf(Icon::Information, s("Trelvane did not save the summary report", "Trelvane did not save the details report"));
        case Command::Print:
            return BoxOf(Icon::Information, s("Trelvane did not print the summary report", "Trelvane did not print the details report"));
        }
        return Reaction{};
    };
    switch (code) {
    case -1: return {Reaction::Succeeded, Icon::None, {}};
    case 2001:
        return {Reaction::FocusWiredFor, Icon::Information, QStringLiteral("Please, Enter all the required Wired For values first")};
    case 2002: return notDone();
    case 2003: return command == Command::Print ? Reaction{} : notDone();
    case 2004: return notDone();
    case 2005:
        if (command == Command::Generate)
            return BoxOf(Icon::Information, QStringLiteral("Trelvane did not create an TLI file"));
        return command == Command::Save ? notDone() : Reaction{};
    case 2006:
        if (command == Command::Generate)
            return BoxOf(Icon::Exclamation, QStringLiteral("Trelvane did not overwrite existing TLI file"));
        if (command == Command::Save)
            return BoxOf(Icon::Exclamation, s("Trelvane did not overwrite existing Summary Report", "Trelvane did not overwrite existing Details Report"));
        return {};
    case 2007:
        if (command == Command::Generate)
            return {Reaction::FailedOrderFile, Icon::Critical, {}};
        return command == Command::Save ? Reaction{Reaction::FailedReport, Icon::None, {}} : Reaction{};
    case 2008:
        if (command == Command::Print)
            return BoxOf(Icon::Critical, QStringLiteral("An error has occured while creating document for printer\r") + description);
        return {};
    case 2009:
        if (command == Command::Save)
            return BoxOf(Icon::Critical, s("An error has occured while saving Summary Report", "An error has occured while saving Details Report") +
                                             u'\r' + description);
        return {};
    case 2010:
        if (command == Command::Print)
            return BoxOf(Icon::Critical, QStringLiteral("An error has occured while sending document to printer\r") + description);
        return {};
    case 2011:
        if (command == Command::Generate)
            return BoxOf(Icon::Critical, QStringLiteral("Trelvane is unable to generate the TLI file for this System.\r") + description);
        return {};
    case 2012: return command == Command::Print ? notDone() : Reaction{};
    case 2013: return command == Command::Generate ? notDone() : Reaction{};
    default: return {};  // 2014 and numbers an operation never ends with: the operation has spoken
    }
}

// How an operation ended: its component code (-1 for success), the description and the failure.
struct Ending {
    int code = -1;
    QString description;
    std::exception_ptr failure;
};

template <typename Operation>
Ending Run(Operation &&operation) {
    try {
        operation();
        return {};
    } catch (...) {
        const platform::CaughtError error = platform::Caught();
        const int code = error.numbered() ? platform::ComponentError::codeOf(error.number) : -2;
        return {code < 0 ? -2 : code, error.description, std::current_exception()};
    }
}

bool WarnedRegion(const QString &region) {
    return region != u"ASIA-PAC." && region != u"U.K. - BT" && region != u"EUROPE";
}
bool CalaOrNa(const QString &region) { return region == u"CALA" || region == u"NA"; }

QString VtgCaption(const QString &version) { return QStringLiteral("Trelvane v") + version + QStringLiteral(" - VTG Trunk ISM"); }
const QString kVtgText = QStringLiteral(
    "WARNING:  For all system types, Trelvane will only provision VTG Trunk ISMs when the VTG trunk cards are installed "
    "in the system.  The cards do not need to be fully programmed, but must be accessible by a LD 32 IDC.\r"
    "If you proceed without VTG cards installed, then VTG Trunk software licenses (ISMs) will need to be purchased "
    "when these devices are installed on the system.");
QString ImportantCaption(const QString &version) { return QStringLiteral("Trelvane v") + version + QStringLiteral(" - IMPORTANT"); }
const QString kImportantText = QStringLiteral(
    "WARNING:  Have the equivalent software service level and software licenses (ISMs) calculated by Trelvane been "
    "reviewed and agreed to with the customer? \r"
    "All values in processed TLI files are final. Once an upgrade order is processed by Kalvor Networks and the "
    "software keycode is generated, any changes to Trelvane reported values in keycodes will require the purchase of "
    "new software licenses.");

void Box(platform::Icon icon, const QString &text, const QString &title) {
    platform::Prompter::instance().message(text, platform::Buttons::OK, icon, title);
}

// The upgrade screen's side of an upload: the frame, the screen, Esc and the pointer.
class UploadScreen : public order::FtpUploadScreen {
public:
    UploadScreen(QWidget &screen, QFrame &frame, QShortcut &esc) : screen_(screen), frame_(frame), esc_(esc) {}
    void showFtpFrame(bool visible) override {
        frame_.setVisible(visible);
        if (visible) {
            frame_.repaint();
            screen_.repaint();
        } else if (auto *status = frame_.findChild<QLabel *>(QStringLiteral("usrFTP"))) {
            status->clear();
        }
    }
    void setScreenEnabled(bool enabled) override { screen_.setEnabled(enabled); }
    void setEscLeaves(bool leaves) override { esc_.setEnabled(leaves); }
    void setHourglass(bool busy) override {
        if (busy)
            screen_.setCursor(Qt::WaitCursor);
        else
            screen_.unsetCursor();
    }

private:
    QWidget &screen_;
    QFrame &frame_;
    QShortcut &esc_;
};

}  // namespace

void frmRlsFBP::connectCommands() {
    // Esc presses cmdExit, the screen's Cancel button.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setObjectName(QStringLiteral("cmdExitCancel"));
    connect(esc, &QShortcut::activated, findChild<QPushButton *>(QStringLiteral("cmdExit")), &QPushButton::click);
    connect(cmdGenUpLoad_, &QPushButton::clicked, this, [this] { cmdGenUpLoad_Click(); });
    for (int i = 0; i < 2; ++i) {
        connect(cmdSave_[i], &QPushButton::clicked, this, [this, i] { cmdSave_Click(i); });
        connect(cmdPrint_[i], &QPushButton::clicked, this, [this, i] { cmdPrint_Click(i); });
    }
    connect(cmdPreView_, &QPushButton::clicked, this, [this] { cmdPreView_Click(); });
    connect(cmdOptionalSelect_, &QPushButton::clicked, this, [this] { cmdOptionalSelect_Click(); });
    connect(mnuGenerateUpload_, &QAction::triggered, this, [this] {
        commitEditedBoxes();
        cmdGenUpLoad_->click();
    });
    connect(mnuSave_, &QAction::triggered, this, [this] {
        commitEditedBoxes();
        cmdSave_[0]->click();
    });
    connect(mnuPrint_, &QAction::triggered, this, [this] {
        commitEditedBoxes();
        cmdPrint_[0]->click();
    });
    connect(mnuSaveDetails_, &QAction::triggered, cmdSave_[1], &QPushButton::click);
    connect(mnuPrintDetails_, &QAction::triggered, cmdPrint_[1], &QPushButton::click);
}

void frmRlsFBP::keyPressEvent(QKeyEvent *event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Outside a dialog no button takes Enter by itself: the key reaches the screen here. Enter
    // typed in an allocation box leaves the focus there, so the box is committed first, as the
    // menu commands do, and the command and the report shown see what was typed.
    auto *focused = qobject_cast<QPushButton *>(focusWidget());
    QPushButton *pressed = focused ? focused : cmdSave_[0];
    if (pressed->isVisible() && pressed->isEnabled()) {
        if (!focused)
            commitEditedBoxes();
        pressed->click();
    }
    event->accept();
}

bool frmRlsFBP::commandsAvailable() {
    if (operations_)
        return true;
    Box(platform::Icon::Information, QStringLiteral("This command is not available in this build."), state_.env.gsAppTitle);
    return false;
}

void frmRlsFBP::commitEditedBoxes() {
    for (AllocBox b : {AllocBox::Analogue, AllocBox::Digital, AllocBox::CLASS, AllocBox::SplitForCLASS,
                       AllocBox::SplitForAnalog, AllocBox::AcdAgent, AllocBox::AST})
        if (vb::Val(boxWidget(b)->text()) != vb::Val(focusMember(b)))
            commitBox(b);
}

void frmRlsFBP::cmdGenUpLoad_Click() {
    if (!commandsAvailable())
        return;
    const QString &region = state_.region.gsRegion;
    if (WarnedRegion(region)) {
        showWarning(VtgCaption(state_.env.gsVersion), kVtgText);
        showWarning(ImportantCaption(state_.env.gsVersion), kImportantText);
    }
    const QDateTime started = QDateTime::currentDateTimeUtc().addMSecs(-50);
    const Ending ending = Run([&] { operations_->save_QuandelReport(mb_IsSiteIdConfirmed, mb_IsLostFeaturesAccepted); });
    react(static_cast<int>(Command::Generate), 0, ending.code, ending.description, started, ending.failure);
    if (ending.code != -1 && CalaOrNa(region)) {
        Box(platform::Icon::Critical, kNotSent + u'\r', state_.env.gsAppTitle);
        // The optional features the check opened (or brought forward) are what the user answers
        // next: the keyboard goes there, not back to this screen, whose Enter would send again.
        if (mFeaturePick)
            dialogs::ui::ActivateIfOpen(mFeaturePick->UserInterfacehWnd);
    }
}

void frmRlsFBP::cmdSave_Click(int index) {
    if (!commandsAvailable())
        return;
    if (index == 0 && WarnedRegion(state_.region.gsRegion))
        showWarning(VtgCaption(state_.env.gsVersion), kVtgText);
    const Ending ending = Run([&] { operations_->save_Report(index, mb_IsSiteIdConfirmed, mb_IsLostFeaturesAccepted); });
    react(static_cast<int>(Command::Save), index, ending.code, ending.description, {}, ending.failure);
}

void frmRlsFBP::cmdPrint_Click(int index) {
    if (!commandsAvailable())
        return;
    const Ending ending = Run([&] { operations_->print_report(index, mb_IsSiteIdConfirmed, mb_IsLostFeaturesAccepted); });
    react(static_cast<int>(Command::Print), index, ending.code, ending.description, {}, ending.failure);
}

void frmRlsFBP::react(int commandNumber, int index, int code, const QString &description, const QDateTime &started,
                      const std::exception_ptr &failure) {
    const auto command = static_cast<Command>(commandNumber);
    // The operations' wrappers of an unforeseen error and the cancelled printer dialog leave the
    // pointer and the screen as the operation had them.
    if (code == 2009 || code == 2011 || code == 2012) {
        setHourglass(false);
        setEnabled(true);
    }
    const Reaction reaction = ReactionOf(command, index, code, description);
    const std::optional<platform::StorageFault> fault = platform::StorageFaultOf(failure);
    switch (reaction.kind) {
    case Reaction::Nothing: break;
    case Reaction::Box:
        // An error box of a file that could not be written also says which folder and why.
        Box(reaction.icon,
            fault && reaction.icon == platform::Icon::Critical ? reaction.text + QStringLiteral("\r\r") + fault->text()
                                                               : reaction.text,
            state_.env.gsAppTitle);
        break;
    case Reaction::FocusWiredFor:
        Box(reaction.icon, reaction.text, state_.env.gsAppTitle);
        focusFirstEmptyWiredFor();
        break;
    case Reaction::FailedOrderFile: {
        // Only a file this generation wrote is removed; an older one at the path stays.
        const QFileInfo file(state_.output.gsTLIFilePath);
        failedOrderFile(file.exists() && file.lastModified().toUTC() >= started, fault);
        break;
    }
    case Reaction::FailedReport: failedReport(index); break;
    case Reaction::Succeeded:
        if (command == Command::Generate && CalaOrNa(state_.region.gsRegion))
            SendTLIFile();
        else if (command == Command::Generate)
            Box(platform::Icon::Information, QStringLiteral("TLI file saved: ") + state_.output.gsTLIFilePath,
                state_.env.gsAppTitle);
        else if (command == Command::Save || !state_.output.gsReportSavedPath.isEmpty())
            Box(platform::Icon::Information, state_.output.gsReportSavedPath + QStringLiteral(" has been saved"),
                state_.env.gsAppTitle);
        else
            Box(platform::Icon::Information,
                index == 0 ? QStringLiteral("Summary Report sent to printer") : QStringLiteral("Details Report sent to printer"),
                state_.env.gsAppTitle);
        break;
    }
}

void frmRlsFBP::focusFirstEmptyWiredFor() {
    for (QObject *child : fraWiredAlloc_->children()) {
        auto *e = qobject_cast<QLineEdit *>(child);
        if (e && vb::Trim(e->text()).isEmpty() && !e->isHidden() && e->isEnabled()) {
            e->setFocus();
            return;
        }
    }
}

void frmRlsFBP::failedOrderFile(bool generatedNow, const std::optional<platform::StorageFault> &fault) {
    if (hooks_.showReportSaveInfo)
        hooks_.showReportSaveInfo(QStringLiteral("An error has prevented Trelvane from saving the following TLI file: ") +
                                  state_.output.gsTLIFilePath);
    if (generatedNow)
        QFile::remove(state_.output.gsTLIFilePath);
    // The support desk only where no cause is known; a folder that could not be written is told.
    Box(platform::Icon::Critical,
        fault ? QStringLiteral("Trelvane is unable to generate the TLI file for this System: ") + fault->text() +
                    QStringLiteral("\r\r") + fault->advice(QStringLiteral("generate the file again"))
              : QStringLiteral("Trelvane is unable to generate the TLI file for this System.\r"
                               "Please, contact your Trelvane support desk for assistance"),
        state_.env.gsAppTitle);
}

void frmRlsFBP::failedReport(int index) {
    state_.output.glSavedOutputKind = index == 0 ? 2 : 1;
    if (hooks_.showReportSaveInfo)
        hooks_.showReportSaveInfo(index == 0 ? QStringLiteral("An error has prevented Trelvane from saving the Summary Report")
                                             : QStringLiteral("An error has prevented Trelvane from saving the details report"));
}

void frmRlsFBP::cmdPreView_Click() {
    if (isMaximized() || isMinimized())
        return;
    const bool open = cmdPreView_->text() == kViewReportCaption;
    cmdPreView_->setText(open ? QStringLiteral("&Hide Report") : kViewReportCaption);
    showReportArea(open);
    repaint();
}

void frmRlsFBP::cmdOptionalSelect_Click() {
    if (mFeaturePick && !dialogs::ui::ActivateIfOpen(mFeaturePick->UserInterfacehWnd))
        mFeaturePick->show();
}

void frmRlsFBP::SendTLIFile() {
    order::FtpTransfer control;
    // The frame shows the step under way, and keeps the text of the last one until the next
    // starts or the frame goes with the result (the control's empty text ends each step).
    control.setStatusSink([this](const QString &status) {
        if (status.isEmpty())
            return;
        usrFTP_->setText(status);
        usrFTP_->repaint();
    });
    UploadScreen screen(*this, *fraFTP_, *findChild<QShortcut *>(QStringLiteral("cmdExitCancel")));
    // The bytes the generation wrote (a finished order file is never empty), not the name again.
    const QByteArray &saved = state_.output.gTLIFileContent;
    modReport::SendTLIFile(state_.env, state_.output.gsTLIFilePath, screen, control,
                           saved.isEmpty() ? std::nullopt : std::optional<QByteArray>(saved));
}
