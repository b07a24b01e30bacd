// The terminal screen fed from the line: the first byte picks the emulation, the second the chunk
// length; the rest arrives in chunks of that length, then a key is pressed and the screen read.
// Every block handed to libvterm is checked on its own (VtInputCheck): a byte sequence from the
// line that gets through fails the target even where libvterm survives it. The screen's answers,
// echoed back to it as a host that echoes would, must ask nothing, and a second screen that hands
// libvterm every control on its own (no coalescing) must show, keep and answer the same.
#include "fuzz/FuzzSupport.h"
#include "fuzz/VtInputCheck.h"
#include "platform/vt/VtScreen.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzsupport::Init();
    if (size < 2)
        return 0;
    platform::vt::VtScreen screen(24, 80, 50);
    screen.setEmulation(data[0] % 7);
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
    plain.setEmulation(data[0] % 7);
    QByteArray plainAnswers;
    QObject::connect(&plain, &platform::vt::VtScreen::typed, [&](const QByteArray &bytes) { plainAnswers += bytes; });
    const qsizetype chunk = data[1] % 64 + 1;
    const QByteArray bytes = fuzzsupport::Bytes(data + 2, size - 2);
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        screen.write(bytes.mid(at, chunk));
        plain.write(bytes.mid(at, chunk));
    }
    const bool same = screen.text() == plain.text() && screen.scrollback() == plain.scrollback() &&
                      screen.cursorRow() == plain.cursorRow() && screen.cursorColumn() == plain.cursorColumn() &&
                      screen.cursorVisible() == plain.cursorVisible() && answers == plainAnswers;
    if (!same) {
        std::fprintf(stderr, "coalesced screen differs:\n%s\n--- one by one:\n%s\n", qPrintable(screen.text()),
                     qPrintable(plain.text()));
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
