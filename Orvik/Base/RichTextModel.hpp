#pragma once

#include <QColor>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string_view>

#include "Base/RichTextBlocks.hpp"
#include "Base/VariantSplice.hpp"

namespace orvik {

// The blocks of one message's rendered text as a list for a Repeater (RichTextBlocks::blocks: a "block"
// role with the block's map and a "kind" role with its BlockKind, by which a DelegateChooser picks its
// delegate). A new text changes only the blocks that differ: unchanged blocks keep their items, changed
// ones are updated in place and blocks are added or removed at the end (see sameKind). A text that
// continues the last one (a streamed answer that grew) is parsed and rendered only from its first open
// block on (RichTextBlocks::Growing), so an update costs what the open end of the text costs. The message
// list makes one per user message. Main thread only.
class RichTextModel : public orvik::SplicedListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The message list makes the rendered text of each user message.")

 public:
  enum Roles { BlockRole = Qt::UserRole + 1, KindRole };
  // A block's "kind" as a number for DelegateChooser.
  enum BlockKind { Paragraph, Heading, List, Code, Quote, Table, Rule };
  Q_ENUM(BlockKind)

  explicit RichTextModel(const QColor& linkColour, QObject* parent = nullptr);

  // Shows the blocks of `markdown`.
  void setText(std::string_view markdown);
  // Renders the text again with links in `colour`.
  void setLinkColour(const QColor& colour);

  const QVariantList& blocks() const noexcept { return blocks_; }

  // The kind of a block of RichTextBlocks::blocks; a map of no known kind is a paragraph.
  static BlockKind kindOf(const QVariant& block);
  // Whether two blocks have one kind, so that one may take the other's place in a view (spliceVariants):
  // a view picks a block's delegate by its kind once, when it makes it.
  static bool sameKind(const QVariant& was, const QVariant& now) { return kindOf(was) == kindOf(now); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override { return {{BlockRole, "block"}, {KindRole, "kind"}}; }

 private:
  // Shows `blocks` in place of the blocks from index `from` on.
  void show(qsizetype from, const QVariantList& blocks);

  std::string text_;
  RichTextBlocks::Growing growing_;
  QVariantList blocks_;
};

}  // namespace orvik
