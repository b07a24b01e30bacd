// A two-dimensional array with the runtime's bounds: both indexes from 0 to an upper bound,
// re-dimensioned as a whole, optionally keeping the contents that still fit.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/Errors.h"

namespace state {

template <typename T>
class Array2D {
public:
    // An array that has never been given bounds (no element at all).
    Array2D() = default;
    // Indexes 0..upper1 and 0..upper2, every element default.
    Array2D(int upper1, int upper2) { redim(upper1, upper2); }

    bool isEmpty() const noexcept { return cells_.empty(); }
    // The upper bound of dimension 1 or 2; subscript out of range (9) when never dimensioned.
    int ubound(int dimension) const {
        if (cells_.empty() || (dimension != 1 && dimension != 2))
            throw platform::VbError(platform::vberr::kSubscriptOutOfRange);
        return dimension == 1 ? rows_ - 1 : cols_ - 1;
    }

    // New bounds; with preserve the elements inside both old and new bounds keep their values.
    void redim(int upper1, int upper2, bool preserve = false) {
        if (upper1 < 0 || upper2 < 0)
            throw platform::VbError(platform::vberr::kSubscriptOutOfRange);
        std::vector<T> fresh(static_cast<std::size_t>(upper1 + 1) * static_cast<std::size_t>(upper2 + 1));
        if (preserve) {
            for (int i = 0; i < rows_ && i <= upper1; ++i)
                for (int j = 0; j < cols_ && j <= upper2; ++j)
                    fresh[static_cast<std::size_t>(i) * static_cast<std::size_t>(upper2 + 1) + static_cast<std::size_t>(j)] =
                        std::move(cells_[index(i, j)]);
        }
        cells_ = std::move(fresh);
        rows_ = upper1 + 1;
        cols_ = upper2 + 1;
    }
    // Back to the state of a reset: the single element (0, 0) with its default value.
    void resetToSingle() { redim(0, 0); }

    // Element (i, j); subscript out of range (9) outside the bounds.
    T &operator()(int i, int j) { return cells_[checked(i, j)]; }
    const T &operator()(int i, int j) const { return cells_[checked(i, j)]; }

private:
    std::size_t index(int i, int j) const noexcept {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(j);
    }
    std::size_t checked(int i, int j) const {
        if (i < 0 || j < 0 || i >= rows_ || j >= cols_)
            throw platform::VbError(platform::vberr::kSubscriptOutOfRange);
        return index(i, j);
    }

    int rows_ = 0;
    int cols_ = 0;
    std::vector<T> cells_;
};

}  // namespace state
