#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine::services {

// The review prompt: on a phone only; launches and prompt times are kept in the services store.
class EtceteraKit {
public:
  static void AskForReview(int launchCount, float hoursUntilFirstPrompt, std::string_view title,
                           std::string_view message, std::string_view appId, float hoursBetweenPrompts);

  struct Prompt {
    std::string title, message, appId;
    double time = 0.0;  // Clock::Now() when shown
  };
  struct Record {
    int asks = 0;  // calls on a phone, shown or not
    std::vector<Prompt> prompts;
  };
  static const Record& record();
  static int launches();  // counted once per opening of the services store
};

}  // namespace engine::services
