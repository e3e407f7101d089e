#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string_view>

#include "Chat/RichTextBlocks.hpp"

namespace orvik {

// The blocks of one message's rendered text as a list for a Repeater (RichTextBlocks::blocks: one
// "block" role per block). A new text changes only the blocks that differ: unchanged blocks keep their
// items, changed ones are updated in place and blocks are added or removed at the end. A text that
// continues the last one (a streamed answer that grew) is parsed and rendered only from its first open
// block on (RichTextBlocks::Growing), so an update costs what the open end of the text costs. The message
// list makes one per message row. Main thread only.
class RichTextModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The message list makes the rendered text of each of its rows.")

 public:
  enum Roles { BlockRole = Qt::UserRole + 1 };

  explicit RichTextModel(const QColor& linkColour, QObject* parent = nullptr);

  // Shows the blocks of `markdown`.
  void setText(std::string_view markdown);
  // Renders the text again with links in `colour`.
  void setLinkColour(const QColor& colour);

  const QVariantList& blocks() const noexcept { return blocks_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override { return {{BlockRole, "block"}}; }

 private:
  // Shows `blocks` in place of the blocks from index `from` on.
  void show(qsizetype from, const QVariantList& blocks);

  std::string text_;
  RichTextBlocks::Growing growing_;
  QVariantList blocks_;
};

}  // namespace orvik
