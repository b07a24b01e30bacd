// clsFeaturePick: the optional-features check list as the upgrade screen uses it. The screen
// creates one object when it opens, fills it with AddFeat (every feature desired at first), shows
// the window on request, and reads the confirmed marks back from colOptionalDetected; the report
// and order writers read the same list.
//
// OK copies the marks into Desired by position, sets bCompleted, closes the window, then raises
// ExitingForm(1). The close box copies nothing and raises ExitingForm(0) only after an earlier OK.
// bCompleted is never set back to false. Releasing the object closes an open window without
// copying and without raising anything.
#pragma once

#include <QObject>

#include <cstdint>
#include <memory>

#include "dialogs/SwFeatureCollection.h"

class QTreeWidget;
class frmFeaturePick;

class clsFeaturePick : public QObject {
    Q_OBJECT

public:
    clsFeaturePick();
    ~clsFeaturePick() override;

    bool bCompleted = false;          // true once the user has confirmed the list with OK
    int32_t UserInterfacehWnd = 0;    // the window's handle, set by show (see WindowHandles.h)
    SwFeatureCollection colOptionalDetected;  // the features in order, keyed by mnemonic

    // Sets Desired of the i-th feature to the check mark of the list's i-th row, for every row.
    void updateCollection(QTreeWidget &listView);
    // Appends a feature under its mnemonic; a mnemonic already listed raises run-time error 457.
    void AddFeat(int16_t Number, const QString &Mnemonic, bool Desired, const QString &Description = QString());
    // Removes the feature keyed Mnemonic (an absent one raises run-time error 5); the other
    // arguments are not used.
    void RemoveFeat(int16_t Number, const QString &Mnemonic, bool Desired, const QString &Description = QString());
    // Lists the features with their current marks and shows the window, modeless and without owner.
    void show();

signals:
    // The window closed while bCompleted is true: 1 after OK, 0 from the close box.
    void ExitingForm(qint16 UnloadMode);

private:
    void form_MyCallBack(QTreeWidget *listView);
    void form_ClosingForm(qint16 UnloadMode);

    std::unique_ptr<frmFeaturePick> form_;
};
