#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>
#include <vector>

#include "AppModel/Confirmations.hpp"
#include "Chat/FrameCoalescer.hpp"
#include "Chat/RichTextModel.hpp"
#include "Models/ChatMessage.hpp"
#include "Platform/Dates.hpp"
#include "Platform/Uuid.hpp"

namespace orvik {

class AppModel;

// The rows of the open chat for the message list: one per stored message, then the digest row while
// documents are digested, the "Searching my Library…" row while the Library is searched for this chat, and
// the live row of a reply streaming into this chat (a thinking row until the first answer text, then a live
// answer). Rows change through row signals only: a message that arrives is inserted, a changed one is
// updated with the roles that changed, and only a switch to another chat resets the list. A finished
// reply turns its live row into the stored message in place. The streamed text (AppModel::reply) reaches
// the list at most once a frame (FrameCoalescer), and each update builds and touches only the rows after
// the stored messages. Main thread only.
class MessageListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  // The colour of page links in the rendered text.
  Q_PROPERTY(QColor linkColour READ linkColour WRITE setLinkColour NOTIFY linkColourChanged)
  // The selected chat's id in upper-case text, or "" with none.
  Q_PROPERTY(QString conversationID READ conversationID NOTIFY shapeChanged)
  // The selected chat has no messages and no reply streams into it.
  Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY shapeChanged)
  // The number of stored messages of the selected chat, -1 with none selected.
  Q_PROPERTY(int messageCount READ messageCount NOTIFY messageCountChanged)

 public:
  enum RowRole {
    KindRole = Qt::UserRole + 1,  // "message", "activity", "thinking" or "live"
    RoleRole,                     // "user", "assistant" or "system"
    TextRole,
    BlocksRole,                   // a RichTextModel of the text for messages and the live answer, else []
    SourcesRole,
    HasThoughtRole,
    ThoughtTextRole,
    ThoughtSecondsRole,
    RatingRole,                   // 1, -1, or 0 when not rated
    MessageIndexRole,             // -1 for rows that are no stored message
    LabelRole,                    // the activity row's sentence
    StartedAtRole,                // the thinking row's start, or null
    ThinkingTailRole,             // the thinking row's reasoning, its last 1600 characters
  };

  explicit MessageListModel(QObject* parent = nullptr);

  QObject* model() const;
  void setModel(QObject* model);
  QColor linkColour() const { return linkColour_; }
  void setLinkColour(const QColor& colour);
  QString conversationID() const;
  bool showsEmptyState() const;
  int messageCount() const { return messageCount_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Brings a waiting streamed update in now (tests and benchmarks).
  Q_INVOKABLE void flushStream() { stream_.flushNow(); }

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void linkColourChanged();
  Q_SIGNAL void shapeChanged();
  Q_SIGNAL void messageCountChanged();
  // The streamed text changed: the list follows it to the end.
  Q_SIGNAL void streamed();

  struct Row {
    enum class Kind { message, activity, thinking, live };
    Kind kind = Kind::message;
    sundrelane::Role role = sundrelane::Role::assistant;
    std::string text;
    std::vector<std::string> sources;
    std::optional<Thought> thought;
    std::optional<long long> rating;
    std::optional<int> messageIndex;
    std::string label;
    std::optional<sundrelane::Date> startedAt;

    bool operator==(const Row&) const = default;
  };

 private:
  // Rebuilds every row from the model and applies the difference.
  void sync();
  // Rebuilds the rows after the stored messages only.
  void syncTail();
  std::vector<Row> tailRows() const;
  // Makes `wanted` the rows from row `from` on: changed rows are updated in place, then rows are added or
  // removed at the end.
  void apply(std::vector<Row> wanted, std::size_t from);
  // The rendered text of row `i`, made when first asked for.
  RichTextModel* blocksOf(std::size_t i) const;
  // Lets the rendered texts of rows `from` to `to` (not included) go.
  void dropBlocks(std::size_t from, std::size_t to);

  QPointer<AppModel> model_;
  QColor linkColour_{0x2f, 0x6f, 0xd6};
  std::vector<Row> rows_;
  mutable std::vector<RichTextModel*> blocks_;  // rendered text per row (children), made when first asked
  std::optional<sundrelane::Uuid> shownChat_;
  std::size_t storedRows_ = 0;
  int messageCount_ = -1;
  bool emptyState_ = false;
  FrameCoalescer stream_;
};

}  // namespace orvik
