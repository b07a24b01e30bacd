// The keyed list of optional features.
#include "dialogs/SwFeatureCollection.h"

#include "platform/Errors.h"

using platform::VbError;
namespace vberr = platform::vberr;

// The key is stored beside the feature and never read from its Mnemonic, so a later change to
// Mnemonic leaves the lookup key as it was.
void SwFeatureCollection::Add(const clsSwFeature &feature, const QString &key) {
    if (indexOf(key) >= 0)
        throw VbError(vberr::kKeyAlreadyAssociated);
    entries_.push_back({key, feature});
}

// Later entries move down one position: after removing the second of three, the old third answers
// to position 2.
void SwFeatureCollection::Remove(const QString &key) {
    const int index = indexOf(key);
    if (index < 0)
        throw VbError(vberr::kInvalidProcedureCall);
    entries_.erase(entries_.begin() + index);
}

// The reference points into the vector, so a later Add or Remove can invalidate it.
clsSwFeature &SwFeatureCollection::Item(int position) { return entries_[checkedIndex(position)].feature; }

const clsSwFeature &SwFeatureCollection::Item(int position) const {
    return entries_[checkedIndex(position)].feature;
}

clsSwFeature &SwFeatureCollection::Item(const QString &key) {
    // Casting const away is sound here because this overload runs only on a non-const list.
    return const_cast<clsSwFeature &>(static_cast<const SwFeatureCollection &>(*this).Item(key));
}

const clsSwFeature &SwFeatureCollection::Item(const QString &key) const {
    const int index = indexOf(key);
    if (index < 0)
        throw VbError(vberr::kInvalidProcedureCall);
    return entries_[static_cast<std::size_t>(index)].feature;
}

std::vector<clsSwFeature> SwFeatureCollection::Features() const {
    std::vector<clsSwFeature> out;
    out.reserve(entries_.size());
    for (const Entry &entry : entries_)
        out.push_back(entry.feature);
    return out;
}

int SwFeatureCollection::indexOf(const QString &key) const {
    // Add refuses duplicates, so the first match is the only one.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

std::size_t SwFeatureCollection::checkedIndex(int position) const {
    // Checked while still signed: 0 would otherwise wrap to a huge index. With three entries, 3
    // gives index 2, while 0 and 4 throw.
    if (position < 1 || position > Count())
        throw VbError(vberr::kSubscriptOutOfRange);
    return static_cast<std::size_t>(position - 1);
}
