#pragma once
#include <string>

// A record of the game manager's message table. Showing its card sets the stored flag `key`,
// which is how worlds, tiers, abilities and outfits open.
struct UnlockMessage {
  std::string key;
  int requiredChallenges = 0;
  std::string title;
  std::string body;
  std::string imageName;
  std::string buttonText;  // the cards show it as their second page
  std::string secondImageName;
};
