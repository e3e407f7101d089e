#pragma once

#include <QCoroTask>

#include <memory>
#include <string>
#include <vector>

#include "Feeds/FeedFetcher.hpp"
#include "Library/Workspace.hpp"
#include "Models/LLMProvider.hpp"
#include "Retrieval/OutboundPrivacy.hpp"

namespace orvik {

// What the feed reader reaches of the rest of the app: the network for its downloads, the desktop for its
// links, and the Library for the articles saved into it. The App gives one from the running app; a test gives its own. Main thread only.
class FeedsHost {
 public:
  virtual ~FeedsHost() = default;

  // The fetcher for one download; each download asks for a new one, so no connection or cookie outlives
  // it. Its fetches ask the network gate and are cut off when the gate closes.
  virtual sundrelane::FeedFetcher feedFetcher() const = 0;
  // Opens `url`, an http or https address, in the default browser; the outcome is not reported.
  virtual void openUrl(const std::string& url) = 0;

  // A provider and the one model Library work goes to: no provider for a cloud kind without its key, an
  // empty model when none is chosen.
  struct ModelChoice {
    std::shared_ptr<sundrelane::LLMProvider> provider;
    std::string model;
  };

  // The Library's sections, in the user's order.
  virtual std::vector<sundrelane::Workspace> sections() const = 0;
  // The provider and model chosen for Library work.
  virtual QCoro::Task<ModelChoice> libraryModel() = 0;
  // Whether the hide list could not be read, so nothing may go to a cloud model.
  virtual bool hideListFailed() const = 0;
  // What may leave this computer with a request.
  virtual std::shared_ptr<const sundrelane::OutboundPrivacy> libraryPrivacy() const = 0;
  // Opens the Library's review of `text` as new pages titled `title` in the folder `folder` of section
  // `section`; the Library refuses it, saying why, while its own work or review waits.
  virtual void reviewImport(std::string text, std::string title, sundrelane::Uuid section, std::string folder) = 0;
  // Shows `sentence` on the app's error line.
  virtual void reportError(std::string sentence) = 0;
};

}  // namespace orvik
