// The terminal screen fed from the line: the first byte picks the emulation (its value modulo 7)
// and the modes the screen starts in (the value divided by 7, modulo 4: none; rows of text, margins
// and origin mode; a saved cursor, margins and no wrap; the line-drawing sets and origin mode); the
// next two give the size of the blocks the rest arrives in, 1 to 65,536 bytes (one less than the
// size, high byte first); the fourth, from 0xFC to 0xFF, repeats the rest 16, 256, 4,096 or
// 65,536 times, up to 64 KiB (a flood; the rarer, the more inputs a second a run tries); then a key
// is pressed and the screen read.
// Every block handed to libvterm is checked on its own (VtInputCheck): a byte sequence from the
// line that gets through fails the target even where libvterm survives it. The screen's answers,
// echoed back to it as a host that echoes would, must ask nothing, and a second screen that hands
// libvterm every control on its own (no coalescing, every row scrolled off read by libvterm) and a
// third that gets the bytes one at a time (streams of up to 4 KiB) must show (characters and
// renditions), keep and answer the same.
#include "fuzz/FuzzSupport.h"
#include "fuzz/VtInputCheck.h"
#include "platform/vt/VtScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzsupport::Init();
    if (size < 4)
        return 0;
    const int emulation = data[0] % 7;
    platform::vt::VtScreen screen(24, 80, 50);
    screen.setEmulation(emulation);
    screen.setInputObserver([&screen](const QByteArray &block) { fuzzsupport::RequireVtInput(screen.emulation(), block); });
    QByteArray answers;
    bool echoing = false;
    QObject::connect(&screen, &platform::vt::VtScreen::typed, [&](const QByteArray &bytes) {
        if (!echoing) {
            answers += bytes;
            return;
        }
        std::fprintf(stderr, "the echo of the answers %s was answered with %s\n", answers.toHex(' ').constData(),
                     bytes.toHex(' ').constData());
        std::abort();
    });
    platform::vt::VtScreen plain(24, 80, 50);
    plain.setCoalescing(false);
    plain.setEmulation(emulation);
    QByteArray plainAnswers;
    QObject::connect(&plain, &platform::vt::VtScreen::typed, [&](const QByteArray &bytes) { plainAnswers += bytes; });
    platform::vt::VtScreen single(24, 80, 50);
    single.setCoalescing(false);
    single.setEmulation(emulation);
    QByteArray singleAnswers;
    QObject::connect(&single, &platform::vt::VtScreen::typed, [&](const QByteArray &bytes) { singleAnswers += bytes; });
    static const char *const kModes[] = {
        "",
        "ROW1\r\nROW2\r\nROW3\r\nROW4\r\nROW5\r\nROW6\r\nROW7\x1b[6;20r\x1b[?6h",
        "\x1b[4;9H\x1b[44m\x1b" "7\x1b[0m\x1b[3;12r\x1b[?7l\x1b[12;1H",
        "\x1b(0\x1b)0\x1b[2;22r\x1b[?6h",
    };
    const qsizetype chunk = (data[1] << 8 | data[2]) + 1;
    constexpr qsizetype kMostRepeated = 64 * 1024;
    QByteArray body = fuzzsupport::Bytes(data + 4, size - 4);
    if (data[3] >= 0xfc && !body.isEmpty())
        body = body.repeated(std::min<qsizetype>(qsizetype(16) << (4 * (data[3] & 3)), std::max<qsizetype>(1, kMostRepeated / body.size())));
    const QByteArray bytes = QByteArray(kModes[data[0] / 7 % 4]) + body;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        screen.write(bytes.mid(at, chunk));
        plain.write(bytes.mid(at, chunk));
    }
    // One byte at a time only up to 4 KiB (beyond, a run under the sanitizers takes seconds): a
    // longer stream is checked against the screen without coalescing alone.
    constexpr qsizetype kMostSingle = 4096;
    const bool singly = bytes.size() <= kMostSingle;
    for (char b : singly ? bytes : QByteArray())
        single.write(QByteArray(1, b));
    // What a screen shows and keeps: every cell with its rendition, the cursor, the scroll-back.
    auto shown = [](const platform::vt::VtScreen &s) {
        QString all;
        for (int row = 0; row < s.rows(); ++row)
            for (int column = 0; column < s.columns(); ++column) {
                const platform::vt::Cell c = s.cell(row, column);
                all += c.text + QLatin1Char(c.bold ? 'b' : '-') + QLatin1Char(c.underline ? 'u' : '-') +
                       QLatin1Char(c.reverse ? 'r' : '-') +
                       (c.defaultForeground ? QStringLiteral("d") : c.foreground.name()) +
                       (c.defaultBackground ? QStringLiteral("d") : c.background.name()) + QLatin1Char('|');
            }
        all += QStringLiteral("cursor %1,%2,%3|").arg(s.cursorRow()).arg(s.cursorColumn()).arg(s.cursorVisible());
        for (const QString &line : s.scrollback())
            all += line + QLatin1Char('\n');
        return all;
    };
    const QString expected = shown(singly ? single : plain);
    const QByteArray expectedAnswers = singly ? singleAnswers : plainAnswers;
    const bool same = shown(screen) == expected && shown(plain) == expected && answers == expectedAnswers &&
                      plainAnswers == expectedAnswers;
    if (!same) {
        std::fprintf(stderr, "the screen depends on the coalescing or the cut:\n%s\n--- in chunks without coalescing:\n%s\n"
                     "--- one byte at a time:\n%s\n", qPrintable(screen.text()), qPrintable(plain.text()),
                     qPrintable(single.text()));
        std::abort();
    }
    echoing = true;
    screen.write(answers);
    echoing = false;
    screen.keyPress(Qt::Key_Up, Qt::NoModifier, QString());
    screen.keyPress(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    (void)screen.text();
    (void)screen.caret();
    (void)screen.cell(screen.cursorRow(), screen.cursorColumn());
    return 0;
}
