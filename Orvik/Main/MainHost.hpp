#pragma once

#include <optional>

#include "Records/Attachment.hpp"

namespace orvik {

// What the main window's own views reach of the rest of the app: the document the open chat previews, closing
// its preview and turning it into Library pages. The App gives one from the running app; a test gives its
// own. Main thread only.
class MainHost {
 public:
  MainHost() = default;
  MainHost(const MainHost&) = delete;
  MainHost& operator=(const MainHost&) = delete;
  virtual ~MainHost() = default;

  // The attachment whose preview sheet is up, or none.
  virtual const std::optional<sundrelane::Attachment>& previewedAttachment() const = 0;
  // Takes the preview sheet down (previewedAttachment becomes none).
  virtual void closePreview() = 0;
  // Opens the import of `attachment` into the Library (or says why it cannot).
  virtual void importAttachment(const sundrelane::Attachment& attachment) = 0;
};

}  // namespace orvik
