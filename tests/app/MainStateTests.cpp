/*
 * Checks how the attachment preview works with the main state and its host. The preview reads the
 * host's document through the state, first when the state is set and again when the state signals
 * a change. Closing and importing travel the other way, to a fake host that notes each call. The
 * fake sends no signals, so a test that changes the document emits the signal itself.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <optional>
#include <vector>

#include "Main/AttachmentPreview.hpp"
#include "Main/MainState.hpp"

namespace main_state_tests {

using namespace orvik;
using namespace sundrelane;

namespace {

// A host that keeps one previewed document and records what the preview asked of it.
class FakeMainHost final : public MainHost {
 public:
  std::optional<Attachment> previewed;
  int closed = 0;
  std::vector<std::string> imported;

  const std::optional<Attachment>& previewedAttachment() const override { return previewed; }
  void closePreview() override {
    ++closed;
    // The document is really gone after closing, so a preview that still shows it must have kept
    // its own.
    previewed.reset();
  }
  void importAttachment(const Attachment& attachment) override { imported.push_back(attachment.name); }
};

Attachment document(std::string name, std::string text, bool truncated = false) {
  Attachment attachment;
  attachment.id = Uuid::random();
  attachment.name = std::move(name);
  attachment.text = std::move(text);
  attachment.wasTruncated = truncated;
  return attachment;
}

}  // namespace

TEST(MainState, ThePreviewFollowsTheHostsDocumentAndKeepsTheLastOneWhenItCloses) {
  FakeMainHost host;
  MainState state(host, nullptr);
  host.previewed = document("notes.txt", "First.");
  AttachmentPreview preview;
  preview.setModel(&state);
  EXPECT_EQ(preview.name(), "notes.txt");
  EXPECT_EQ(preview.text(), "First.");
  EXPECT_FALSE(preview.wasTruncated());

  // The spy is made after setModel(), so it counts only the change that follows.
  QSignalSpy changed(&preview, &AttachmentPreview::attachmentChanged);
  host.previewed = document("long.txt", "Second.", true);
  emit state.previewedAttachmentChanged();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(preview.name(), "long.txt");
  EXPECT_TRUE(preview.wasTruncated());

  preview.done();
  EXPECT_EQ(host.closed, 1);
  // The host has no document now, and this signal must not blank the preview.
  emit state.previewedAttachmentChanged();
  EXPECT_EQ(preview.name(), "long.txt") << "closing keeps the last document on show";
}

TEST(MainState, SavingToTheLibraryClosesThePreviewBeforeTheImportIsAsked) {
  FakeMainHost host;
  MainState state(host, nullptr);
  host.previewed = document("report.txt", "Text.");
  AttachmentPreview preview;
  preview.setModel(&state);
  preview.saveToLibrary();
  EXPECT_EQ(host.closed, 1);
  // The import is left to the event loop, so it has not been asked for when saveToLibrary()
  // returns. Only processEvents() below lets it through.
  EXPECT_TRUE(host.imported.empty());
  QCoreApplication::processEvents();
  EXPECT_EQ(host.imported, std::vector<std::string>{"report.txt"});

  // Without a state there is nothing to save.
  AttachmentPreview alone;
  alone.saveToLibrary();
  alone.done();
  EXPECT_EQ(host.closed, 1);
}

}  // namespace main_state_tests
