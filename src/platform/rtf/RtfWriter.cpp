// Escaping of values and writing of RTF lines as code-page bytes.
#include "platform/rtf/RtfWriter.h"

#include "platform/Errors.h"
#include "platform/ReplacingFile.h"
#include "platform/StorageError.h"
#include "platform/vb/CodePage.h"

#include <QIODevice>

namespace rtf {
namespace {

const char kHex[] = "0123456789abcdef";

void appendHexByte(QString &out, unsigned char byte) {
    out += QLatin1Char(kHex[byte >> 4]);
    out += QLatin1Char(kHex[byte & 0x0F]);
}

}  // namespace

QString Escape(QStringView value) {
    QString out;
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == u'\t') {
            out += QStringLiteral("\\tab ");
        } else if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            // A raw CR or LF would split the line; as \'hh the character stays in the text.
            out += QStringLiteral("\\'");
            appendHexByte(out, static_cast<unsigned char>(u));
        } else if (const unsigned char code = vb::AnsiCode(c); code != '?') {
            out += QStringLiteral("\\'");
            appendHexByte(out, code);
        } else {
            out += QStringLiteral("\\u") + QString::number(static_cast<int16_t>(u)) + QLatin1Char('?');
        }
    }
    return out;
}

QString EscapeFontName(QStringView name) {
    QString kept = name.toString();
    kept.remove(QLatin1Char(';'));
    return Escape(kept);
}

Line &Line::raw(QStringView rtf) {
    text_ += rtf;
    return *this;
}

Line &Line::text(QStringView value) {
    text_ += Escape(value);
    return *this;
}

Line &Line::tabStops(std::initializer_list<int> twips) {
    for (const int t : twips)
        text_ += QStringLiteral("\\tx") + QString::number(t);
    return *this;
}

Line &Line::hex(QByteArrayView bytes) {
    text_.reserve(text_.size() + 2 * bytes.size());
    for (const char b : bytes)
        appendHexByte(text_, static_cast<unsigned char>(b));
    return *this;
}

Writer &Writer::endLine() {
    QByteArray bytes = vb::ToAnsi(line_.str());
    bytes.append("\r\n", 2);
    line_ = Line();
    put(bytes);
    return *this;
}

Writer &Writer::writeLine(const Line &line) {
    if (!line_.isEmpty())
        endLine();
    line_ = line;
    return endLine();
}

void Writer::put(const QByteArray &bytes) {
    if (device_.write(bytes) != bytes.size()) {
        // A file that could not take the line (a disk that filled): its folder and the cause.
        if (const auto *file = dynamic_cast<const platform::ReplacingFile *>(&device_))
            platform::RaiseWriteFault(platform::vberr::kDeviceIoError, file->target(), file->osError());
        const QString why = device_.errorString();
        throw platform::VbError(platform::vberr::kDeviceIoError,
                                why.isEmpty() ? QString() : platform::VbError::standardText(platform::vberr::kDeviceIoError) +
                                                                QStringLiteral(" (") + why + QLatin1Char(')'));
    }
}

}  // namespace rtf
