#pragma once
#include <string>
#include <string_view>

// A text summary of the loaded challenge table (levels, challenges per type) and of the player's
// stored progress (open worlds and tiers, completed challenges), for the runner.
std::string DescribeProgress();

// The name of a challenge type code, for reports.
std::string_view ChallengeTypeName(int type);
