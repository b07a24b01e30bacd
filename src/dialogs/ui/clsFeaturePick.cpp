// The optional-features check list object.
#include "dialogs/ui/clsFeaturePick.h"

#include <QTreeWidget>

#include "dialogs/ui/WindowHandles.h"
#include "dialogs/ui/frmFeaturePick.h"
#include "platform/Errors.h"
#include "platform/ui/WindowCare.h"

clsFeaturePick::clsFeaturePick() : form_(std::make_unique<frmFeaturePick>()) {
    connect(form_.get(), &frmFeaturePick::MyCallBack, this, &clsFeaturePick::form_MyCallBack);
    connect(form_.get(), &frmFeaturePick::ClosingForm, this, &clsFeaturePick::form_ClosingForm);
}

clsFeaturePick::~clsFeaturePick() {
    // An open window goes without copying its marks, and nobody hears of it.
    form_->blockSignals(true);
    if (form_->isVisible())
        form_->unload();
}

void clsFeaturePick::updateCollection(QTreeWidget &listView) {
    for (int row = 0; row < listView.topLevelItemCount(); ++row) {
        colOptionalDetected.Item(row + 1).Desired =
            listView.topLevelItem(row)->checkState(frmFeaturePick::kNumber) == Qt::Checked;
    }
}

void clsFeaturePick::AddFeat(int16_t Number, const QString &Mnemonic, bool Desired, const QString &Description) {
    clsSwFeature feature;
    feature.Number = Number;
    feature.Mnemonic = Mnemonic;
    feature.Desired = Desired;
    feature.Description = Description;
    colOptionalDetected.Add(feature, Mnemonic);
}

void clsFeaturePick::RemoveFeat(int16_t /*Number*/, const QString &Mnemonic, bool /*Desired*/,
                                const QString & /*Description*/) {
    colOptionalDetected.Remove(Mnemonic);
}

void clsFeaturePick::show() {
    QTreeWidget *list = form_->lstOptions();
    // A window that is already open is listed afresh rather than given a second set of rows.
    list->clear();
    for (int i = 1; i <= colOptionalDetected.Count(); ++i) {
        const clsSwFeature &feature = colOptionalDetected.Item(i);
        auto *row = new QTreeWidgetItem(list);
        row->setText(frmFeaturePick::kNumber, QString::number(feature.Number));
        row->setText(frmFeaturePick::kMnemonic, feature.Mnemonic);
        row->setText(frmFeaturePick::kDescription, feature.Description);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        row->setCheckState(frmFeaturePick::kNumber, feature.Desired ? Qt::Checked : Qt::Unchecked);
    }
    form_->show();
    // Opened by the user's command (also again, after a box that asks for it): in front, with the
    // keyboard, whether or not this is the window's first show.
    platform::ui::TakeFocus(form_.get());
    form_->fitDescriptionColumn();
    UserInterfacehWnd = dialogs::ui::WindowHandleOf(form_.get());
}

void clsFeaturePick::form_MyCallBack(QTreeWidget *listView) {
    try {
        updateCollection(*listView);
    } catch (const platform::Error &) {
        // A feature removed while the window was open: the rows that still have a feature have
        // been copied, and an OK click has no caller to hand the error to.
    }
    bCompleted = true;
}

void clsFeaturePick::form_ClosingForm(qint16 UnloadMode) {
    if (bCompleted)
        emit ExitingForm(UnloadMode);
}
