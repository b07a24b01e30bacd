// Where the terminal's receive handlers hand the received text: the capture (LOG) file
// (CaptureFile, the terminal window's own).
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
    // A capture file is open.
    virtual bool capturing() const { return false; }
};
