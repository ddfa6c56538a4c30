// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CIRCUITCOLOURS_H
#define CIRCUITCOLOURS_H

// One colour per measuring circuit, wherever its curve is drawn: the plot
// program, the live page (src/http/page/) and the Grafana dashboard
// (packaging/grafana/), which write the same values; a test compares them.
namespace CircuitColours {

// In data-file order: A1 blue, A2 orange, B1 green, B2 red.
inline constexpr const char *hex[4] = {"#1f5fbf", "#e07b00", "#2a9d3a", "#c81e3c"};

} // namespace CircuitColours

#endif
