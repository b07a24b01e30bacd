// The memory and data records check.
#include "ld22/ui/capacity_scr.h"

#include "ld22/PackageGrid.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/ErrorText.h"
#include "platform/Prompter.h"
#include "platform/print/PagePrinter.h"
#include "state/LoadState.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Checks the memory and data records that the chosen features need against a media type and a
// release's capacity values. The constructor wires the widgets, builds the CapacityCheck model and
// loads the values; after that each handler changes the model and then redraws from it.
// LoadCapacityValues() fetches the values for the model's release, and CheckCapacityLimits() must
// follow any change of features, media or release to keep the warning line and its timer right.
// The grid and the LD22 change list are handed over for changing when Apply is pressed.
QFont BoldCourier(double size) {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(size);
    font.setBold(true);
    return font;
}

// The name is also the key by which the constructor finds the button again to connect it, so the
// two spellings must agree.
QPushButton *Button(const QString &text, const char *name, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// The hourglass while it lives.
struct Busy {
    // Qt stacks override cursors, so each set needs its restore; the destructor gives it even when
    // an exception leaves the block.
    Busy() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Busy() { QGuiApplication::restoreOverrideCursor(); }
};

}  // namespace

// The state, the grid and the change list are held as references and must outlive the dialog.
// Signals are connected before the model exists, so nothing may set them off until it does.
capacity_scr::capacity_scr(LoadState &state, ld22::PackageGrid &grid, QStringList &ld22Changes, const QString &release,
                           const QString &customerName, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state), grid_(grid),
      ld22Changes_(ld22Changes), customerName_(customerName) {
    setObjectName(QStringLiteral("capacity_scr"));
    setWindowTitle(QStringLiteral("Memory Check"));
    package_list_ = new QListWidget(this);
    package_list_->setObjectName(QStringLiteral("package_list"));
    package_list_->setFont(BoldCourier(8.25));
    package_txt_ = new QLineEdit(this);
    package_txt_->setObjectName(QStringLiteral("package_txt"));
    media_type_ = new QComboBox(this);
    media_type_->setObjectName(QStringLiteral("media_type"));
    media_type_->setEditable(true);
    Option_rel1_ = new QRadioButton(QStringLiteral("Release 15 Data Values"), this);
    Option_rel1_->setObjectName(QStringLiteral("Option_rel1"));
    Option_rel2_ = new QRadioButton(QStringLiteral("Release 16 Data Values"), this);
    Option_rel2_->setObjectName(QStringLiteral("Option_rel2"));
    memory_panel_ = new QLabel(this);
    memory_panel_->setObjectName(QStringLiteral("memory_panel"));
    datarecs_panel_ = new QLabel(this);
    datarecs_panel_->setObjectName(QStringLiteral("datarecs_panel"));
    change_List_ = new QListWidget(this);
    change_List_->setObjectName(QStringLiteral("change_List"));
    change_List_->setFont(BoldCourier(9.75));
    change_List_->setStyleSheet(QStringLiteral("color: blue;"));
    error_msg_ = new QLabel(this);
    error_msg_->setObjectName(QStringLiteral("error_msg"));
    error_msg_->hide();
    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    // One colour change a second. The timer is not started here; CheckCapacityLimits() starts it
    // when there is a message to show.
    Timer1_->setInterval(1000);

    auto *releaseBox = new QGroupBox(QStringLiteral("Release"), this);
    auto *releaseLayout = new QVBoxLayout(releaseBox);
    releaseLayout->addWidget(Option_rel1_);
    releaseLayout->addWidget(Option_rel2_);
    auto *layout = new QGridLayout(this);
    auto *heading = new QLabel(QStringLiteral("Feat. No. Mne LD22 Memory Data Rec"), this);
    heading->setBuddy(package_list_);
    layout->addWidget(heading, 0, 0);
    package_txt_->setAccessibleName(QStringLiteral("Feature number"));
    change_List_->setAccessibleName(QStringLiteral("Changes Logged"));
    layout->addWidget(package_list_, 1, 0, 8, 1);
    layout->addWidget(package_txt_, 1, 1);
    layout->addWidget(Button(QStringLiteral("&Add"), "cmd_add_package", this), 2, 1);
    layout->addWidget(Button(QStringLiteral("R&emove"), "cmd_remove_package", this), 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("Memory Required"), this), 4, 1);
    layout->addWidget(memory_panel_, 4, 2);
    layout->addWidget(new QLabel(QStringLiteral("Data Records Req'd"), this), 5, 1);
    layout->addWidget(datarecs_panel_, 5, 2);
    auto *mediaType = new QLabel(QStringLiteral("Media Type"), this);
    mediaType->setBuddy(media_type_);
    layout->addWidget(mediaType, 6, 1);
    layout->addWidget(media_type_, 6, 2);
    layout->addWidget(releaseBox, 7, 1, 1, 2);
    layout->addWidget(change_List_, 1, 3, 6, 1);
    // Alt+A is Add's, as in the add and remove features dialog.
    layout->addWidget(Button(QStringLiteral("App&ly"), "cmd_apply", this), 8, 1);
    layout->addWidget(Button(QStringLiteral("&Print"), "cmd_print", this), 8, 2);
    layout->addWidget(Button(QStringLiteral("&Cancel"), "cmd_cancel", this), 8, 3);
    layout->addWidget(error_msg_, 9, 0, 1, 4);

    // The buttons have no members of their own, so they are looked up by object name.
    connect(findChild<QPushButton *>(QStringLiteral("cmd_add_package")), &QPushButton::clicked, this,
            &capacity_scr::cmd_add_package_Click);
    connect(findChild<QPushButton *>(QStringLiteral("cmd_remove_package")), &QPushButton::clicked, this,
            &capacity_scr::cmd_remove_package_Click);
    connect(findChild<QPushButton *>(QStringLiteral("cmd_apply")), &QPushButton::clicked, this, &capacity_scr::cmd_apply_Click);
    connect(findChild<QPushButton *>(QStringLiteral("cmd_print")), &QPushButton::clicked, this, &capacity_scr::cmd_print_Click);
    connect(findChild<QPushButton *>(QStringLiteral("cmd_cancel")), &QPushButton::clicked, this,
            &capacity_scr::cmd_cancel_Click);
    connect(package_list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { package_list_Click(package_list_->row(item)); });
    connect(package_list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { package_list_DblClick(package_list_->row(item)); });
    // The box can be edited, so both a pick from the list and typed text must run the check.
    // Picking a different entry sends both signals, and the check then simply runs again on the
    // same text.
    connect(media_type_, &QComboBox::activated, this, [this] { media_type_Click(); });
    connect(media_type_, &QComboBox::editTextChanged, this, [this] { media_type_Click(); });
    // clicked comes from the user's click and not from setChecked(), so code can set the buttons
    // without loading the capacity file again.
    connect(Option_rel1_, &QRadioButton::clicked, this, [this] { Option_rel_Click(15); });
    connect(Option_rel2_, &QRadioButton::clicked, this, [this] { Option_rel_Click(16); });
    connect(Timer1_, &QTimer::timeout, this, &capacity_scr::Timer1_Timer);

    // Load.
    try {
        // The model must be there before the media entries go in: filling the empty box changes
        // its edit text, and the connection above then runs CheckCapacityLimits(), which uses
        // model_.
        model_ = std::make_unique<ld22::CapacityCheck>(grid_, state_.ld22.gaFeatureMne, state_.identity.gsReleaseIssue,
                                                       release);
        media_type_->addItems(ld22::MediaEntries());
        media_type_->setCurrentIndex(0);
        CheckCapacityLimits();
        (model_->release() == 15 ? Option_rel1_ : Option_rel2_)->setChecked(true);
        // The limits are checked again after this, because the check before it ran without the
        // release's capacity values.
        LoadCapacityValues();
        CheckCapacityLimits();
    } catch (const std::exception &e) {
        // Reached when the model could not be built, or when a later step of the load failed. In
        // the second case the model is kept. In the first an empty one takes its place, because
        // the handlers use model_ without testing it.
        platform::Prompter::instance().message(platform::Caught(e).description, platform::Buttons::OK,
                                               platform::Icon::Exclamation, state_.env.gsAppTitle);
        if (!model_)
            model_ = std::make_unique<ld22::CapacityCheck>(ld22::PackageGrid(), QStringList(), QString(), QString());
        refresh();
    }
    package_txt_->clear();
}

