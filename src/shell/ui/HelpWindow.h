// The help of the program: HTML topics in the install data folder's help/ shown in one help window,
// and the operations the rest of the program calls (namespace helpapi).
//
// A context number names a topic; 0 is the contents:
//    0  contents           36  the list of telephones (LD 83) of a LOG file
//   47  cancelling a sent command    100  the errors summary of a load
//  504  extracting a LOG file from the PBX
//  541  viewing an LD22 file     542  the generic systems     543  the errors of an LD22 load
// A number without a topic shows the contents. The window is made on the first request and
// stays until QuitHelp or the end of the program; a new request shows it again in front, also
// over a modal window that asks for it (F1 in System Defaults).
//
// Children by objectName: "txtTopic" (the topic), "cmdContents", "cmdBack", "cmdClose".
#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
class QTextBrowser;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(const QString &folder, QWidget *parent = nullptr);

    // Shows the topic file of the help folder ("system_defaults.html").
    void showTopic(const QString &fileName);
    // The file name of the topic shown.
    QString currentTopic() const;
    // A modal window blocks every window but its own: help asked for from one becomes its child
    // window while it is open (in front of it, usable), and a window of its own again when it
    // closes. Null: a window of its own.
    void belongTo(QWidget *owner);

    // Closed by the user or QuitHelp: the window goes away (a new request makes a new one).
    bool closed() const { return closed_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString folder_;
    bool closed_ = false;
    QTextBrowser *txtTopic_;
    QPushButton *cmdContents_;
    QPushButton *cmdBack_;
    QPushButton *cmdClose_;
};

namespace helpapi {

// The contents topic and the topics of the context numbers.
QString ContentsTopic();
QString TopicOfContext(int contextId);

// The folder of the topics: the install data folder's help/ unless set (start-up, tests).
void SetHelpFolder(const QString &folder);
QString HelpFolder();

// Opens the help window on the context's topic, in front.
void ShowHelpContext(int contextId);
// Opens the help window on the contents ("Help on Trelvane").
void ShowContents();
// Opens the help window on a topic file.
void ShowTopic(const QString &fileName);
// Closes the help window; nothing when none is open.
void QuitHelp();
// The help window when one is open, else null.
HelpWindow *OpenHelpWindow();

}  // namespace helpapi
