// The window-layout service, ShortenPath and the password prompt.
#include "shell/WindowLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <optional>

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/Settings.h"
#include "platform/SettingsKeys.h"
#include "state/LoadState.h"

namespace modTools {
namespace {

using platform::Settings;
using platform::WindowState;

using settingskeys::windowlayout::kFormat;
using settingskeys::windowlayout::kHeigth;
using settingskeys::windowlayout::kInitialized;
using settingskeys::windowlayout::kLeft;
using settingskeys::windowlayout::kTop;
using settingskeys::windowlayout::kWidth;

// A stored number, or nullopt when the key is absent or does not hold a number (the layout then
// keeps what it would use for an absent key).
std::optional<double> StoredNumber(const QString &section, const QString &key) {
    const auto text = Settings::find(section, key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(text->trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A twips value from the store, as the runtime assigns a number to a whole-number property
// (nearest, halves to the even neighbour), kept inside the 32-bit range.
int32_t ToTwips(double value) {
    const double rounded = std::nearbyint(value);
    if (rounded > 2147483647.0)
        return 2147483647;
    if (rounded < -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int32_t>(rounded);
}

int32_t Centred(int32_t screen, int32_t size) { return ToTwips((static_cast<double>(screen) - size) / 2.0); }

WindowState StateOf(double stored) {
    if (stored == 1)
        return WindowState::Minimized;
    if (stored == 2)
        return WindowState::Maximized;
    return WindowState::Normal;
}

bool Overlaps(int64_t start, int64_t size, int64_t otherStart, int64_t otherSize) {
    return start < otherStart + otherSize && otherStart < start + size;
}

// A window that a screen change has left off every screen is brought back: each edge whose span
// meets no screen goes to its centred value, and if it still meets none, both do.
void BringOntoAScreen(platform::PlacedWindow &window, const clsWindowPosition &centred) {
    const QList<QRect> screens = window.screens();
    if (screens.isEmpty())
        return;
    const auto onAnyScreen = [&] {
        for (const QRect &s : screens)
            if (Overlaps(window.left(), window.width(), s.x(), s.width()) &&
                Overlaps(window.top(), window.height(), s.y(), s.height()))
                return true;
        return false;
    };
    if (onAnyScreen())
        return;
    bool horizontal = false;
    bool vertical = false;
    for (const QRect &s : screens) {
        horizontal = horizontal || Overlaps(window.left(), window.width(), s.x(), s.width());
        vertical = vertical || Overlaps(window.top(), window.height(), s.y(), s.height());
    }
    if (!horizontal)
        window.setLeft(centred.lgLeft);
    if (!vertical)
        window.setTop(centred.lgTop);
    if (!onAnyScreen()) {
        window.setLeft(centred.lgLeft);
        window.setTop(centred.lgTop);
    }
}

}  // namespace

bool LoadWindowLayout(platform::PlacedWindow &window, const QString &section, clsWindowPosition &position) {
    const QSize screen = window.screenSize();
    if (!Settings::getBool(section, kInitialized, false)) {
        window.setLeft(Centred(screen.width(), window.width()));
        window.setTop(Centred(screen.height(), window.height()));
    }

    position.lgLeft = Centred(screen.width(), window.width());
    position.lgTop = Centred(screen.height(), window.height());
    position.lgWidth = window.width();
    position.lgHeight = window.height();
    position.iWndState = static_cast<int16_t>(window.state());

    window.setState(StateOf(StoredNumber(section, kFormat).value_or(0)));
    if (window.state() != WindowState::Normal)
        return true;

    window.setLeft(ToTwips(StoredNumber(section, kLeft).value_or(window.left())));
    window.setTop(ToTwips(StoredNumber(section, kTop).value_or(window.top())));
    // The cancel box keeps its designed size.
    if (section != QStringLiteral("CancelSend")) {
        const int32_t width = ToTwips(StoredNumber(section, kWidth).value_or(window.width()));
        const int32_t height = ToTwips(StoredNumber(section, kHeigth).value_or(window.height()));
        if (width > 0)
            window.setWidth(width);
        if (height > 0)
            window.setHeight(height);
    }

    // A screen that has become smaller: an edge beyond it goes back to the centred value.
    if (window.left() > screen.width())
        window.setLeft(position.lgLeft);
    if (window.top() > screen.height())
        window.setTop(position.lgTop);
    BringOntoAScreen(window, position);
    return true;
}

bool SaveWindowLayout(const LoadState &state, platform::PlacedWindow &window, const QString &section, bool ask) {
    const double format = StoredNumber(section, kFormat).value_or(0);
    const bool normal = window.state() == WindowState::Normal;
    bool changed = static_cast<double>(static_cast<int16_t>(window.state())) != format;
    if (!changed && normal) {
        changed = StoredNumber(section, kLeft).value_or(0) != window.left() ||
                  StoredNumber(section, kTop).value_or(0) != window.top() ||
                  StoredNumber(section, kWidth).value_or(0) != window.width() ||
                  StoredNumber(section, kHeigth).value_or(0) != window.height();
    }
    if (!changed)
        return true;

    platform::Prompter &prompter = platform::Prompter::instance();
    if (ask) {
        const QString question = QStringLiteral("You changed the position or the size of the ") + section +
                                 QStringLiteral(" windows.\rDo you want to save the current ") + section +
                                 QStringLiteral(" Display as default");
        if (!prompter.askYesNo(question, state.env.gsAppTitle))
            return true;
    }

    try {
        Settings::saveNumber(section, kFormat, int64_t{static_cast<int16_t>(window.state())});
        if (normal) {
            Settings::saveNumber(section, kLeft, int64_t{window.left()});
            Settings::saveNumber(section, kTop, int64_t{window.top()});
            Settings::saveNumber(section, kWidth, int64_t{window.width()});
            Settings::saveNumber(section, kHeigth, int64_t{window.height()});
        }
        Settings::saveBool(section, kInitialized, true);
    } catch (const platform::Error &e) {
        // The window is closing: say why its layout was not kept, and let it close.
        prompter.message(e.description(), platform::Buttons::OK, platform::Icon::Exclamation, state.env.gsAppTitle);
    }
    return true;
}

clsWindowPosition PlacementOf(const platform::PlacedWindow &window) {
    clsWindowPosition placement;
    placement.iWndState = static_cast<int16_t>(window.state());
    placement.lgLeft = window.left();
    placement.lgTop = window.top();
    placement.lgWidth = window.width();
    placement.lgHeight = window.height();
    return placement;
}

bool PlacementChanged(const clsWindowPosition &placement, const platform::PlacedWindow &window) {
    const clsWindowPosition now = PlacementOf(window);
    if (now.iWndState != placement.iWndState)
        return true;
    return now.iWndState == static_cast<int16_t>(WindowState::Normal) &&
           (now.lgLeft != placement.lgLeft || now.lgTop != placement.lgTop || now.lgWidth != placement.lgWidth ||
            now.lgHeight != placement.lgHeight);
}

void ResetWindowLayout(platform::PlacedWindow &window, const clsWindowPosition &position) {
    window.setState(StateOf(position.iWndState));
    window.setLeft(position.lgLeft);
    window.setTop(position.lgTop);
    window.setHeight(position.lgHeight);
    window.setWidth(position.lgWidth);
}

namespace {

QString ShortenPathOnce(const QString &path, int width, const QString &programFolder, bool mayUseProgramFolder) {
    if (path.size() <= width + 6)
        return path;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir())
        return QString();
    const QString own = QDir::cleanPath(info.absoluteFilePath());
    if (own.compare(path, Qt::CaseInsensitive) != 0) {
        // The folder exists but reads differently (a relative path, a trailing separator, "..").
        return mayUseProgramFolder ? ShortenPathOnce(programFolder, width, programFolder, false) : QString();
    }
    QString tail = path.right(std::max(0, width - 6));
    const qsizetype separator = tail.indexOf(u'/');
    if (separator >= 0)
        tail = tail.mid(separator);
    return QStringLiteral("/...") + tail;
}

}  // namespace

QString ShortenPath(const QString &path, int width, const QString &programFolder) {
    const QString folder = programFolder.isEmpty() ? platform::Paths::workFolder() : programFolder;
    return ShortenPathOnce(path, width, folder, true);
}

QString InputPassword(LoadState &state, const QString &prompt, const QString &title) {
    state.terminal.gInputBoxTitle = title;
    return platform::Prompter::instance().inputPassword(prompt, title).value_or(QString());
}

}  // namespace modTools
