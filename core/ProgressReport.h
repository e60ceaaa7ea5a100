#pragma once
#include <string>

// A text summary of the loaded challenge table (levels, challenges per type) and of the player's
// stored progress (open worlds and tiers, completed challenges), for the runner.
std::string DescribeProgress();
