// frmRlsFBP: the upgrade screen of the feature-based packaging route. The main window's load
// command opens it (modeless) after an FBP load: the opening repackages the loaded features,
// shows the equivalent and the desired service level, sets up the wired-for and unused-capacity
// allocation boxes, writes the Summary and Detailed reports into their temporary files and shows
// them, and hides the main window; closing it shows the main window again.
//
// The report writers read the screen's boxes and panels in place through ReportScreen. The
// arithmetic of the boxes is in AllocationModel, the service-level choice in ServiceLevel, the
// report patches in reports/ScreenPatches: the form only moves texts between them and its widgets.
//
//   frmRlsFBP::Hooks hooks{[&] { main.hide(); }, [&] { refillDetails(); main.show(); }, memory};
//   auto *screen = new frmRlsFBP(state, host, hooks);
//   screen->Form_Load();   // raises what the opening cannot get past
//   screen->show();
#pragma once

#include "order/OutputOperations.h"
#include "order/ui/AllocationModel.h"
#include "platform/StorageError.h"
#include "reports/ReportFrame.h"

#include <QWidget>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QDateTime;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTextEdit;
class clsFeaturePick;
class clsMsgBoxOK;
struct LoadState;
namespace platform::ui {
class ReportView;
}
namespace script {
class Host;
}
namespace order {
class ScreenOutputOperations;
}

class frmRlsFBP : public QWidget, public modReport::ReportScreen {
    Q_OBJECT
public:
    // What the screen keeps from one opening to the next in a program run.
    struct Memory {
        QString rememberedLevel;  // the desired level the Summary report file shows
    };
    // The main window's side: hide it when the screen has opened, refill its details panel and
    // show it when the screen closes.
    struct Hooks {
        std::function<void()> hideMainWindow;
        std::function<void()> showMainWindow;
        std::shared_ptr<Memory> memory;
        QString emailAddress;  // the user's, for the Summary report
        // The main window's save information (Order_scr.ReportSaveInfo): shown with this text.
        std::function<void(const QString &)> showReportSaveInfo;
    };

    frmRlsFBP(LoadState &state, script::Host &host, Hooks hooks, QWidget *parent = nullptr);
    ~frmRlsFBP() override;

    // The opening, steps in order. A failure is raised to the caller; the database is closed.
    void Form_Load();
    // Shows the screen as the opening left it (maximised or normal).
    void showScreen();
    // Whether the order-file command (cmdGenUpLoad) is enabled, also while a command holds the
    // screen disabled.
    bool orderFileCommandEnabled() const;

    // The LostFocus operations of the allocation boxes, also run without a focus change.
    void commitBox(upgscreen::AllocBox box);
    // The site identity was corrected: both reports' identity lines rewritten.
    void plSystemIDTextChange();

    // --- Commands (frmRlsFBPCommands.cpp) ---
    // The output operations the commands call (not owned). While none is set, the generate, save
    // and print commands say that they are not available in this build.
    void setOutputOperations(order::OutputOperations *operations) { operations_ = operations; }
    // The same, owned by the screen: the operations of a real session, gone with the screen.
    void adoptOutputOperations(std::unique_ptr<order::OutputOperations> operations) {
        ownedOperations_ = std::move(operations);
        operations_ = ownedOperations_.get();
    }
    void cmdGenUpLoad_Click();
    void cmdSave_Click(int index);
    void cmdPrint_Click(int index);
    void cmdPreView_Click();
    void cmdOptionalSelect_Click();
    // The menu commands' commit step: the leave handling of every allocation box whose value
    // differs from its value when it got the focus.
    void commitEditedBoxes();
    // The upload of the order file just generated.
    void SendTLIFile();

    // --- modReport::ReportScreen ---
    void setOutputEnabled(modReport::OutputControl control, bool enabled) override;
    modReport::ScreenValues screenValues() const override;
    void setHourglass(bool on) override;
    void reloadSummaryView(const QString &path) override;
    void reloadDetailedView(const QString &path) override;

    // Members the output commands read and set.
    std::unique_ptr<clsFeaturePick> mFeaturePick;
    std::unique_ptr<clsMsgBoxOK> mMsgBoxOK;
    bool mb_IsSiteIdConfirmed = false;
    bool mb_IsLostFeaturesAccepted = false;
    QString ms_DigitalOnFocus, ms_AnalogueOnFocus, ms_CLASSOnFocus, ms_SplitForAnalogOnFocus, ms_SplitForCLASSOnFocus,
        ms_AcdAgentOnFocus, ms_ASTOnFocus;
    int32_t ml_MaxAcdAgentToAlloc = 0;
    int32_t ml_MaxASTToAlloc = 0;
    bool mb_IsWiredForACDAgentVisible = false;
    bool mb_IsWiredForASTVisible = false;

