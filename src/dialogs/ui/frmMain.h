// frmMain: the window of the topmost OK box: a message, the standard message icon of eIcon at
// (10, 10) and one OK button. It has no close box, stays above other windows and is centred on
// the screen. OK (the button, or Enter) raises MyCallBack; every closing raises ClosingForm with
// its reason (1 closed by the program, 0 any close from outside) after the window has gone.
// Escape does nothing.
#pragma once

#include <QColor>
#include <QDialog>
#include <QStyle>

#include <cstdint>
#include <optional>

class QLabel;
class QPushButton;

class frmMain : public QDialog {
    Q_OBJECT
    // What the box shows, for the code that watches boxes (tests included) by object name.
    Q_PROPERTY(qint16 eIcon MEMBER eIcon)
    Q_PROPERTY(QString sText READ messageText)
    Q_PROPERTY(QColor textColor READ textColor)

public:
    frmMain();
    ~frmMain() override;

    qint16 eIcon = 0;   // the system icon drawn at (10, 10); 0 or an unknown value draws none

    // The message, its lines broken at CR as the program writes them.
    void setMessage(const QString &text);
    QString messageText() const { return message_; }
    void setTextColor(const QColor &color);
    QColor textColor() const;
    // Moves the window to the middle of its screen.
    void centreOnScreen();
    // Closes the window as the program does (close reason 1).
    void unload();

    // The colour of an RGB colour value held in 16 bits (red in the low byte): widened with its
    // sign to 32 bits, of which the low 24 give the colour.
    static QColor TextColorOf(int16_t iFontColor);
    // The standard icon of a system icon identifier, none for any other value.
    static std::optional<QStyle::StandardPixmap> StandardIconOf(int32_t id);

signals:
    void MyCallBack();
    void ClosingForm(qint16 UnloadMode);

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *lbText_ = nullptr;
    QPushButton *cmdOK_ = nullptr;
    QString message_;
    bool closingByProgram_ = false;
};
