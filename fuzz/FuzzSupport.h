// What the fuzz targets share: one application object on the offscreen platform, scratch folders
// for the settings and the user's data (so a run never touches real ones), and a prompter that
// answers every question as the Enter key would, so no target ever blocks on a question.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace fuzzsupport {

// Sets the above up once per process; every target calls it first for each input, which the
// prompter then starts with no question answered.
void Init();

// A folder of its own under the scratch folder, emptied first.
QString CleanFolder(const QString &name);

// Writes the bytes to a file of that name in the scratch folder; its path.
QString WriteFile(const QString &name, const QByteArray &bytes);

// Runs a step whose failure (an exception) is an answer of the program, not a fault.
template <typename Step>
void Quietly(Step &&step) {
    try {
        step();
    } catch (const std::exception &) {
    }
}

// The fuzzer's bytes as a byte array (no copy is kept by the fuzzer).
inline QByteArray Bytes(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

}  // namespace fuzzsupport

// The entry point every target defines (libFuzzer's name).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
