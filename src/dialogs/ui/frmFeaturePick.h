// frmFeaturePick: the window of the optional-features check list. It lists the optional software
// features detected on the customer's system, one checked row per feature to keep; the user
// unticks the features that are to be removed and confirms with OK.
//
// The window only shows and reports: clsFeaturePick fills it, and copies the marks back when the
// form raises MyCallBack (OK). Every closing raises ClosingForm with its reason (0 the close box
// or any other close from outside, 1 closed by the program, as OK does) after the window has gone
// and its rows have been discarded. A click anywhere on a row, or Space, toggles its mark;
// Enter presses OK; Escape does nothing.
#pragma once

#include <QDialog>

#include <cstdint>

class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;

class frmFeaturePick : public QDialog {
    Q_OBJECT

public:
    frmFeaturePick();
    ~frmFeaturePick() override;

    // The columns of lstOptions; each header carries its key as Qt::UserRole data.
    enum Column { kNumber = 0, kMnemonic = 1, kDescription = 2 };
    // The help text under the list: two lines joined by a carriage return.
    static QString HelpText();

    QTreeWidget *lstOptions() const { return lstOptions_; }
    // Gives the column keyed "Description" the width of the list less the other two columns.
    void fitDescriptionColumn();
    // Closes the window as the program does (close reason 1).
    void unload();

signals:
    void MyCallBack(QTreeWidget *listView);
    void ClosingForm(qint16 UnloadMode);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void OKButton_Click();
    void lstOptions_ItemClick(int row);

    QGroupBox *fraListOption_ = nullptr;
    QTreeWidget *lstOptions_ = nullptr;
    QLabel *lbHelp_ = nullptr;
    QPushButton *OKButton_ = nullptr;
    bool closingByProgram_ = false;
};
