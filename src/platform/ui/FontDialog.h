// The font dialog of the report font: a family, one of the whole sizes of the request's range,
// bold and italic, and a sample. It opens on the preset font (the nearest installed family when
// the preset's family is not installed, the nearest allowed size).
//
// Children by objectName: cboFontName, cboFontSize, chkBold, chkItalic, lbSample, and the
// dialog's OK and Cancel buttons.
#pragma once

#include <QDialog>

#include "platform/Prompter.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;

namespace platform::ui {

class FontDialog : public QDialog {
    Q_OBJECT
public:
    explicit FontDialog(const FontRequest &request, QWidget *parent = nullptr);

    FontChoice choice() const;

private:
    void updateSample();

    QFontComboBox *cboFontName_;
    QComboBox *cboFontSize_;
    QCheckBox *chkBold_;
    QCheckBox *chkItalic_;
    QLabel *lbSample_;
};

}  // namespace platform::ui
