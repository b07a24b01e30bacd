// The reading of caught exceptions and the rethrow under a component code.
#include "platform/ErrorText.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <cstring>
#include <new>

#include "platform/ComponentErrors.h"
#include "platform/StorageError.h"
#include "platform/vb/CodePage.h"

namespace platform {

// Turns whatever was thrown into a kind, number and text, then raises it again under a caller's
// code. The three Caught overloads feed one another: the one without arguments takes the exception
// in flight, the pointer one rethrows it to regain its type, and the reference one sorts it.
// RaiseAs builds its text from that result. WhatText supplies the description of foreign
// exceptions and gives a null string for a null pointer.
QString WhatText(const char *what) {
    if (!what)
        return QString();
    const QByteArrayView bytes(what, static_cast<qsizetype>(std::strlen(what)));
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Assigning to a QString runs the decoding, so hasError() has its answer only after this line.
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return vb::FromAnsi(bytes);
}

QString CaughtError::numberedText() const { return QString::number(number) + QStringLiteral(": ") + description; }

QString UnknownFailureText() { return QStringLiteral("Unknown failure"); }

CaughtError Caught(const std::exception &error) {
    CaughtError caught;
    // The dynamic type decides, so a VbError with number 7 is Program, not OutOfMemory.
    if (const auto *own = dynamic_cast<const Error *>(&error)) {
        caught.kind = CaughtError::Kind::Program;
        caught.number = own->number();
        caught.description = own->description();
    } else if (dynamic_cast<const std::bad_alloc *>(&error)) {
        caught.kind = CaughtError::Kind::OutOfMemory;
        caught.number = vberr::kOutOfMemory;
        caught.description = VbError::standardText(vberr::kOutOfMemory);
    } else {
        caught.kind = CaughtError::Kind::Foreign;
        caught.description = WhatText(error.what());
    }
    return caught;
}

CaughtError Caught(const std::exception_ptr &error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return Caught(e);
    } catch (...) {
    }
    // Reached for a null pointer as well as for a thrown object that is not a std::exception.
    CaughtError unknown;
    unknown.description = UnknownFailureText();
    return unknown;
}

CaughtError Caught() { return Caught(std::current_exception()); }

void RaiseAs(int code, const RaiseRules &rules) {
    const std::exception_ptr reached = std::current_exception();
    try {
        if (reached)
            std::rethrow_exception(reached);
    } catch (const ComponentError &e) {
        // A bare throw sends on the same object, so a HelpError keeps its help file and context.
        // The catch (...) beside it does not take it, because a throw from one handler passes its
        // siblings.
        if ((rules.cancelPasses && e.code() == comperr::kCancel) || (rules.ownCodePasses && e.code() == code))
            throw;
    } catch (...) {
    }
    const CaughtError caught = Caught(reached);
    const QString description = rules.prefix + (rules.withNumber ? caught.numberedText() : caught.description);
    try {
        if (reached)
            std::rethrow_exception(reached);
    } catch (const StorageFault &fault) {
        // A file that could not be written: the step's code, and still the folder and why.
        throw ComponentStorageError(code, description, rules.source, fault);
    } catch (...) {
    }
    throw ComponentError(code, description, rules.source);
}

}  // namespace platform
