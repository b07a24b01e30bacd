// Drives the next modal dialog from inside its own event loop, so a test can show a real dialog
// without blocking: the action runs as soon as the dialog is up. A dialog that the action leaves
// open is rejected after a few seconds and the test fails. The dialog itself may be long in coming
// (a sanitizer build on a busy machine takes many seconds to read the reference databases first):
// only after a minute without it does the test fail.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace testsupport {

inline void WhenModalOpens(std::function<void(QWidget *)> action, int timeoutMs = 60000, int openTimeoutMs = 60000) {
    auto *timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action, timeoutMs, openTimeoutMs] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            QPointer<QWidget> driven(modal);
            action(modal);
            // Never let the driven dialog outlive the test.
            QTimer::singleShot(timeoutMs, [driven] {
                if (driven && driven->isVisible()) {
                    ADD_FAILURE() << "a modal dialog was left open: " << driven->objectName().toStdString();
                    if (auto *dialog = qobject_cast<QDialog *>(driven.data()))
                        dialog->reject();
                    else
                        driven->close();
                }
            });
            return;
        }
        if (clock->elapsed() > openTimeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog opened";
        }
    });
    timer->start();
}

}  // namespace testsupport
