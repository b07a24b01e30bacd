// The start-up reference tables: four readers that fill program-wide tables and lists from the
// reference databases, most of them at start-up or when the site location changes.
//
//  - LoadVersionTable: the machine-type table VERSION into gaVersionTable, once at start-up.
//  - LoadFeatureLevels: the service levels of one release into two parallel lists (the FBP load
//    for the target release, the upgrade screen for release 25.40).
//  - GetSiteRegion: the sales region of a site location and its FBP release reference (System
//    Defaults).
//  - FillReleaseList: the releases of the release packaging table into a list control.
//
// The first three report their own failures in a message box (critical icon, title gsAppTitle)
// and return normally, keeping what they had filled; FillReleaseList passes its failure on. Each
// opens its database for the one read and closes it before returning.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

struct Environment;
struct LoadState;

namespace modTools {

// Fills state.features.gaVersionTable with table VERSION, one row per table row in stored order and one
// column per table column; columns 0 to 4 hold VERSION, SYSTEM, OPTION, CPU and EXTRACT_TYPE as
// stored, the others stay Empty (an invalid QVariant). A Null cell is a QVariant holding nullptr
// (isNull() true). An empty table shows "VERSION table is empty" and changes nothing.
void LoadVersionTable(LoadState &state);

// Fills the two lists with the FEAT_LEVEL rows of the release, in stored order: element k
// (1 to n) is service level k, element 0 the empty text. names gets SERVICE_NAME, levels
// CHILDREN; a Null CHILDREN is written back into the table as the empty text. A release without
// rows shows "FEAT_LEVEL table is empty" and changes nothing.
void LoadFeatureLevels(Environment &env, const QString &release, QStringList &levels, QStringList &names);

// The region of the site location from CTRY_SITE, and its FBP release reference (FBP_TYPE and
// FBP_TYPE_ISSUE trimmed and joined: "2400" 0, "2500" 1, "2530" 2, "2600" 3). A site without a
// row gives the empty text and leaves the reference. Another key shows "Can not identify FBP
// Release Reference", leaves the reference and still returns the region.
QString GetSiteRegion(Environment &env, const QString &siteLocation, int32_t &fbpReleaseRef);

// The operations FillReleaseList needs of a list or drop-down control.
class ItemList {
public:
    virtual ~ItemList() = default;
    virtual void clear() = 0;
    virtual void addItem(const QString &text) = 0;
};

// Any control with clear() and addItem(QString), such as QComboBox or QListWidget.
template <class Control>
class ControlItems : public ItemList {
public:
    explicit ControlItems(Control &control) : control_(control) {}
    void clear() override { control_.clear(); }
    void addItem(const QString &text) override { control_.addItem(text); }

private:
    Control &control_;
};

// A plain list of texts.
class TextItems : public ItemList {
public:
    explicit TextItems(QStringList &items) : items_(items) {}
    void clear() override { items_.clear(); }
    void addItem(const QString &text) override { items_ << text; }

private:
    QStringList &items_;
};

// Clears the list, adds an empty item, then one item per column of ALL_RELEASES (TlRelease.mdb,
// opened read-only without the password), in column order: RLS19_32 gives "19.32". A failure
// closes the database and is passed on; the items added before it stay. A column name without
// "_" after its fourth character fails with run-time error 5.
void FillReleaseList(Environment &env, ItemList &list);

// The items FillReleaseList gives, as texts; a failure is passed on.
QStringList ReleaseListItems(Environment &env);

}  // namespace modTools
