// The capture (LOG) file of the terminal: at most one open at a time, written in arrival order,
// cleaned once when it is closed.
//
// Every chunk goes to the disk as it arrives (the file is unbuffered), so a dropped line or a
// crash loses nothing that was received. A capture chosen over an existing file is written to a
// new file beside it, which takes the old file's place with the first bytes captured: a capture
// closed before anything arrived (Cancel in Connection Details) leaves the old file as it was. A write that fails asks Abort, Retry or Ignore; Abort
// closes the capture. Closing copies the capture to a "CLO" temporary file in the work folder,
// cleans that copy into a new file beside the capture and puts it in the capture's place only
// when it is complete: a failure leaves the raw capture whole, says so, and leaves no temporary
// file behind.
//
// The windows follow through the signals: opened(path) and closed() for the caption, the menus
// and the connection dialog's file box; cleaning*() for the closing panel and its progress bar.
#pragma once

#include <QFile>
#include <QObject>
#include <QString>

#include <memory>

#include "platform/ReplacingFile.h"
#include "terminal/Capture.h"
#include "terminal/CaptureText.h"

struct LoadState;

class CaptureFile : public QObject, public CaptureSink {
    Q_OBJECT
public:
    explicit CaptureFile(LoadState &state, QObject *parent = nullptr);
    ~CaptureFile() override;

    // ModNonFBP.OpenCaptureFile: asks for the file ("Open Communications Log File", starting in
    // the LOG folder, the default LOG extension first), asks before replacing an existing file,
    // and opens it. Nothing happens when the user cancels; a failure is shown and leaves the
    // capture as it was. True when a file was opened.
    bool OpenCaptureFile();
    // Opens the capture of path: a new file, which stands at the name at once when nothing is
    // there, else with the first bytes captured. Throws VbError on failure.
    void openPath(const QString &path);
    bool isOpen() const { return file_ && file_->isOpen(); }
    QString path() const { return path_; }

    // The writers. Nothing is written while no capture is open.
    void WriteSerialDataToLog(const QString &text) override;
    void WriteTelnetDataToLog(const QString &text) override;
    void print_TelnetExtract(const QByteArray &bytes);
    // modTools.CloseCaptureFile: closes and cleans; always ends with the capture closed.
    void CloseCaptureFile() override;
    bool capturing() const override { return isOpen(); }

    // The pre-extraction temporary file (opened and closed by Data Extraction).
    void openTempCapture(const QString &path);   // throws VbError on failure
    void closeTempCapture();
    bool tempCaptureOpen() const { return temp_.isOpen(); }
    // Steps 3 to 5 of the writers for the pre-extraction box and file; the line-end state runs on
    // from one chunk to the next until the file is opened again.
    QString normaliseForTemp(const QString &text);
    // Appends the text without its NULs; throws VbError when the write fails.
    void writeTempCapture(const QString &text);

signals:
    void opened(const QString &path);
    void closed();
    void cleaningStarted(qint64 maximum);
    void cleaningProgress(qint64 value);
    void cleaningEnded();

private:
    // Writes the bytes, asking Abort, Retry or Ignore on a failure; false after Abort.
    bool writeOrAsk(const QByteArray &bytes);
    void writeText(const QString &text);
    // Cleans the capture read from captureFd (taken over and closed; -1 when none could be had,
    // captureError saying why) into its name.
    void clean(const QString &path, int captureFd, int captureError);

    LoadState &state_;
    std::unique_ptr<platform::ReplacingFile> file_;  // the capture being written
    QFile temp_;
    QString path_;
    capturetext::LineEnds logEnds_;    // the capture's line ends, from one chunk to the next
    capturetext::LineEnds tempEnds_;   // the pre-extraction file's
};
