// clsMsgBoxOK: the topmost OK box, a message box that stays above every other window and does not
// block its caller. The caller fills the object, shows it and waits for bAcknowledged; ShowAndWait
// below does the whole of that, keeping the message loop running while it waits.
//
//   clsMsgBoxOK box;
//   box.eIcon = box.eMsgBoxIconStyle.msgboxokIconExclamation();
//   box.iFontColor = 255;   // red
//   box.sText = warning;    // lines joined by CR
//   box.sCaption = title;
//   dialogs::ui::ShowAndWait(box, this);
//
// OK closes the window, then sets bAcknowledged and raises Acknowledged. Any other closing of the
// window (the window manager's close, the program ending) counts as acknowledged too, so a caller
// never waits for ever. A second Show while the box is open refills the same window. Releasing
// the object closes an open window without acknowledging.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

#include "dialogs/eMsgBoxStyle.h"

class QWidget;
class frmMain;

class clsMsgBoxOK : public QObject {
    Q_OBJECT

public:
    clsMsgBoxOK();
    ~clsMsgBoxOK() override;

    eMsgBoxStyle eMsgBoxIconStyle;   // the icon constants for eIcon
    bool bAcknowledged = false;      // true once the box has been closed
    QString sCaption;                // the window caption
    QString sText;                   // the message, lines joined by CR
    int16_t eIcon = 0;               // one of the eMsgBoxIconStyle constants; 0 draws no icon
    int16_t iFontColor = 0;          // RGB colour of the text, red in the low byte; 0 is black
    int32_t UserInterfacehWnd = 0;   // the window's handle, set by Show (see WindowHandles.h)

    // Fills the window from the properties and shows it, modeless, topmost and without owner.
    void Show();

signals:
    // The box has been acknowledged (bAcknowledged has just become true).
    void Acknowledged();
    // Declared for the callers that listen for it; the box reports its end through Acknowledged.
    void ExitingForm(qint16 UnloadMode);

private:
    void form_MyCallBack();
    void form_ClosingForm(qint16 UnloadMode);
    void acknowledge();

    std::unique_ptr<frmMain> form_;
    bool closingByOk_ = false;
};

namespace dialogs::ui {

// Shows the box (or brings it to the front when it is already open), disables owner, waits in a
// local event loop until the box is acknowledged (or released, or the program ends), then enables
// owner again. owner may be null. A box acknowledged before returns at once: each warning takes a
// fresh box.
void ShowAndWait(clsMsgBoxOK &box, QWidget *owner);

}  // namespace dialogs::ui
