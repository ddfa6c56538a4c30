// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PRESSURECOLUMN_H
#define PRESSURECOLUMN_H

#include <array>
#include <cstddef>
#include <vector>

// One circuit's pressures, a NaN for every reading without a number, with a
// summary of their lowest and highest value over blocks of 16, 256, 4096...
// readings. The lowest and highest pressure of any run of readings then
// costs a few dozen steps however long the run, so a redraw touches about as
// many values as the plot has pixel columns. Blocks without a number stay
// empty at every level: a gap is never filled by the summary.
class PressureColumn
{
public:
    static constexpr int fanout = 16;
    static constexpr int levelCount = 7; // blocks up to 16^7 readings

    void append(float value);
    void append(const std::vector<float> &more)
    {
        for (float value : more)
            append(value);
    }
    // Room for so many readings, so that a long file read at once is not
    // copied as it grows (room never filled is never touched: it costs no memory).
    void reserve(std::size_t readings);
    void clear();

    std::size_t size() const { return values.size(); }
    float operator[](std::size_t row) const { return values[row]; }

    // The lowest and highest number among the readings [from, to); false
    // when there is none.
    bool range(std::size_t from, std::size_t to, float *low, float *high) const;

private:
    struct Block
    {
        float low, high; // +inf and -inf while the block holds no number
    };
    std::vector<float> values;
    static constexpr float none = __builtin_huge_valf();
    // levels[k]: the complete blocks of 16^(k+1) readings; the readings at the
    // end that complete no block are summed up in open[k] until they do.
    std::array<std::vector<Block>, levelCount> levels;
    std::array<Block, levelCount> open = filled();
    static constexpr std::array<Block, levelCount> filled()
    {
        std::array<Block, levelCount> blocks{};
        for (Block &b : blocks)
            b = {none, -none};
        return blocks;
    }
};

#endif
