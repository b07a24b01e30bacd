// The release choice window.
#include "dialogs/ui/frmReleaseList.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "refdata/StartupTables.h"
#include "state/LoadState.h"

namespace {

// The numeric value of a release text as the window compares them: the leading number of its
// first five characters, 0 for an empty text.
double ReleaseValue(const QString &text) {
    return vb::Val(vb::Left(text, 5));
}

}  // namespace

int frmReleaseList::PreselectedLine(const QStringList &lines, const QString &detectedRelease) {
    const double detected = ReleaseValue(detectedRelease);
    // With the lines "", "15.1", "15.3", "16.1" and 15.3 detected, 16.1 at index 3 is the first
    // above, so the result is 2. The comparison is strict, so an equal release is passed over and
    // can be the one chosen. The lines must come in rising order.
    for (int i = 0; i < lines.size(); ++i)
        if (ReleaseValue(lines.at(i)) > detected)
            return i - 1;
    return -1;
}

// The source holds state by reference; it is used while the window is being built and is not kept.
frmReleaseList::frmReleaseList(LoadState &state, QWidget *parent)
    : frmReleaseList(state, [&state] { return modTools::ReleaseListItems(state.env); }, parent) {}

// The window keeps a reference to state, which OK writes to, so state must outlive it.
frmReleaseList::frmReleaseList(LoadState &state, const ReleaseSource &releases, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), state_(state) {
    setObjectName(QStringLiteral("frmReleaseList"));
    setWindowTitle(QStringLiteral("Trelvane"));
    // The selector uses the object name set above, which keeps the navy background off the child
    // widgets.
    setStyleSheet(QStringLiteral("QDialog#frmReleaseList { background-color: #000080; }"));

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("SSPanContain"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(2);
    panel->setAutoFillBackground(true);

    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);

    lbInfo1_ = new QLabel(panel);
    lbInfo1_->setObjectName(QStringLiteral("lbInfo1"));
    lbInfo1_->setFont(font);
    lbInfo1_->setStyleSheet(QStringLiteral("color: red;"));

    cbRelease_ = new QComboBox(panel);
    cbRelease_->setObjectName(QStringLiteral("cbRelease"));
    lbInfo1_->setBuddy(cbRelease_);
    cbRelease_->setFont(font);
    cbRelease_->setEditable(false);

    cmd_ok_ = new QPushButton(QStringLiteral("&Ok"), panel);
    cmd_ok_->setObjectName(QStringLiteral("cmd_ok"));
    cmd_ok_->setDefault(true);
    connect(cmd_ok_, &QPushButton::clicked, this, &frmReleaseList::cmd_ok_Click);

    auto *inner = new QVBoxLayout(panel);
    inner->addWidget(lbInfo1_);
    inner->addWidget(cbRelease_);
    inner->addWidget(cmd_ok_, 0, Qt::AlignHCenter);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(panel);

    // The list is sorted, so the empty line comes first.
    const QStringList lines = dialogs::ui::SortedReleaseItems(releases);
    // The combo box keeps this order, so an index into lines is also an index into the box.
    cbRelease_->addItems(lines);
    cbRelease_->setCurrentIndex(-1);

    lbInfo1_->setText(QStringLiteral("Trelvane ") + state_.env.gsVersion + QStringLiteral(" detected Release ") +
                      state_.identity.gsReleaseIssue + u'\n' +
                      QStringLiteral("However, no packaging description of this Release is available on this PC") +
                      u'\n' + QStringLiteral("Please, select a valid Release in the following list "));

    // With -1 the box shows no choice, and cmd_ok_Click does nothing until the user picks a line.
    cbRelease_->setCurrentIndex(PreselectedLine(lines, state_.identity.gsReleaseIssue));
}

void frmReleaseList::cmd_ok_Click() {
    const int index = cbRelease_->currentIndex();
    if (index < 0)
        return;
    const QString line = cbRelease_->itemText(index);
    // "15.32" gives the major "15" and, with the point at position 3, the issue "32" from position
    // 4. The empty line empties all three fields.
    state_.identity.gsReleaseIssue = line;
    state_.identity.gsReleaseMajor = vb::Left(line, 2);
    state_.identity.gsIssue = vb::Mid(line, vb::InStr(line, u".") + 1, 2);
    accept();
}

void frmReleaseList::closeEvent(QCloseEvent *event) {
    // No way out but OK (which closes through accept(), not through a close event).
    event->ignore();
}

void frmReleaseList::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        // QDialog answers Escape with reject, which hides the window without asking closeEvent, so
        // the key has to stop here.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
