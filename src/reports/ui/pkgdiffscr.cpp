#include "reports/ui/pkgdiffscr.h"

#include "platform/ErrorText.h"
#include "platform/Prompter.h"
#include "platform/print/PagePrinter.h"
#include "reports/ReleaseComparison.h"
#include "state/LoadState.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

constexpr int kTwipsPerPixel = 15;

template <typename W>
W *Place(W *widget, const char16_t *name, int left, int top, int width, int height) {
    widget->setObjectName(QString::fromUtf16(name));
    widget->setGeometry(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel);
    return widget;
}

QListWidget *ResultList(QGroupBox *frame, const char16_t *name, int width, const QString &colour) {
    auto *list = Place(new QListWidget(frame), name, 120, 360, width, 1005);
    list->setStyleSheet(QStringLiteral("QListWidget { color: %1; background: palette(button); }").arg(colour));
    return list;
}

QStringList Entries(const QListWidget &list) {
    QStringList entries;
    for (int i = 0; i < list.count(); ++i)
        entries << list.item(i)->text();
    return entries;
}

}  // namespace

pkgdiffscr::pkgdiffscr(LoadState &state, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint), state_(state) {
    setObjectName(QStringLiteral("pkgdiffscr"));
    setWindowTitle(QStringLiteral("Feature Differences Between Releases"));
    setFixedSize(5580 / kTwipsPerPixel, 3090 / kTwipsPerPixel);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    auto *frame1 = Place(new QGroupBox(this), u"Frame1", 0, 0, 3255, 1095);
    Place(new QLabel(QStringLiteral("Current release:"), frame1), u"Label2", 120, 240, 1455, 255)
        ->setStyleSheet(QStringLiteral("color: blue;"));
    current_release_ = Place(new QLabel(frame1), u"current_release", 1680, 240, 1335, 375);
    auto *compareWith = Place(new QLabel(QStringLiteral("compare with..."), frame1), u"Label1", 120, 600, 1455, 255);
    compareWith->setStyleSheet(QStringLiteral("color: blue;"));
    required_release_ = Place(new QComboBox(frame1), u"required_release", 1680, 600, 1215, 315);
    compareWith->setBuddy(required_release_);
    panel3d2_ = Place(new QLabel(this), u"panel3d2", 0, 1200, 3255, 255);
    panel3d2_->setFrameShape(QFrame::Panel);
    panel3d2_->setFrameShadow(QFrame::Raised);
    panel3d2_->hide();
    fraAdded_ = Place(new QGroupBox(this), u"fraAdded", 0, 1560, 2775, 1455);
    lstAdded_ = ResultList(fraAdded_, u"lstAdded", 2535, QStringLiteral("red"));
    fraDropped_ = Place(new QGroupBox(this), u"fraDropped", 2880, 1560, 2655, 1455);
    lstDropped_ = ResultList(fraDropped_, u"lstDropped", 2445, QStringLiteral("#C000C0"));
    cmd_compare_ = Place(new QPushButton(QStringLiteral("&Compare"), this), u"cmd_compare", 4080, 120, 1335, 375);
    cmd_print_ = Place(new QPushButton(QStringLiteral("&Print"), this), u"cmd_print", 4080, 600, 1335, 375);
    cmd_ok_ = Place(new QPushButton(QStringLiteral("&Exit"), this), u"cmd_ok", 4080, 1080, 1335, 375);

    connect(cmd_compare_, &QPushButton::clicked, this, [this] { cmd_compare_Click(); });
    connect(cmd_print_, &QPushButton::clicked, this, [this] { cmd_print_Click(); });
    connect(cmd_ok_, &QPushButton::clicked, this, [this] { cmd_ok_Click(); });
    Form_Load();
}

void pkgdiffscr::Form_Load() {
    fraAdded_->hide();
    fraDropped_->hide();
    cmd_print_->setEnabled(false);
}

void pkgdiffscr::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    Form_Activate();
}

void pkgdiffscr::Form_Activate() {
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void pkgdiffscr::message(const QString &text, bool failure) {
    platform::Prompter::instance().message(text, platform::Buttons::OK,
                                           failure ? platform::Icon::Exclamation : platform::Icon::Information,
                                           state_.env.gsAppTitle);
}

void pkgdiffscr::cmd_compare_Click() {
    const QString required = required_release_->currentText();
    if (required.isEmpty()) {
        message(QStringLiteral("Please, select a Release"), false);
        required_release_->setFocus();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lstAdded_->clear();
    lstDropped_->clear();
    try {
        const reports::ReleaseComparison result =
            reports::CompareReleases(state_.env, state_.region.gbSiteUkBt, current_release_->text(), required);
        lstAdded_->addItems(result.added);
        lstDropped_->addItems(result.dropped);
        fraAdded_->setTitle(result.addedCaption);
        fraDropped_->setTitle(result.droppedCaption);
        fraAdded_->show();
        fraDropped_->show();
        cmd_print_->setEnabled(true);
        QApplication::restoreOverrideCursor();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        // No earlier result may stand over the emptied lists.
        fraAdded_->hide();
        fraDropped_->hide();
        cmd_print_->setEnabled(false);
        message(platform::Caught(std::current_exception()).description, true);
    }
}

void pkgdiffscr::cmd_print_Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    panel3d2_->setText(QStringLiteral("Establishing Printer Connection ..."));
    panel3d2_->show();
    panel3d2_->repaint();
    panel3d2_->setText(QStringLiteral("Printing ..."));
    try {
        // Without a printer the printer dialog offers a PDF file, as every printout of the program.
        const bool asked = platform::NoSystemPrinter(platform::CurrentPrintTarget());
        const std::optional<platform::PrintTarget> target =
            platform::ChoosePrintTarget(state_.output.gaFavouriteFolders[2], QStringLiteral("Release Comparison Report"));
        if (!target) {
            panel3d2_->hide();
            QApplication::restoreOverrideCursor();
            return;
        }
        const std::unique_ptr<platform::PagePrinter> printer =
            platform::OpenPrinter(QStringLiteral("Release Comparison Report"), *target);
        reports::ComparisonPrintout printout;
        printout.version = state_.env.gsVersion;
        printout.currentRelease = current_release_->text();
        printout.requiredRelease = required_release_->currentText();
        printout.date = QDate::currentDate().toString(QStringLiteral("dd' - 'MM' - 'yyyy"));
        printout.added = Entries(*lstAdded_);
        printout.dropped = Entries(*lstDropped_);
        reports::PrintReleaseComparison(*printer, printout);
        message(asked && !target->pdfFile.isEmpty() ? target->pdfFile + QStringLiteral(" has been saved")
                                                    : QStringLiteral("Comparison result sent to printer"),
                false);
    } catch (...) {
        message(platform::Caught(std::current_exception()).description, true);
    }
    panel3d2_->hide();
    QApplication::restoreOverrideCursor();
}

void pkgdiffscr::cmd_ok_Click() { accept(); }
