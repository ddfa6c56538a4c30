// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ENDPOINTSTATE_H
#define ENDPOINTSTATE_H

#include "reading.h"

#include <array>
#include <optional>

// What the endpoint knows of the campaign: the values it was last handed.
struct EndpointState {
    CampaignStatus status;
    std::optional<Reading> latest; // none before the first reading
    std::array<bool, 4> alarms{};  // A1, A2, B1, B2
};

#endif
