#pragma once

#include "Base/SendPipeline.hpp"

namespace orvik {

// What the privacy review before a cloud send reaches of the rest of the app: the send that holds the
// message, and the settings window where the hide list is edited. The App gives one from the running app;
// a test gives its own. Main thread only.
class ReviewHost {
 public:
  ReviewHost() = default;
  ReviewHost(const ReviewHost&) = delete;
  ReviewHost& operator=(const ReviewHost&) = delete;
  virtual ~ReviewHost() = default;

  // The held message (pendingReviewChanged), its masked preview and the answers to it.
  virtual SendPipeline& sending() const = 0;
  // Opens the settings window on the pane last shown.
  virtual void openSettings() = 0;
};

}  // namespace orvik