capacity_scr::~capacity_scr() = default;

// Rebuilds both lists and the two totals from the model. The current row is saved first, since
// clear() drops it; with no current row it is -1, and setting that again selects nothing.
void capacity_scr::refresh() {
    const int current = package_list_->currentRow();
    package_list_->clear();
    package_list_->addItems(model_->rows());
    package_list_->setCurrentRow(current);
    change_List_->clear();
    change_List_->addItems(model_->changes());
    memory_panel_->setText(model_->memoryText());
    datarecs_panel_->setText(model_->dataText());
}

// Uses the release already set in the model for both the title and the file name, so setRelease()
// has to come first.
void capacity_scr::LoadCapacityValues() {
    const QString warning = [&] {
        // Ends with the lambda, so the normal cursor is back before a warning waits for the user.
        Busy busy;
        setWindowTitle(model_->title());
        return model_->loadCapacityValues(platform::Paths::installFile(ld22::CapacityFileName(model_->release())));
    }();
    // Before the warning, so the list behind it already shows the result of the load.
    refresh();
    if (!warning.isEmpty())
        platform::Prompter::instance().message(warning, platform::Buttons::OK, platform::Icon::Exclamation,
                                               state_.env.gsAppTitle);
}

// Gives the model the media text as it stands in the box, typed or picked, and shows the limit
// message it answers with. An empty message hides the line and stops the timer.
void capacity_scr::CheckCapacityLimits() {
    model_->setMedia(media_type_->currentText());
    const QString message = model_->limitMessage();
    error_msg_->setText(message);
    error_msg_->setVisible(!message.isEmpty());
    // A running timer is left alone, because start() would begin its 1000 ms afresh. The check
    // runs at each change of the media text, so keys 500 ms apart would otherwise hold off the
    // colour change until the typing stopped.
    if (message.isEmpty())
        Timer1_->stop();
    else if (!Timer1_->isActive())
        Timer1_->start();
}

