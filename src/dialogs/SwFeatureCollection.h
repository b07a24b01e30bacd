// The keyed list of optional features behind clsFeaturePick::colOptionalDetected: the features in
// the order they were added, each under its mnemonic as key. Keys compare without regard to letter
// case, as the runtime's collection compares them. A refused change leaves the list as it was:
//
//   add with a key already present   run-time error 457 (key already associated)
//   remove or look up an absent key  run-time error 5 (invalid procedure call or argument)
//   a position outside the list      run-time error 9 (subscript out of range)
#pragma once

#include "dialogs/clsSwFeature.h"

#include <QString>

#include <vector>

class SwFeatureCollection {
public:
    // Appends the feature under key.
    void Add(const clsSwFeature &feature, const QString &key);
    // Removes the feature whose key is key.
    void Remove(const QString &key);
    // The feature at a 1-based position.
    clsSwFeature &Item(int position);
    const clsSwFeature &Item(int position) const;
    // The feature whose key is key.
    clsSwFeature &Item(const QString &key);
    const clsSwFeature &Item(const QString &key) const;
    int Count() const { return static_cast<int>(entries_.size()); }
    bool Contains(const QString &key) const { return indexOf(key) >= 0; }

    // A copy of the features, in order.
    std::vector<clsSwFeature> Features() const;

    friend bool operator==(const SwFeatureCollection &, const SwFeatureCollection &) = default;

private:
    struct Entry {
        QString key;
        clsSwFeature feature;
        friend bool operator==(const Entry &, const Entry &) = default;
    };
    // The 0-based index of the entry with key, -1 when there is none.
    int indexOf(const QString &key) const;
    std::size_t checkedIndex(int position) const;

    std::vector<Entry> entries_;
};
