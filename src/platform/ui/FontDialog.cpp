// The font dialog of the report font.
#include "platform/ui/FontDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace platform::ui {

FontDialog::FontDialog(const FontRequest &request, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FontDialog"));

    cboFontName_ = new QFontComboBox(this);
    cboFontName_->setObjectName(QStringLiteral("cboFontName"));
    cboFontSize_ = new QComboBox(this);
    cboFontSize_->setObjectName(QStringLiteral("cboFontSize"));
    for (int size = request.minSize; size <= request.maxSize; ++size)
        cboFontSize_->addItem(QString::number(size), size);
    chkBold_ = new QCheckBox(QStringLiteral("&Bold"), this);
    chkBold_->setObjectName(QStringLiteral("chkBold"));
    chkItalic_ = new QCheckBox(QStringLiteral("&Italic"), this);
    chkItalic_->setObjectName(QStringLiteral("chkItalic"));
    lbSample_ = new QLabel(QStringLiteral("AaBbYyZz 0123456789"), this);
    lbSample_->setObjectName(QStringLiteral("lbSample"));
    lbSample_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lbSample_->setAlignment(Qt::AlignCenter);
    lbSample_->setMinimumHeight(lbSample_->fontMetrics().height() * 3);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Font:"), cboFontName_);
    form->addRow(QStringLiteral("&Size:"), cboFontSize_);
    auto *style = new QHBoxLayout;
    style->addWidget(chkBold_);
    style->addWidget(chkItalic_);
    style->addStretch();
    form->addRow(QString(), style);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lbSample_);
    layout->addWidget(buttons);

    // The preset: the family as the system resolves it, the allowed size nearest to the preset's.
    QFont preset(request.preset.name);
    cboFontName_->setCurrentFont(QFont(QFontInfo(preset).family()));
    const int size = std::clamp(static_cast<int>(std::lround(request.preset.size)), request.minSize, request.maxSize);
    cboFontSize_->setCurrentIndex(cboFontSize_->findData(size));
    chkBold_->setChecked(request.preset.bold);
    chkItalic_->setChecked(request.preset.italic);
    updateSample();

    connect(cboFontName_, &QFontComboBox::currentFontChanged, this, [this] { updateSample(); });
    connect(cboFontSize_, &QComboBox::currentIndexChanged, this, [this] { updateSample(); });
    connect(chkBold_, &QCheckBox::toggled, this, [this] { updateSample(); });
    connect(chkItalic_, &QCheckBox::toggled, this, [this] { updateSample(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

FontChoice FontDialog::choice() const {
    FontChoice chosen;
    chosen.name = cboFontName_->currentFont().family();
    chosen.size = cboFontSize_->currentData().toInt();
    chosen.bold = chkBold_->isChecked();
    chosen.italic = chkItalic_->isChecked();
    return chosen;
}

void FontDialog::updateSample() {
    QFont font = cboFontName_->currentFont();
    font.setPointSize(cboFontSize_->currentData().toInt());
    font.setBold(chkBold_->isChecked());
    font.setItalic(chkItalic_->isChecked());
    lbSample_->setFont(font);
}

}  // namespace platform::ui
