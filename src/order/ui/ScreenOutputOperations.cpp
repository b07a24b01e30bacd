/*
 * Connects the output checks to the live upgrade screen in both directions. Each public operation
 * builds a fresh OrderOutputs with this object as its screen, and the checks then call back
 * through the private overrides to read boxes, open dialogs or print a view. The object keeps only
 * references to the screen and the load state, so both must outlive it. The feature dialog may not
 * exist, and the methods that use it test for that first.
 */
#include "order/ui/ScreenOutputOperations.h"

#include "dialogs/SwFeatureCollection.h"
#include "dialogs/ui/WindowHandles.h"
#include "dialogs/ui/clsFeaturePick.h"
#include "dialogs/ui/tlBrowserFolder.h"
#include "order/OrderFile.h"
#include "order/ui/frmRlsFBP.h"
#include "platform/Prompter.h"
#include "platform/ui/ReportView.h"
#include "reports/ReportFrame.h"
#include "shell/User.h"
#include "shell/ui/PrintHelpers.h"
#include "state/LoadState.h"

#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTextEdit>

namespace order {

ScreenOutputOperations::ScreenOutputOperations(frmRlsFBP &screen, LoadState &state) : screen_(screen), state_(state) {}
ScreenOutputOperations::~ScreenOutputOperations() = default;

modReport::OrderOutputs ScreenOutputOperations::outputs() {
    // The conversion of *this to OutputScreen works only inside the class, because that base is
    // private.
    return modReport::OrderOutputs(state_, *this, platform::Prompter::instance(), screen_.hooks_.emailAddress);
}

void ScreenOutputOperations::save_QuandelReport(bool &siteIdConfirmed, bool &lostFeaturesAccepted) {
    outputs().save_QuandelReport(siteIdConfirmed, lostFeaturesAccepted);
}

void ScreenOutputOperations::save_Report(int index, bool &siteIdConfirmed, bool &lostFeaturesAccepted) {
    outputs().save_Report(index, siteIdConfirmed, lostFeaturesAccepted);
}

void ScreenOutputOperations::print_report(int index, bool &siteIdConfirmed, bool &lostFeaturesAccepted) {
    outputs().print_report(index, siteIdConfirmed, lostFeaturesAccepted);
}

modReport::ReportScreen &ScreenOutputOperations::reportScreen() { return screen_; }

std::vector<modReport::WiredForBox> ScreenOutputOperations::textBoxes() const {
    std::vector<modReport::WiredForBox> boxes;
    for (const QLineEdit *box : screen_.findChildren<QLineEdit *>()) {
        const QWidget *container = box->parentWidget();
        // Visibility and enabling are taken relative to the screen, so a hidden screen, or one
        // disabled by setScreenEnabled, does not make its boxes look hidden or disabled; only
        // their own state and that of the containers between count.
        boxes.push_back({container ? container->objectName() : QString(), box->text(), box->isVisibleTo(&screen_),
                         box->isEnabledTo(&screen_)});
    }
    return boxes;
}

void ScreenOutputOperations::siteIdentityChanged(const QString &identifier) {
    screen_.plSystemIDText_->setText(identifier);
    // The handler is called directly once the text is in place, so it runs even when the
    // identifier equals the one already shown.
    screen_.plSystemIDTextChange();
}

QString ScreenOutputOperations::lostFeaturesText() const { return screen_.txtLostPkg_->toPlainText(); }

bool ScreenOutputOperations::optionalSelectActive() const {
    const QPushButton *button = screen_.cmdOptionalSelect_;
    return button->isVisibleTo(&screen_) && button->isEnabledTo(&screen_);
}

bool ScreenOutputOperations::featurePickOpen() const {
    // Without a dialog the test stops before the window handle is read, and the answer is false.
    return screen_.mFeaturePick && dialogs::ui::IsWindowOpen(screen_.mFeaturePick->UserInterfacehWnd);
}

bool ScreenOutputOperations::featurePickCompleted() const {
    return screen_.mFeaturePick && screen_.mFeaturePick->bCompleted;
}

void ScreenOutputOperations::activateFeaturePick() {
    if (screen_.mFeaturePick)
        dialogs::ui::ActivateIfOpen(screen_.mFeaturePick->UserInterfacehWnd);
}

void ScreenOutputOperations::showFeaturePick() {
    if (screen_.mFeaturePick)
        screen_.mFeaturePick->show();
}

const SwFeatureCollection &ScreenOutputOperations::optionalFeatures() const {
    // The result is a reference, so the empty collection used when there is no dialog has to
    // outlive the call; being static, it does.
    static const SwFeatureCollection none;
    return screen_.mFeaturePick ? screen_.mFeaturePick->colOptionalDetected : none;
}

void ScreenOutputOperations::setScreenEnabled(bool enabled) { screen_.setEnabled(enabled); }

QString ScreenOutputOperations::browseFolder(const QString &title, const QString &startFolder) {
    return tlBrowserFolder::BrowseFolder(screen_, title, startFolder);
}

bool ScreenOutputOperations::updateUserDetails(UserDetails &details) {
    clsUser user;
    user.sName = details.name;
    user.sCompanyName = details.company;
    user.sEmailAddress = details.email;
    // The caller's details are overwritten only after success, with whatever the user object then
    // holds; on false they stay as they were.
    if (!user.UpdateDetails())
        return false;
    details = {user.sName, user.sCompanyName, user.sEmailAddress};
    return true;
}

bool ScreenOutputOperations::printView(int index, const platform::PrinterSetup &setup) {
    QPrinter printer(QPrinter::HighResolution);
    modTools::ApplyPrinterSetup(printer, setup);
    // The temporary file supplies only the longest line length, while the printed content comes
    // from the report view of the same index, so the file must still be there and belong to that
    // view. Index 0 means the Summary, any other index the Detailed report, and the index is not
    // range-checked here.
    const QString file = index == 0 ? modReport::SummaryTempFile() : modReport::DetailedTempFile();
    const int margin = modTools::kReportMarginTwips;
    return modTools::PrintRTF(*screen_.rchReport_[static_cast<size_t>(index)], printer,
                              modTools::PrinterFont(state_.output.gPrintFont), margin, margin, margin, margin,
                              modTools::GetMaxLineLength(file));
}

script::Host &ScreenOutputOperations::scriptHost() { return screen_.host_; }

}  // namespace order
