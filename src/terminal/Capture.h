// Where the terminal's receive handlers hand the received text: the capture (LOG) file. The
// terminal holds a CaptureSink; the capture file's writers fill it in. Until then NoCapture
// takes the text and keeps nothing.
#pragma once

#include <QString>

class CaptureSink {
public:
    virtual ~CaptureSink();
    // Text received on the serial line and on the telnet link, one character per byte.
    virtual void WriteSerialDataToLog(const QString &text) = 0;
    virtual void WriteTelnetDataToLog(const QString &text) = 0;
    // Closes the open capture file (the window's unload and termination).
    virtual void CloseCaptureFile() = 0;
};

class NoCapture : public CaptureSink {
public:
    void WriteSerialDataToLog(const QString &) override {}
    void WriteTelnetDataToLog(const QString &) override {}
    void CloseCaptureFile() override {}
};