    // The Resize rules (also run on every resize event).
    void applyLayout();
    // Opens or closes the report pane: the window as high as the screen allows with the pane open,
    // as high as its controls without it.
    void showReportArea(bool open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Enter presses the focused command button, or else the default button cmdSave(0).
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The output operations read and drive the screen's controls in place.
    friend class order::ScreenOutputOperations;

    void buildLayout();
    // Fits the controls' captions and values before the window takes its size from their panel.
    void fitControls();
    // Sizes the window for the report pane shown or not, within the screen.
    void sizeToScreen(bool report);
    // Shares height between the controls and the report pane: the controls whole where the pane
    // keeps a screenful of lines, else the pane its lines and the controls scroll. With the pane
    // beside the controls, the controls keep their width and the pane has the rest.
    void shareHeight(int height);
    // Whether the report pane goes beside the controls in room: too low to hold the controls whole
    // above a screenful of the report, and wide enough for a column of the report beside the
    // controls in one column.
    bool reportBeside(QSize room) const;
    // Places the controls in their two columns as designed, or in one column (the Details, the
    // Service Level, the allocations, then the commands) that leaves the report pane beside them
    // the width of its caption lines. Returns whether the controls moved.
    bool arrangeControls(bool oneColumn);
    // Takes the width the report pane needs for the caption lines of both reports.
    void measureCaptionLines();
    int controlsWidth() const;
    int reportLeastHeight() const;
    QLabel *panel(QWidget *parent, const char *name, const QString &caption, int x, int y, int w, int h = 17);
    QLineEdit *box(QWidget *parent, const char *name, int x, int y, int w);
    modReport::ReportContext reportContext();

    // Opening steps.
    void setUpDetails();
    void setUpGenerateCommand();
    void setUpWiredFor();
    void setQuantityAndStartingTexts();
    void repackage();
    void setUpServiceLevels();
    void repackageTarget();
    void loadOptionalFeatures();
    void setUpNoHardware();
    void setUpReportFonts();
    void setUpUnusedCapacity();
    void writeReports();

    // Events.
    void lstService_Click();
    void chkViewRawData_Click();
    void mFeaturePick_ExitingForm(qint16 unloadMode);
    void tabReport_Click(int previousTab);
    void boxChanged(upgscreen::AllocBox box);
    void boxGotFocus(upgscreen::AllocBox box);
    void boxKeyDown(upgscreen::AllocBox box);
    void beginEdit(upgscreen::AllocBox box);
    void boxKeyOrMouseUp(upgscreen::AllocBox box);
    // Every change of a box's text, whatever made it (keys, paste, drop, the program): a text the
    // box does not offer is put back to what the box held when the edit began and told with its
    // maximum.
    void boxTextChanged(upgscreen::AllocBox box);
    void showAcdWarning();
    // The red warning box; the screen is disabled until it is acknowledged.
    void showWarning(const QString &caption, const QString &text);

    // Commands.
    void connectCommands();
    bool commandsAvailable();
    void focusFirstEmptyWiredFor();
    // The reaction to the number an output operation ended with (-1: success); command 0 generate,
    // 1 save, 2 print; started: when the generation began (its file is newer); failure: what the
    // operation ended with (a file that could not be written tells its folder and cause).
    void react(int command, int index, int code, const QString &description, const QDateTime &started,
               const std::exception_ptr &failure = nullptr);
    void failedOrderFile(bool generatedNow, const std::optional<platform::StorageFault> &fault);
    void failedReport(int index);

    bool tnTest() const;
    bool classCondition() const;
    upgscreen::AllocationTexts allocationTexts() const;
    QLineEdit *boxWidget(upgscreen::AllocBox box) const;
    QString &focusMember(upgscreen::AllocBox box);

    LoadState &state_;
    script::Host &host_;
    Hooks hooks_;
    bool maximized_ = false;
    bool closing_ = false;  // no box events once the screen closes
    int currentTab_ = 0;
    // The value of each box when the last key went down in it.
    std::array<int16_t, 7> previousValue_{};
    // The text each box held when its present edit began (on entry, or when the program or a
    // leaving last wrote it), put back when a text is refused; for a split share also the other
    // share's text at that moment, since the share's key releases wrote it since.
    std::array<QString, 7> editStart_{};
    std::array<QString, 7> otherShareAtStart_{};
    // The box's last change was a refusal: the key and mouse releases that follow it move no
    // caret (the text put back stays selected) and write no other split share.
    std::array<bool, 7> refusedLast_{};
    bool refusing_ = false;  // a refused text is being put back and told
    // The box whose refusal was told: the focus coming back to it from the message is no entry
    // into the box (its value on entry stays).
    std::optional<upgscreen::AllocBox> refusedFocus_;

    QMenuBar *menuBar_ = nullptr;
    QAction *mnuGenerateUpload_ = nullptr;
    QAction *mnuSave_ = nullptr, *mnuSaveDetails_ = nullptr, *mnuPrint_ = nullptr, *mnuPrintDetails_ = nullptr;
    QLabel *plSystemID_ = nullptr, *plSystemIDText_ = nullptr, *lbEquivFound_ = nullptr, *lblostPkg_ = nullptr;
    QListWidget *lstService_ = nullptr;
    QTextEdit *txtLostPkg_ = nullptr;
    QPushButton *cmdOptionalSelect_ = nullptr, *cmdGenUpLoad_ = nullptr, *cmdPreView_ = nullptr;
    std::array<QPushButton *, 2> cmdSave_{}, cmdPrint_{};
    QCheckBox *chkViewRawData_ = nullptr;
    QGroupBox *fraWiredAlloc_ = nullptr, *fraWiredAlloc2_ = nullptr;
    QWidget *controls_ = nullptr;      // the panel of every control, scrolled by scroller_
    // The places of the panel's controls and the panel's size in two columns and in one, taken
    // once the captions are fitted.
    struct Arrangement {
        std::vector<std::pair<QWidget *, QPoint>> places;
        QSize size;
    };
    Arrangement twoColumns_, oneColumn_;
    bool inOneColumn_ = false;
    int captionLinesWidth_ = 0;  // the report pane's width that shows every caption line whole
    QScrollArea *scroller_ = nullptr;
    QSplitter *splitter_ = nullptr;    // the controls over the report pane
    QWidget *PicContainer_ = nullptr;
    QTabWidget *tabReport_ = nullptr;
    std::array<platform::ui::ReportView *, 2> rchReport_{};
    QFrame *fraFTP_ = nullptr;
    QLabel *usrFTP_ = nullptr;  // the transfer's status text
    order::OutputOperations *operations_ = nullptr;
    std::unique_ptr<order::OutputOperations> ownedOperations_;
};
