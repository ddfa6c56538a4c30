// SPDX-License-Identifier: GPL-3.0-or-later
#include "pressurecolumn.h"

#include <algorithm>
#include <cmath>
#include <limits>


void PressureColumn::clear()
{
    *this = PressureColumn();
}

void PressureColumn::reserve(std::size_t readings)
{
    values.reserve(readings);
    for (auto &level : levels) {
        readings /= fanout;
        level.reserve(readings + 1);
    }
}

void PressureColumn::append(float value)
{
    values.push_back(value);
    Block *b = &open[0];
    if (!std::isnan(value)) {
        b->low = std::min(b->low, value);
        b->high = std::max(b->high, value);
    }
    // A complete block joins its level and is summed into the open block of
    // the level above, which can only be complete when this one is.
    std::size_t count = values.size();
    for (int k = 0; k < levelCount && count % fanout == 0; ++k) {
        const Block done = open[k];
        levels[k].push_back(done);
        open[k] = {none, -none};
        if (k + 1 < levelCount) {
            Block &up = open[k + 1];
            up.low = std::min(up.low, done.low);
            up.high = std::max(up.high, done.high);
        }
        count /= fanout;
    }
}

bool PressureColumn::range(std::size_t from, std::size_t to, float *low, float *high) const
{
    to = std::min(to, values.size());
    float lo = none, hi = -none;
    // Single readings up to the first whole block, then whole blocks of each
    // level up to the first whole block of the next, and back down at the end.
    while (from < to && from % fanout != 0) {
        const float v = values[from++];
        if (!std::isnan(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    while (to > from && to % fanout != 0) {
        const float v = values[--to];
        if (!std::isnan(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    from /= fanout;
    to /= fanout;
    for (int k = 0; k < levelCount && from < to; ++k) {
        const std::vector<Block> &level = levels[k];
        const bool top = k == levelCount - 1;
        while (from < to && (top || from % fanout != 0)) {
            lo = std::min(lo, level[from].low);
            hi = std::max(hi, level[from++].high);
        }
        while (to > from && to % fanout != 0) {
            lo = std::min(lo, level[--to].low);
            hi = std::max(hi, level[to].high);
        }
        from /= fanout;
        to /= fanout;
    }
    if (lo > hi)
        return false;
    *low = lo;
    *high = hi;
    return true;
}
