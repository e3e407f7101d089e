#pragma once

#include <QObject>

#include <optional>

#include "AppModel/Confirmations.hpp"
#include "Records/Attachment.hpp"

namespace orvik {

// What the main window's commands and confirmations reach of the features beside the app model: the
// Library's save and the section deletion waiting for its confirmation, the command palette, and the import
// of a document into the Library, and the guided tour. The App gives one to the model (AppModel::setWindowHost); without one
// the commands read as off and do nothing. Main thread only.
class WindowHost : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Whether the open chat can be saved to the Library now, and saving it.
  virtual bool canSave() const = 0;
  virtual void save() = 0;
  // The section whose folder waits for the confirmation of its move to the Trash; confirming checks the
  // folder again before it goes.
  virtual const std::optional<WikiDeletion>& pendingWikiDeletion() const = 0;
  virtual void confirmWikiDeletion() = 0;
  virtual void cancelWikiDeletion() = 0;
  virtual bool paletteShown() const = 0;
  virtual void showPalette(bool shown) = 0;
  // Opens the import of `attachment` into the Library.
  virtual void importAttachment(const sundrelane::Attachment& attachment) = 0;
  // The guided tour from its first stop; and the window's moments at which it may start by itself: the
  // window shown, the launch intro starting or ending.
  virtual void startTour() = 0;
  virtual void windowShown() = 0;
  virtual void introPlaying(bool playing) = 0;

  // canSave may have changed; pendingWikiDeletion changed.
  Q_SIGNAL void saveRuleChanged();
  Q_SIGNAL void wikiDeletionChanged();
};

}  // namespace orvik