void capacity_scr::Timer1_Timer() {
    static const QColor colours[] = {Qt::red, Qt::black, Qt::blue, Qt::magenta, Qt::yellow};
    // bounded(5) gives 0 to 4, the indexes of the five colours, so the two must change together: 2
    // gives blue. The same colour can come twice running.
    messageColor_ = colours[QRandomGenerator::global()->bounded(5)];
    // Works on a copy of the label's palette and sets it back, which keeps its other colours;
    // WindowText is the one a label draws its text in.
    QPalette palette = error_msg_->palette();
    palette.setColor(QPalette::WindowText, messageColor_);
    error_msg_->setPalette(palette);
}

// The common end of add, remove and double click. Lists, totals and limits are brought up to date
// before the message opens, and the focus then returns to the number box, after a failure too,
// ready for the next number.
void capacity_scr::show(const ld22::SelectionMessage &message) {
    refresh();
    CheckCapacityLimits();
    if (message.shown())
        platform::Prompter::instance().message(message.text, platform::Buttons::OK, message.icon, state_.env.gsAppTitle);
    package_txt_->setFocus();
}

void capacity_scr::cmd_add_package_Click() {
    QString entry = package_txt_->text();
    // select() may alter the entry, so the box is filled from it again before any message is
    // shown.
    const ld22::SelectionMessage message = model_->select(entry);
    package_txt_->setText(entry);
    show(message);
}

void capacity_scr::cmd_remove_package_Click() {
    QString entry = package_txt_->text();
    const ld22::SelectionMessage message = model_->deselect(entry);
    package_txt_->setText(entry);
    show(message);
}

void capacity_scr::package_list_Click(int row) {
    // Row -1 or a row past the end leaves the box as it was. Otherwise the row's first three
    // characters, the feature number, are copied.
    if (row >= 0 && row < package_list_->count())
        package_txt_->setText(package_list_->item(row)->text().left(3));
}

void capacity_scr::package_list_DblClick(int row) {
    // Starts empty, and the box is then overwritten with it, so the box shows what toggleRow() put
    // there and not what was typed before.
    QString entry;
    const ld22::SelectionMessage message = model_->toggleRow(row, entry);
    package_txt_->setText(entry);
    show(message);
}

void capacity_scr::media_type_Click() { CheckCapacityLimits(); }

// 15 selects the first button and any other value the second; the connections pass 15 or 16.
void capacity_scr::Option_rel_Click(int release) {
    (release == 15 ? Option_rel1_ : Option_rel2_)->setChecked(true);
    // The order matters: the load asks the model which release it has, and the limit check needs
    // the values just loaded.
    model_->setRelease(release);
    LoadCapacityValues();
    CheckCapacityLimits();
}

void capacity_scr::cmd_apply_Click() {
    try {
        {
            // The inner block restores the cursor before accept() closes the dialog. If apply()
            // throws, the cursor is restored before the message opens.
            Busy busy;
            model_->apply(grid_, ld22Changes_);
        }
        // Reached only when apply() returned normally; after an exception the dialog stays open
        // with its entries.
        accept();
    } catch (const std::exception &e) {
        platform::Prompter::instance().message(platform::Caught(e).description, platform::Buttons::OK,
                                               platform::Icon::Exclamation, state_.env.gsAppTitle);
    }
}

// Collects the heading data, asks about the border, then prints. A failure gives two messages: a
// general one about the printer setup, then the text of the error.
void capacity_scr::cmd_print_Click() {
    platform::Prompter &prompter = platform::Prompter::instance();
    ld22::CapacityCheck::ReportInfo info;
    info.version = state_.env.gsVersion;
    info.ld22FilePath = state_.ld22.gsLD22FilePath;
    info.generic = state_.identity.gsGeneric;
    info.siteId = state_.identity.gsSiteID;
    info.customerName = customerName_;
    info.today = QDate::currentDate();
    // Asked before the job opens, so that every page of a long report gets the border.
    info.border = prompter.askYesNo(QStringLiteral("Do you wish to print the border on this report?"), state_.env.gsAppTitle);
    try {
        // Begins after the border question and ends before the error messages, so the hourglass is
        // never up while the user has to answer.
        Busy busy;
        // The report is made for the media type now in the box.
        model_->setMedia(media_type_->currentText());
        auto printer = platform::OpenPrinter(QStringLiteral("Capacity Report"));
        model_->printReport(*printer, info);
    } catch (const std::exception &e) {
        const QString title = QStringLiteral("Print Error");
        prompter.message(QStringLiteral("Sorry couldn't print - please check printer setup!"), platform::Buttons::OK,
                         platform::Icon::None, title);
        prompter.message(platform::Caught(e).description, platform::Buttons::OK, platform::Icon::None, title);
    }
    // Runs after a failed print as well, so the warning line matches the media type just given to
    // the model.
    CheckCapacityLimits();
}
